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

// The byte count of RGBA pixels of that size; nothing when it does not fit
// in memory sizes.
std::optional<std::size_t> rgba_byte_count(std::uint32_t width, std::uint32_t height);

// An image from RGBA pixels whose byte count matches the size.
Result<std::shared_ptr<Image>> make_image(Bytes rgba, std::uint32_t width, std::uint32_t height);
// The default window icon as an image.
std::shared_ptr<Image> image_from(const RgbaImage& pixels);

// Reads encoded images (PNG, JPEG, ICO and the other formats of the decoder).
class ImageDecoder {
public:
    virtual ~ImageDecoder() = default;
    virtual Result<std::shared_ptr<Image>> decode(const Bytes& encoded) = 0;
    virtual Result<std::shared_ptr<Image>> load(const std::string& path) = 0;
};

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
