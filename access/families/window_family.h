#pragma once

#include "access/families/icon_argument.h"
#include "access/families/scripted_family.h"
#include "access/families/window_operations.h"
#include "bridge/core/page_scripts.h"
#include "shell/core/registry.h"

#include <memory>

namespace veyra {

// The "window" family. Its page script turns presses on the page's drag
// regions into window drags and maximize toggles. Every command acts on the
// window its `label` names, or on the sending web view's window without one;
// the window shell carries them out. Without a shell it handles nothing.
class WindowFamily final : public ScriptedFamily {
public:
    static constexpr std::string_view family_name = "window";

    // Icons may name images of the resource table or be image files.
    static Result<std::shared_ptr<WindowFamily>> create(std::shared_ptr<WindowShell> shell,
                                                        IconSources icons);

    WindowFamily(std::string page_script, std::shared_ptr<WindowShell> shell, IconSources icons);

    const CommandTable* commands() const override { return &m_commands; }

private:
    std::shared_ptr<WindowShell> m_shell;
    IconSources m_icons;
    CommandTable m_commands;
};

} // namespace veyra
