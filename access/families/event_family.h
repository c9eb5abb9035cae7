#pragma once

#include "access/families/scripted_family.h"
#include "bridge/core/page_scripts.h"
#include "bridge/events/event_hub.h"

namespace veyra {

// The "event" family: page listeners (`listen`, `unlisten`) and events from
// the page (`emit`, `emit_to`). Its page script lets page code remove the
// callback of one of its listeners. It tells the pages of every window and
// web view that is built.
class EventFamily final : public ScriptedFamily {
public:
    static constexpr std::string_view family_name = "event";

    static Result<std::shared_ptr<EventFamily>> create(std::shared_ptr<EventHub> events);

    EventFamily(std::string page_script, std::shared_ptr<EventHub> events);

    const CommandTable* commands() const override { return &m_commands; }
    void window_created(const std::string& label) override;
    void webview_created(const std::string& label) override;

private:
    std::shared_ptr<EventHub> m_events;
    CommandTable m_commands;
};

} // namespace veyra
