#pragma once

#include "shell/core/call.h"
#include "shell/core/context.h"
#include "shell/core/registry.h"
#include "shell/core/result.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace veyra {

// An image: RGBA pixels, 8 bits a channel, rows top to bottom without
// padding. Images are kept in the resource table and drawn as menu icons.
struct Image : Resource {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    Bytes rgba;
};

// The byte count of RGBA pixels of that size; nothing when it does not fit
// in memory sizes.
std::optional<std::size_t> rgba_byte_count(std::uint32_t width, std::uint32_t height);

// An image from RGBA pixels whose byte count matches the size.
Result<std::shared_ptr<Image>> make_image(Bytes rgba, std::uint32_t width, std::uint32_t height);
// A compiled-in image (the default window icon) as an image.
std::shared_ptr<Image> image_from(const RgbaImage& pixels);

// Reads encoded images (PNG, JPEG, ICO and the other formats of the
// decoder). A failure carries the decoder's own reason, which may be empty;
// each command words it with `decoding_failure`.
class ImageDecoder {
public:
    virtual ~ImageDecoder() = default;
    virtual Result<std::shared_ptr<Image>> decode(const Bytes& encoded) = 0;
    virtual Result<std::shared_ptr<Image>> load(const std::string& path) = 0;
};

// A decoding failure in a command's words: `text`, then ": " and the
// decoder's reason, or `no_reason` in its place when the decoder gave none;
// `text` alone when both are empty.
Error decoding_failure(std::string_view text, const Error& reason, std::string_view no_reason = {});

} // namespace veyra
