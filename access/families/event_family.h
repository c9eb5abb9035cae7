#pragma once

#include "shell/core/command_family.h"
#include "shell/core/result.h"

#include <memory>
#include <string>

namespace veyra {

// The "event" family. Its page script lets page code remove the callback of one
// of its event listeners.
class EventFamily final : public CommandFamily {
public:
    // Renders the page script; fails only if its template cannot be filled.
    static Result<std::shared_ptr<EventFamily>> create();

    explicit EventFamily(std::string page_script) : m_page_script(std::move(page_script)) {}

    std::string_view name() const override { return "event"; }
    std::optional<PageScript> page_script() const override {
        return PageScript{m_page_script, true};
    }

private:
    std::string m_page_script;
};

} // namespace veyra
