#pragma once

#include "shell/core/command_family.h"
#include "shell/core/result.h"

#include <memory>
#include <string>

namespace veyra {

// The "window" family. Its page script turns presses on the page's drag regions
// into window drags and maximize toggles.
class WindowFamily final : public CommandFamily {
public:
    // Renders the page script; fails only if its template cannot be filled.
    static Result<std::shared_ptr<WindowFamily>> create();

    explicit WindowFamily(std::string page_script) : m_page_script(std::move(page_script)) {}

    std::string_view name() const override { return "window"; }
    std::optional<PageScript> page_script() const override {
        return PageScript{m_page_script, true};
    }

private:
    std::string m_page_script;
};

} // namespace veyra
