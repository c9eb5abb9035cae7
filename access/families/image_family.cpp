#include "access/families/image_family.h"

#include <limits>

namespace veyra {

std::optional<std::size_t> rgba_byte_count(std::uint32_t width, std::uint32_t height) {
    constexpr auto limit = std::numeric_limits<std::size_t>::max();
    std::size_t pixels = width;
    if (height != 0 && pixels > limit / height)
        return std::nullopt;
    pixels *= height;
    if (pixels > limit / 4)
        return std::nullopt;
    return pixels * 4;
}

Result<std::shared_ptr<Image>> make_image(Bytes rgba, std::uint32_t width, std::uint32_t height) {
    auto expected = rgba_byte_count(width, height);
    if (!expected || *expected != rgba.size())
        return Error{"invalid rgba: " + std::to_string(rgba.size()) + " bytes for a " +
                     std::to_string(width) + " x " + std::to_string(height) +
                     " image, which needs width * height * 4 bytes"};
    auto image = std::make_shared<Image>();
    image->width = width;
    image->height = height;
    image->rgba = std::move(rgba);
    return image;
}

std::shared_ptr<Image> image_from(const RgbaImage& pixels) {
    auto image = std::make_shared<Image>();
    image->width = pixels.width;
    image->height = pixels.height;
    auto count = rgba_byte_count(pixels.width, pixels.height);
    if (pixels.pixels && count)
        image->rgba.assign(pixels.pixels, pixels.pixels + *count);
    return image;
}

ImageFamily::ImageFamily(ResourceTable& resources, std::shared_ptr<ImageDecoder> decoder)
    : m_resources(resources), m_decoder(std::move(decoder)) {
    ResourceTable& table = m_resources;
    // The decoder is reached when a command runs: a family made without one
    // (in tests) has commands that never touch it.
    const std::shared_ptr<ImageDecoder>& decoder_used = m_decoder;
    // The image a command reads back is looked up after all its arguments
    // are read.
    const auto image_id = [] { return argument<std::uint32_t>("rid"); };
    m_commands = CommandTable({
        command(
            "new", RunsOn::any_thread,
            [this](CommandCall&, Bytes& rgba, std::uint32_t width, std::uint32_t height) {
                return add(make_image(std::move(rgba), width, height));
            },
            argument<Bytes>("rgba"), argument<std::uint32_t>("width"),
            argument<std::uint32_t>("height")),
        command(
            "from_bytes", RunsOn::any_thread,
            [this, &decoder_used](CommandCall&, const Bytes& bytes) {
                return add(decoder_used->decode(bytes));
            },
            argument<Bytes>("bytes")),
        command(
            "from_path", RunsOn::any_thread,
            [this, &decoder_used](CommandCall&, const std::string& path) {
                return add(decoder_used->load(path));
            },
            argument<std::string>("path")),
        command(
            "rgba", RunsOn::any_thread,
            [&table](CommandCall&, std::uint32_t rid) -> Result<Bytes> {
                VEYRA_ASSIGN_OR_RETURN(image, table.get<Image>(rid));
                return image->rgba;
            },
            image_id()),
        command(
            "size", RunsOn::any_thread,
            [&table](CommandCall&, std::uint32_t rid) -> Result<nlohmann::json> {
                VEYRA_ASSIGN_OR_RETURN(image, table.get<Image>(rid));
                return nlohmann::json{{"width", image->width}, {"height", image->height}};
            },
            image_id()),
    });
}

Result<nlohmann::json> ImageFamily::add(Result<std::shared_ptr<Image>> image) {
    VEYRA_ASSIGN_OR_RETURN(added, std::move(image));
    return nlohmann::json(m_resources.add(std::move(added)));
}

} // namespace veyra
