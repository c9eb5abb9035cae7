/*
 * Builds the "webview" family's commands over a window shell. Commands on one web view go through
 * webview_command. It reads the optional `label` and the command's own arguments, looks up the web
 * view by that label or by the sender's, and calls one of its operations. The commands that create
 * or list web views are built separately. The constructor adds both groups to one table, and only
 * when a shell is given.
 */
#include "access/families/webview_family.h"

#include "access/core/window_values.h"
#include "access/families/target_window.h"

#include <type_traits>
#include <utility>

namespace veyra {
namespace {

using nlohmann::json;

Argument<double> zoom_level(std::string_view name) {
    return {name, [](const CommandArguments& arguments, std::string_view member) -> Result<double> {
                VEYRA_ASSIGN_OR_RETURN(level, arguments.required<double>(member));
                // Written as a negated comparison, so NaN, 0 and negative levels are all rejected
                // with the argument's name.
                if (!(level > 0))
                    return arguments.fail(member, "a zoom level is a number above 0");
                return level;
            }};
}

// A command on one web view: it reads `label`, then its own arguments, then
// finds the web view (the named one, else the sender) and runs the operation
// on it.
template <typename Operation, typename... Values>
Command webview_command(WebViewShell& shell, std::string_view name, Operation operation,
                        Argument<Values>... arguments) {
    auto find = [&shell](CommandCall& call, const std::optional<std::string>& label) {
        // Without `label`, the sender's own label is looked up as a web view label.
        return shell.find_webview(label.value_or(call.sender()));
    };
    return target_command(name, find, std::move(operation), std::move(arguments)...);
}

// Answers once the web engine has cleared the data: the command takes its
// responder and hands it to the web view.
Command clear_all_browsing_data(WebViewShell& shell) {
    return webview_command(shell, "clear_all_browsing_data",
                           [](WebViewOperations& webview, CommandCall& call) {
                               // The responder moves into a shared pointer so that the copyable
                               // callback can hold it. AnswerLater means no answer is sent now;
                               // the callback later answers null on success or rejects with the
                               // failure text.
                               auto responder = std::make_shared<Responder>(call.take_responder());
                               webview.clear_browsing_data([responder](Status cleared) {
                                   if (cleared)
                                       responder->respond(Outcome::ok_json(nullptr));
                                   else
                                       responder->reject(cleared.error().message);
                               });
                               return AnswerLater{};
                           });
}

std::vector<Command> creating_commands(WebViewShell& shell) {
    return {
        // The window is `windowLabel`'s, else `label`'s, else the sender's.
        command(
            "create_webview", RunsOn::main_thread,
            [&shell](CommandCall& call, const std::optional<std::string>& label,
                     const std::optional<std::string>& window_label,
                     WebViewDefinitionValue& options) -> Status {
                // An empty `windowLabel` names no window.
                const auto& named = window_label && !window_label->empty() ? window_label : label;
                // The target is `windowLabel` if it is not empty, else `label`, else the window of
                // the sending web view; window_of is asked only in that last case.
                return shell.create_webview(
                    target_window(named, call.sender(),
                                  [&shell](auto& sender) { return shell.window_of(sender); }),
                    std::move(options));
            },
            optional_argument<std::string>("label"), optional_argument<std::string>("windowLabel"),
            argument_read_by("options", read_webview_options)),
        create_window_command("create_webview_window", shell),
        command("get_all_webviews", RunsOn::main_thread,
                [&shell](CommandCall&) {
                    // Starts as an empty array, so a shell with no web views answers [] rather
                    // than null.
                    json webviews = json::array();
                    for (const auto& webview : shell.all_webviews())
                        webviews.push_back(
                            {{"label", webview.label}, {"windowLabel", webview.window_label}});
                    return webviews;
                }),
    };
}

std::vector<Command> webview_commands(WebViewShell& shell) {
    using W = WebViewOperations;
    // Saves passing the shell to each row below; each row's own arguments are read after `label`.
    auto on = [&shell](std::string_view name, auto operation, auto... arguments) {
        return webview_command(shell, name, std::move(operation), std::move(arguments)...);
    };
    return {
        on("webview_close", &W::close),
        on("webview_hide", &W::hide),
        on("webview_show", &W::show),
        on("set_webview_focus", &W::focus),
        on("print", &W::print),
        on("webview_position", &W::position),
        on("webview_size", &W::size),
        on("set_webview_position", &W::set_position, argument_read_by("value", read_position)),
        on("set_webview_size", &W::set_size, argument_read_by("value", read_size)),
        on("set_webview_auto_resize", &W::set_auto_resize, argument<bool>("value")),
        on("set_webview_zoom", &W::set_zoom, zoom_level("value")),
        // No colour is the white of a page without a background.
        on(
            "set_webview_background_color",
            [](W& webview, const std::optional<RgbaColor>& color) {
                // 255 in every channel, so the default is fully opaque white.
                webview.set_background_color(color.value_or(RgbaColor{255, 255, 255, 255}));
            },
            argument_read_by("value", read_optional_color)),
        on("reparent", &W::reparent, argument<std::string>("window")),
        clear_all_browsing_data(shell),
    };
}

} // namespace

WebViewFamily::WebViewFamily(std::shared_ptr<WebViewShell> shell) : m_shell(std::move(shell)) {
    if (!m_shell)
        return;
    // Rows capture the shell by reference; m_shell keeps it alive for as long as the family and
    // its table.
    for (auto& made : creating_commands(*m_shell))
        m_commands.add(std::move(made));
    for (auto& made : webview_commands(*m_shell))
        m_commands.add(std::move(made));
}

} // namespace veyra
