#pragma once

#include "shell/core/command.h"
#include "shell/core/command_family.h"
#include "shell/core/registry.h"

namespace veyra {

// The "resources" family: `close` takes an object out of the application's
// resource table.
class ResourcesFamily final : public CommandFamily {
public:
    static constexpr std::string_view family_name = "resources";

    explicit ResourcesFamily(ResourceTable& resources);

    std::string_view name() const override { return family_name; }
    const CommandTable* commands() const override { return &m_commands; }

private:
    CommandTable m_commands;
};

} // namespace veyra
