#pragma once

#include "access/core/image.h"
#include "access/families/command_table.h"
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

    ImageFamily(ResourceTable& resources, std::shared_ptr<ImageDecoder> decoder)
        : m_resources(resources), m_decoder(std::move(decoder)) {}

    std::string_view name() const override { return family_name; }
    Handled handle(Invocation& invocation) override;

    Result<nlohmann::json> create(const CommandArguments& arguments);
    Result<nlohmann::json> from_bytes(const CommandArguments& arguments);
    Result<nlohmann::json> from_path(const CommandArguments& arguments);
    Result<Bytes> rgba(const CommandArguments& arguments);
    Result<nlohmann::json> size(const CommandArguments& arguments);

    static const FamilyCommandTable<ImageFamily>& command_table();

private:
    Result<nlohmann::json> add(Result<std::shared_ptr<Image>> image);
    // The image that the argument `rid` names.
    Result<std::shared_ptr<Image>> find(const CommandArguments& arguments) const;

    ResourceTable& m_resources;
    std::shared_ptr<ImageDecoder> m_decoder;
};

} // namespace veyra
