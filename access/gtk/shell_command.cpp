/*
 * Runs window and web view commands on the main thread. shell_command wraps a handler so that,
 * when the family registry invokes it, the request's sender, body and responder are moved into a
 * shared record. A task is then posted to the main loop, where a ShellCall is built from that
 * record and the handler runs. ShellCall parses the body into arguments and supplies the label
 * defaults, the lookups and the single path by which a command answers.
 */
#include "access/gtk/shell_command.h"

#include "access/core/authorization.h"
#include "shell/gtk/application.h"
#include "shell/gtk/web_view.h"
#include "shell/gtk/window.h"

namespace veyra {

ShellCall::ShellCall(Application& application, std::string_view command, std::string sender,
                     RequestBody body, Responder responder)
    : m_application(application), m_sender(std::move(sender)), m_body(std::move(body)),
      m_arguments(command, m_body), m_responder(std::move(responder)) {}

Result<std::string> ShellCall::webview_label() const {
    auto label = m_arguments.optional<std::string>("label");
    if (!label)
        return label.error();
    // A label of the wrong type is an error; a missing one falls back to the sending web view's
    // label.
    return label->value_or(m_sender);
}

Result<std::string> ShellCall::window_label() const {
    auto label = m_arguments.optional<std::string>("label");
    if (!label)
        return label.error();
    if (*label)
        return **label;
    auto sender = m_application.webviews().find(m_sender);
    // If the sending web view is no longer registered, the sender's label itself is used as the
    // window label.
    return sender ? sender->window_label() : m_sender;
}

Result<std::shared_ptr<Window>> ShellCall::find_window(const std::string& label) const {
    auto window = m_application.windows().find(label);
    if (!window)
        return Error{"window not found"};
    return window;
}

Result<std::shared_ptr<WebView>> ShellCall::find_webview(const std::string& label) const {
    auto webview = m_application.webviews().find(label);
    if (!webview)
        return Error{"webview not found"};
    return webview;
}

void ShellCall::answer(const Result<nlohmann::json>& result) {
    // A success sends its JSON value; a failure rejects with the error's message text alone.
    if (result)
        m_responder.respond(Outcome::ok_json(result.value()));
    else
        m_responder.reject(result.error().message);
}

ShellCommand shell_command(Application& application, std::string_view name, ShellHandler handler) {
    return {name, [&application, name, handler = std::move(handler)](Invocation& invocation) {
                struct Pending {
                    std::string sender;
                    RequestBody body;
                    Responder responder;
                };
                // The invocation is emptied here because the handler runs only after this call
                // returns; the posted task reads the moved members from the shared record.
                auto pending = std::make_shared<Pending>(Pending{invocation.webview_label,
                                                                 std::move(invocation.request.body),
                                                                 std::move(invocation.responder)});
                application.main_loop().post([&application, name, handler, pending] {
                    // The call is built inside the task, so the body's arguments are parsed on the
                    // main thread too.
                    ShellCall call(application, name, std::move(pending->sender),
                                   std::move(pending->body), std::move(pending->responder));
                    // Nothing a page sends may end the program: a failure
                    // inside a command becomes its answer.
                    try {
                        handler(call);
                    } catch (const std::exception& error) {
                        // Only std::exception is caught, and its what() text becomes the rejection
                        // message.
                        call.answer(Error{error.what()});
                    }
                });
            }};
}

} // namespace veyra
