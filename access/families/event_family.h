#pragma once

#include "access/families/scripted_family.h"
#include "bridge/core/page_scripts.h"

namespace veyra {

// The "event" family. Its page script lets page code remove the callback of one
// of its event listeners.
class EventFamily final : public ScriptedFamily {
public:
    static constexpr std::string_view family_name = "event";

    static Result<std::shared_ptr<EventFamily>> create() {
        return make_scripted_family<EventFamily>(render_event_family_script());
    }

    explicit EventFamily(std::string page_script)
        : ScriptedFamily(family_name, std::move(page_script)) {}
};

} // namespace veyra
