#pragma once

#include "access/families/command_table.h"
#include "shell/core/registry.h"

namespace veyra {

// The "resources" family: `close` takes an object out of the application's
// resource table.
class ResourcesFamily final : public CommandFamily {
public:
    static constexpr std::string_view family_name = "resources";

    explicit ResourcesFamily(ResourceTable& resources) : m_resources(resources) {}

    std::string_view name() const override { return family_name; }
    Handled handle(Invocation& invocation) override;

    Result<nlohmann::json> close(const CommandArguments& arguments);

private:
    ResourceTable& m_resources;
};

} // namespace veyra
