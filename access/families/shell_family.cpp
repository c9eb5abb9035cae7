/*
 * Dispatches an invocation to the first command in the list whose name matches; otherwise it
 * reports the invocation unhandled.
 */
#include "access/families/shell_family.h"

#include "access/core/authorization.h"

namespace veyra {

Handled run_shell_command(const ShellCommands& commands, Invocation& invocation) {
    for (const auto& command : commands)
        if (command.name == invocation.command_name) {
            command.run(invocation);
            return Handled::yes;
        }
    return Handled::no;
}

} // namespace veyra
