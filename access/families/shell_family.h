#pragma once

#include "shell/core/command_family.h"

#include <functional>
#include <string_view>
#include <vector>

namespace veyra {

// One command that acts on toolkit objects: its name and what runs it. The
// runner takes the invocation and answers it through its responder, now or
// later (from the main thread).
struct ShellCommand {
    std::string_view name;
    std::function<void(Invocation&)> run;
};

// The commands of a family that acts on windows or web views. The window
// shell makes them, so the family itself needs no toolkit.
using ShellCommands = std::vector<ShellCommand>;

// Hands the invocation to the command of its name; not handled when there is
// none.
Handled run_shell_command(const ShellCommands& commands, Invocation& invocation);

} // namespace veyra
