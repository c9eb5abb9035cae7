#pragma once

#include "access/core/image.h"
#include "shell/core/registry.h"
#include "shell/core/result.h"

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string_view>
#include <variant>

namespace veyra {

// An icon as the page writes it, before any resource is looked up or image
// file decoded: the id of an image resource, the bytes of an image file
// (PNG, JPEG, ICO, ...) as an array of numbers, or raw pixels given as
// {rgba, width, height}.
using IconValue = std::variant<std::uint32_t, Bytes, std::shared_ptr<const Image>>;

// The forms a family takes an icon in, and how it words each refusal; the
// families have always worded them differently.
struct IconForms {
    // A value in none of the accepted forms.
    std::string_view not_an_icon = {};
    // An array with an element that is no byte, or an empty one when
    // `empty_bytes_accepted` is false.
    std::string_view bad_bytes = {};
    bool empty_bytes_accepted = true;
    // Pixels that do not fill width × height; empty when the family takes no
    // raw pixels, so that an object is not an icon.
    std::string_view bad_pixels = {};
    // Bytes that do not decode: this text with the decoder's reason, or with
    // `no_reason` when it gave none (see `decoding_failure`).
    std::string_view undecodable = {};
    std::string_view no_reason = {};
};

// Reads an icon in one of `forms`; a refusal is the matching text of
// `forms`.
Result<IconValue> read_icon(const nlohmann::json& value, const IconForms& forms);

// Where the images of icons come from.
struct IconSources {
    // The images that ids name.
    ResourceTable& images;
    // Reads the bytes of image files.
    std::shared_ptr<ImageDecoder> decoder;
};

// The image of an icon that was read: the image its id names, its image file
// decoded, or its raw pixels. A file that does not decode is refused in the
// words of `forms`.
Result<std::shared_ptr<const Image>> icon_image(const IconValue& icon, const IconSources& sources,
                                                const IconForms& forms);

} // namespace veyra
