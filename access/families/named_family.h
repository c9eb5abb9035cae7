#pragma once

#include "shell/core/command_family.h"

#include <string_view>

namespace veyra {

// A family that holds its place in the registry under its name while it has
// no command on this side: every command it is asked for is not handled.
class NamedFamily final : public CommandFamily {
public:
    explicit NamedFamily(std::string_view name) : m_name(name) {}
    std::string_view name() const override { return m_name; }

private:
    std::string_view m_name; // a literal
};

} // namespace veyra
