/*
 * Builds and checks RGBA images and words decoding failures. rgba_byte_count is the one size rule:
 * make_image rejects buffers whose length differs from it, and image_from copies exactly that many
 * bytes from a compiled-in image.
 */
#include "access/core/image.h"

#include <limits>

namespace veyra {

std::optional<std::size_t> rgba_byte_count(std::uint32_t width, std::uint32_t height) {
    constexpr auto limit = std::numeric_limits<std::size_t>::max();
    std::size_t pixels = width;
    // Each multiplication is checked against the size_t limit before it is done; for example, 3 x
    // 2 gives 24 bytes, and a zero height gives 0.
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
    // With no pixel data or an overflowing size, the image keeps its width and height but has an
    // empty rgba.
    if (pixels.pixels && count)
        image->rgba.assign(pixels.pixels, pixels.pixels + *count);
    return image;
}

Error decoding_failure(std::string_view text, const Error& reason, std::string_view no_reason) {
    // An empty reason falls back to no_reason: "cannot read icon" with reason "" and no_reason
    // "unknown format" gives "cannot read icon: unknown format".
    std::string_view said = reason.message.empty() ? no_reason : std::string_view(reason.message);
    if (said.empty())
        return Error{std::string(text)};
    return Error{std::string(text) + ": " + std::string(said)};
}

} // namespace veyra
