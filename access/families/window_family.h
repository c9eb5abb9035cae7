#pragma once

#include "access/families/scripted_family.h"
#include "access/families/shell_family.h"
#include "bridge/core/page_scripts.h"

namespace veyra {

// The "window" family. Its page script turns presses on the page's drag regions
// into window drags and maximize toggles; its commands act on windows and come
// from the window shell.
class WindowFamily final : public ScriptedFamily {
public:
    static constexpr std::string_view family_name = "window";

    static Result<std::shared_ptr<WindowFamily>> create(ShellCommands commands = {}) {
        return make_scripted_family<WindowFamily>(render_drag_region_script(), std::move(commands));
    }

    WindowFamily(std::string page_script, ShellCommands commands)
        : ScriptedFamily(family_name, std::move(page_script)), m_commands(std::move(commands)) {}

    Handled handle(Invocation& invocation) override {
        return run_shell_command(m_commands, invocation);
    }

private:
    ShellCommands m_commands;
};

} // namespace veyra
