#pragma once

#include "shell/core/command_family.h"

#include <functional>
#include <string_view>
#include <vector>

namespace veyra {

// One command of a family: its name and what runs it. The runner takes the
// invocation and answers it through its responder, now or later.
struct FamilyCommand {
    std::string_view name;
    std::function<void(Invocation&)> run;
};

// A family's commands, found by name. The table is handed to the family when
// it is made: commands that act on toolkit objects come from the layer that
// knows them.
using CommandTable = std::vector<FamilyCommand>;

// A family whose commands are one table: an invocation goes to the command of
// its name, and any other name is not handled.
class TableFamily : public CommandFamily {
public:
    TableFamily(std::string_view name, CommandTable commands)
        : m_name(name), m_commands(std::move(commands)) {}

    std::string_view name() const override { return m_name; }
    Handled handle(Invocation& invocation) override;

private:
    std::string_view m_name; // a literal of the family class
    CommandTable m_commands;
};

} // namespace veyra
