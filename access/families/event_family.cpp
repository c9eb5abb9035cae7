/*
 * Builds the "event" family's command table. Each command reads its arguments, checks event names,
 * and forwards to one shared EventHub, and every command may run on any thread. window_created and
 * webview_created emit built-in events carrying the label. create supplies a hub of the family's
 * own when none is given.
 */
#include "access/families/event_family.h"

#include "bridge/events/event_name.h"

#include <utility>

namespace veyra {
namespace {

// An event-name argument: a string that is a valid name.
Argument<std::string> event_name(std::string_view name) {
    // Pairs the member name with a reader. The reader requires a string, then refuses an invalid
    // name with invalid_event_name_reason, so the hub never receives a bad name.
    return {name,
            [](const CommandArguments& arguments, std::string_view member) -> Result<std::string> {
                VEYRA_ASSIGN_OR_RETURN(event, arguments.required<std::string>(member));
                if (!is_valid_event_name(event))
                    return arguments.fail(member, invalid_event_name_reason);
                return event;
            }};
}

} // namespace

EventFamily::EventFamily(std::string page_script, std::shared_ptr<EventHub> events)
    : ScriptedFamily(family_name, std::move(page_script)), m_events(std::move(events)) {
    // The lambdas capture this reference. The hub stays alive while the family does, because
    // m_events owns it and the table is a member.
    EventHub& hub = *m_events;
    m_commands = CommandTable({
        command(
            "listen", RunsOn::any_thread,
            [&hub](CommandCall& call, std::string& event, EventTarget& target,
                   std::uint32_t& handler) {
                // The sender and its document are passed along, so the hub can tie the listener to
                // the page that registered it.
                return hub.listen(call.sender(), call.sender_document(), event, target, handler);
            },
            event_name("event"), argument<EventTarget>("target"),
            argument<std::uint32_t>("handler")),
        command(
            "unlisten", RunsOn::any_thread,
            [&hub](CommandCall&, std::string& event, std::uint32_t& id) {
                hub.unlisten(event, id);
                // Unlisten has nothing to return, so the page is answered with JSON null.
                return nlohmann::json();
            },
            event_name("event"), argument<std::uint32_t>("eventId")),
        command(
            "emit", RunsOn::any_thread,
            [&hub](CommandCall&, std::string& event, nlohmann::json& payload) {
                return hub.emit(event, payload);
            },
            event_name("event"), any_argument("payload")),
        command(
            "emit_to", RunsOn::any_thread,
            [&hub](CommandCall&, EventTarget& target, std::string& event, nlohmann::json& payload) {
                return hub.emit_to(target, event, payload);
            },
            argument<EventTarget>("target"), event_name("event"), any_argument("payload")),
    });
}

Result<std::shared_ptr<EventFamily>> EventFamily::create(std::shared_ptr<EventHub> events) {
    // A null hub is replaced, so a family made through create always has one.
    if (!events)
        events = std::make_shared<EventHub>();
    return make_scripted_family<EventFamily>(render_event_family_script(), std::move(events));
}

void EventFamily::window_created(const std::string& label) {
    constexpr std::string_view event = "veyra://window-created";
    // The payload is {"label": label}. A failed emit goes to report_emit_failure under the event's
    // name and is not returned to the caller.
    report_emit_failure(m_events->emit(std::string(event), {{"label", label}}), event);
}

void EventFamily::webview_created(const std::string& label) {
    constexpr std::string_view event = "veyra://webview-created";
    report_emit_failure(m_events->emit(std::string(event), {{"label", label}}), event);
}

} // namespace veyra
