#pragma once

#include "shell/core/command_arguments.h"
#include "access/families/shell_family.h"
#include "bridge/transport/request.h"
#include "shell/core/result.h"

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace veyra {

class Application;
class Window;
class WebView;

// One call of a command that acts on windows or web views, run on the main
// thread once the request has left the family registry: building or closing a
// window tells the families, which must not happen while the registry's lock
// is held.
class ShellCall {
public:
    ShellCall(Application& application, std::string_view command, std::string sender,
              RequestBody body, Responder responder);

    Application& application() { return m_application; }
    const CommandArguments& arguments() const { return m_arguments; }

    // The `label` argument; without one, the label of the sending web view
    // (for web views) or of its window (for windows).
    Result<std::string> webview_label() const;
    Result<std::string> window_label() const;
    Result<std::shared_ptr<Window>> find_window(const std::string& label) const;
    Result<std::shared_ptr<WebView>> find_webview(const std::string& label) const;

    // The same for a command on a window (Target = Window) or a web view
    // (Target = WebView).
    template <typename Target> Result<std::string> target_label() const;
    template <typename Target> Result<std::shared_ptr<Target>> find(const std::string& label) const;

    void answer(const Result<nlohmann::json>& result);
    // For a command that answers later.
    Responder take_responder() { return std::move(m_responder); }

private:
    Application& m_application;
    std::string m_sender;
    RequestBody m_body;
    CommandArguments m_arguments;
    Responder m_responder;
};

template <> inline Result<std::string> ShellCall::target_label<Window>() const {
    return window_label();
}
template <> inline Result<std::string> ShellCall::target_label<WebView>() const {
    return webview_label();
}
template <>
inline Result<std::shared_ptr<Window>> ShellCall::find<Window>(const std::string& label) const {
    return find_window(label);
}
template <>
inline Result<std::shared_ptr<WebView>> ShellCall::find<WebView>(const std::string& label) const {
    return find_webview(label);
}

using ShellHandler = std::function<void(ShellCall&)>;
template <typename Value>
using ValueReader = std::function<Result<Value>(const CommandArguments&, std::string_view)>;

// A command that reads `label`, then the arguments `read` reads, then looks
// its target up; in that order, so an argument error comes before "not
// found". `act` answers through the call.
template <typename Target, typename Value>
ShellHandler on_target(ValueReader<Value> read,
                       std::function<void(ShellCall&, Target&, Value&)> act) {
    return [read = std::move(read), act = std::move(act)](ShellCall& call) {
        auto label = call.target_label<Target>();
        if (!label)
            return call.answer(label.error());
        auto value = read(call.arguments(), "value");
        if (!value)
            return call.answer(value.error());
        auto target = call.find<Target>(*label);
        if (!target)
            return call.answer(target.error());
        act(call, **target, *value);
    };
}

// Reads nothing besides `label`.
struct NoValue {};
inline Result<NoValue> read_nothing(const CommandArguments&, std::string_view) {
    return NoValue{};
}

// A command on a target that reads only `label` and answers with the result.
template <typename Target>
ShellHandler on_target(std::function<Result<nlohmann::json>(Target&)> query) {
    return on_target<Target, NoValue>(
        read_nothing, [query = std::move(query)](ShellCall& call, Target& target, NoValue&) {
            call.answer(query(target));
        });
}

// A command on a target that reads `label` and `value` and answers with the
// result.
template <typename Target, typename Value>
ShellHandler on_target_value(ValueReader<Value> read,
                             std::function<Result<nlohmann::json>(Target&, Value&)> apply) {
    return on_target<Target, Value>(
        std::move(read), [apply = std::move(apply)](ShellCall& call, Target& target, Value& value) {
            call.answer(apply(target, value));
        });
}

// Builds a new window with its web view from the `options` argument.
void create_window(ShellCall& call);

// A table entry whose handler runs on the main thread.
ShellCommand shell_command(Application& application, std::string_view name, ShellHandler handler);

} // namespace veyra
