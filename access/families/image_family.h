#pragma once

#include "access/core/image.h"
#include "shell/core/command.h"
#include "shell/core/command_family.h"
#include "shell/core/context.h"
#include "shell/core/registry.h"

#include <cstdint>
#include <memory>
#include <string>

namespace veyra {

// The "image" family: images made from pixels, encoded bytes or files, kept
// in the application's resource table and read back by id.
class ImageFamily final : public CommandFamily {
public:
    static constexpr std::string_view family_name = "image";

    ImageFamily(ResourceTable& resources, std::shared_ptr<ImageDecoder> decoder);

    std::string_view name() const override { return family_name; }
    const CommandTable* commands() const override { return &m_commands; }

private:
    // The id of the image in the resource table.
    Result<nlohmann::json> add(Result<std::shared_ptr<Image>> image);

    ResourceTable& m_resources;
    std::shared_ptr<ImageDecoder> m_decoder;
    CommandTable m_commands;
};

} // namespace veyra
