#include "access/families/event_family.h"

#include "access/core/authorization.h"
#include "access/core/command_arguments.h"
#include "bridge/events/event_name.h"

#include <array>
#include <utility>

namespace veyra {
namespace {

using CommandResult = Result<nlohmann::json>;

// An event-name argument: a string that is a valid name.
Result<std::string> event_name(const CommandArguments& arguments, std::string_view name) {
    auto event = arguments.required<std::string>(name);
    if (!event)
        return event.error();
    if (!is_valid_event_name(*event))
        return arguments.fail(name, invalid_event_name_reason);
    return event;
}

nlohmann::json payload(const CommandArguments& arguments) {
    const nlohmann::json* member = arguments.find("payload");
    return member ? *member : nlohmann::json();
}

CommandResult listen(EventHub& events, const Invocation& invocation,
                     const CommandArguments& arguments) {
    auto event = event_name(arguments, "event");
    if (!event)
        return event.error();
    auto target = arguments.required<EventTarget>("target");
    if (!target)
        return target.error();
    auto handler = arguments.required<std::uint32_t>("handler");
    if (!handler)
        return handler.error();
    auto id = events.listen(invocation.webview_label, *event, *target, *handler);
    if (!id)
        return id.error();
    return nlohmann::json(*id);
}

CommandResult unlisten(EventHub& events, const Invocation&, const CommandArguments& arguments) {
    auto event = event_name(arguments, "event");
    if (!event)
        return event.error();
    auto id = arguments.required<std::uint32_t>("eventId");
    if (!id)
        return id.error();
    events.unlisten(*event, *id);
    return nlohmann::json();
}

CommandResult emit(EventHub& events, const Invocation&, const CommandArguments& arguments) {
    auto event = event_name(arguments, "event");
    if (!event)
        return event.error();
    if (auto status = events.emit(*event, payload(arguments)); !status)
        return status.error();
    return nlohmann::json();
}

CommandResult emit_to(EventHub& events, const Invocation&, const CommandArguments& arguments) {
    auto target = arguments.required<EventTarget>("target");
    if (!target)
        return target.error();
    auto event = event_name(arguments, "event");
    if (!event)
        return event.error();
    if (auto status = events.emit_to(*target, *event, payload(arguments)); !status)
        return status.error();
    return nlohmann::json();
}

using Command = CommandResult (*)(EventHub&, const Invocation&, const CommandArguments&);
constexpr std::array<std::pair<std::string_view, Command>, 4> commands = {{
    {"listen", listen},
    {"unlisten", unlisten},
    {"emit", emit},
    {"emit_to", emit_to},
}};

} // namespace

Result<std::shared_ptr<EventFamily>> EventFamily::create(std::shared_ptr<EventHub> events) {
    if (!events)
        events = std::make_shared<EventHub>();
    return make_scripted_family<EventFamily>(render_event_family_script(), std::move(events));
}

Handled EventFamily::handle(Invocation& invocation) {
    for (const auto& [name, command] : commands) {
        if (name != invocation.command_name)
            continue;
        CommandArguments arguments(name, invocation.request.body);
        auto result = command(*m_events, invocation, arguments);
        if (result)
            invocation.responder.respond(Outcome::ok_json(*result));
        else
            invocation.responder.reject(result.error().message);
        return Handled::yes;
    }
    return Handled::no;
}

void EventFamily::window_created(const std::string& label) {
    constexpr std::string_view event = "veyra://window-created";
    report_emit_failure(m_events->emit(std::string(event), {{"label", label}}), event);
}

void EventFamily::webview_created(const std::string& label) {
    constexpr std::string_view event = "veyra://webview-created";
    report_emit_failure(m_events->emit(std::string(event), {{"label", label}}), event);
}

} // namespace veyra
