#include "access/families/command_table.h"

#include "access/core/authorization.h"

namespace veyra {

Handled TableFamily::handle(Invocation& invocation) {
    for (const auto& command : m_commands)
        if (command.name == invocation.command_name) {
            command.run(invocation);
            return Handled::yes;
        }
    return Handled::no;
}

} // namespace veyra
