/*
 * Gives the shared authorization code what only the GTK application knows: the invoke key, the
 * frontend location, the registered URI schemes, the window of a web view, the application's own
 * commands and the family registry. Each hook reads straight through to the Application at the
 * moment it is asked and stores nothing of its own, apart from the policy and the limiter for
 * key-mismatch lines.
 */
#include "access/gtk/request_authorizer.h"

#include "shell/gtk/application.h"
#include "shell/gtk/web_view.h"

namespace veyra {

RequestAuthorizer::RequestAuthorizer(Application& application,
                                     std::shared_ptr<const AccessPolicy> policy,
                                     std::shared_ptr<const CommandTable> app_commands)
    : m_application(application), m_policy(std::move(policy)),
      m_app_commands(std::move(app_commands)),
      m_key_mismatches(key_mismatch_burst, key_mismatch_interval, key_mismatch_summary_line) {}

const std::string& RequestAuthorizer::invoke_key() const {
    return m_application.invoke_key();
}

const FrontendLocation& RequestAuthorizer::frontend_location() const {
    return m_application.context().settings.frontend_location;
}

bool RequestAuthorizer::is_custom_scheme(std::string_view scheme) {
    return m_application.has_uri_scheme(scheme);
}

std::string RequestAuthorizer::window_label_of(const std::string& webview_label) {
    auto webview = m_application.webviews().find(webview_label);
    // An unknown web view label gives an empty window label rather than an error.
    return webview ? webview->window_label() : std::string();
}

Handled RequestAuthorizer::handle_app_command(Invocation& invocation) {
    const Command* command =
        m_app_commands ? m_app_commands->find(invocation.command_name) : nullptr;
    if (!command)
        return Handled::no;
    // Handled::yes only means the command was found and handed to run_command with the main loop;
    // the command answers through the invocation's responder.
    run_command(*command, std::move(invocation), m_application.main_loop(), m_app_commands);
    return Handled::yes;
}

std::optional<Handled> RequestAuthorizer::dispatch_to_family(std::string_view family_name,
                                                             Invocation& invocation) {
    // Whatever the registry answers for the family name is returned unchanged.
    return m_application.families().dispatch(family_name, invocation, m_application.main_loop());
}

void RequestAuthorizer::report_key_mismatch(const std::string& line) {
    m_key_mismatches.report(line);
}

} // namespace veyra
