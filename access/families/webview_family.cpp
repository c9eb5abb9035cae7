#include "access/families/webview_family.h"

#include "access/core/window_values.h"
#include "access/families/target_window.h"

#include <type_traits>
#include <utility>

namespace veyra {
namespace {

using nlohmann::json;

// The web view a command acts on: the one its `label` names, else the
// sender.
Argument<std::optional<std::string>> webview_label() {
    return optional_argument<std::string>("label");
}

Argument<double> zoom_level(std::string_view name) {
    return {name, [](const CommandArguments& arguments, std::string_view member) -> Result<double> {
                VEYRA_ASSIGN_OR_RETURN(level, arguments.required<double>(member));
                if (!(level > 0))
                    return arguments.fail(member, "a zoom level is a number above 0");
                return level;
            }};
}

json answer(const WebViewOperations::Position& position) {
    return position_json(position.x, position.y);
}
json answer(const WebViewOperations::Size& size) {
    return size_json(size.width, size.height);
}

// The handler of a command on one web view: looks the web view up once every
// argument has been read, then runs `act` on it. `act` returns nothing (the
// answer is null), a status, or the answer.
template <typename Act> auto on_webview(WebViewShell& shell, Act act) {
    return
        [&shell, act = std::move(act)](CommandCall& call, const std::optional<std::string>& label,
                                       auto&... values) -> Result<Answer> {
            VEYRA_ASSIGN_OR_RETURN(webview, shell.find(label.value_or(call.sender())));
            using Returned = decltype(act(*webview, values...));
            if constexpr (std::is_void_v<Returned>) {
                act(*webview, values...);
                return Answer(json());
            } else if constexpr (std::is_same_v<Returned, Status>) {
                VEYRA_RETURN_IF_ERROR(act(*webview, values...));
                return Answer(json());
            } else {
                return Answer(act(*webview, values...));
            }
        };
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
                return shell.create_webview(
                    target_window(named, call.sender(),
                                  [&shell](auto& sender) { return shell.window_of(sender); }),
                    std::move(options));
            },
            optional_argument<std::string>("label"), optional_argument<std::string>("windowLabel"),
            argument_read_by("options", read_webview_options)),
        command(
            "create_webview_window", RunsOn::main_thread,
            [&shell](CommandCall&, WindowDefinition& definition) {
                return shell.create_window(std::move(definition));
            },
            argument_read_by("options", read_window_options)),
        command("get_all_webviews", RunsOn::main_thread,
                [&shell](CommandCall&) {
                    json webviews = json::array();
                    for (const auto& webview : shell.all())
                        webviews.push_back(
                            {{"label", webview.label}, {"windowLabel", webview.window_label}});
                    return webviews;
                }),
    };
}

std::vector<Command> webview_commands(WebViewShell& shell) {
    using Webview = WebViewOperations;
    return {
        command("webview_close", RunsOn::main_thread,
                on_webview(shell, [](Webview& webview) { webview.close(); }), webview_label()),
        command("webview_hide", RunsOn::main_thread,
                on_webview(shell, [](Webview& webview) { webview.hide(); }), webview_label()),
        command("webview_show", RunsOn::main_thread,
                on_webview(shell, [](Webview& webview) { webview.show(); }), webview_label()),
        command("set_webview_focus", RunsOn::main_thread,
                on_webview(shell, [](Webview& webview) { webview.focus(); }), webview_label()),
        command("print", RunsOn::main_thread,
                on_webview(shell, [](Webview& webview) { webview.print(); }), webview_label()),
        command("webview_position", RunsOn::main_thread,
                on_webview(shell, [](Webview& webview) { return answer(webview.position()); }),
                webview_label()),
        command("webview_size", RunsOn::main_thread,
                on_webview(shell, [](Webview& webview) { return answer(webview.size()); }),
                webview_label()),
        command("set_webview_position", RunsOn::main_thread,
                on_webview(shell,
                           [](Webview& webview, const PositionValue& position) {
                               webview.set_position(position);
                           }),
                webview_label(), argument_read_by("value", read_position)),
        command("set_webview_size", RunsOn::main_thread,
                on_webview(shell,
                           [](Webview& webview, const SizeValue& size) { webview.set_size(size); }),
                webview_label(), argument_read_by("value", read_size)),
        command("set_webview_auto_resize", RunsOn::main_thread,
                on_webview(shell, [](Webview& webview, bool on) { webview.set_auto_resize(on); }),
                webview_label(), argument<bool>("value")),
        command("set_webview_zoom", RunsOn::main_thread,
                on_webview(shell, [](Webview& webview, double level) { webview.set_zoom(level); }),
                webview_label(), zoom_level("value")),
        // No colour is the white of a page without a background.
        command("set_webview_background_color", RunsOn::main_thread,
                on_webview(
                    shell,
                    [](Webview& webview, const std::optional<RgbaColor>& color) {
                        webview.set_background_color(color.value_or(RgbaColor{255, 255, 255, 255}));
                    }),
                webview_label(), argument_read_by("value", read_optional_color)),
        command(
            "reparent", RunsOn::main_thread,
            on_webview(shell, [](Webview& webview,
                                 const std::string& window) { return webview.reparent(window); }),
            webview_label(), argument<std::string>("window")),
        // Answers once the web engine has cleared the data.
        command(
            "clear_all_browsing_data", RunsOn::main_thread,
            [&shell](CommandCall& call, const std::optional<std::string>& label) -> Result<Answer> {
                VEYRA_ASSIGN_OR_RETURN(webview, shell.find(label.value_or(call.sender())));
                auto responder = std::make_shared<Responder>(call.take_responder());
                webview->clear_browsing_data([responder](Status cleared) {
                    if (cleared)
                        responder->respond(Outcome::ok_json(nullptr));
                    else
                        responder->reject(cleared.error().message);
                });
                return Answer(AnswerLater{});
            },
            webview_label()),
    };
}

} // namespace

WebviewFamily::WebviewFamily(std::shared_ptr<WebViewShell> shell) : m_shell(std::move(shell)) {
    if (!m_shell)
        return;
    for (auto& made : creating_commands(*m_shell))
        m_commands.add(std::move(made));
    for (auto& made : webview_commands(*m_shell))
        m_commands.add(std::move(made));
}

} // namespace veyra
