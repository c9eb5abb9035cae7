/*
 * Reads an icon argument into an IconValue, then turns it into an image. read_icon tries each form
 * in turn: an image id, an object of raw pixels (only when the family gives a bad_pixels text),
 * then an array of file bytes. icon_image looks the id up in the resource table, decodes the
 * bytes, or passes the pixels through unchanged.
 */
#include "access/families/icon_argument.h"

#include "shell/core/command_arguments.h"

#include <limits>
#include <utility>

namespace veyra {
namespace {

using nlohmann::json;

// Only an unsigned number that fits in 32 bits is an id. A negative number, or 4294967296, is not
// an array either, so it is refused as not_an_icon.
bool is_image_id(const json& value) {
    return value.is_number_unsigned() &&
           value.get<std::uint64_t>() <= std::numeric_limits<std::uint32_t>::max();
}

Result<IconValue> read_pixels(const json& value, const IconForms& forms) {
    auto rgba = CommandArguments::byte_array(value.value("rgba", json()));
    // A missing width or height reads as 0 and is refused. Pixels that make_image will not accept
    // get the same bad_pixels text.
    int width = value.value("width", 0), height = value.value("height", 0);
    if (!rgba || width <= 0 || height <= 0)
        return Error{std::string(forms.bad_pixels)};
    auto image = make_image(std::move(*rgba), static_cast<std::uint32_t>(width),
                            static_cast<std::uint32_t>(height));
    if (!image)
        return Error{std::string(forms.bad_pixels)};
    return IconValue(std::shared_ptr<const Image>(std::move(*image)));
}

} // namespace

Result<IconValue> read_icon(const json& value, const IconForms& forms) {
    if (is_image_id(value))
        return IconValue(value.get<std::uint32_t>());
    // An object counts as pixels only when the family takes them. Otherwise it falls through to
    // the array check and is refused as not_an_icon.
    if (value.is_object() && !forms.bad_pixels.empty())
        return read_pixels(value, forms);
    if (!value.is_array())
        return Error{std::string(forms.not_an_icon)};
    auto bytes = CommandArguments::byte_array(value);
    // An empty array is an icon unless the family sets empty_bytes_accepted to false.
    if (!bytes || (bytes->empty() && !forms.empty_bytes_accepted))
        return Error{std::string(forms.bad_bytes)};
    return IconValue(std::move(*bytes));
}

Result<std::shared_ptr<const Image>> icon_image(const IconValue& icon, const IconSources& sources,
                                                const IconForms& forms) {
    if (const auto* rid = std::get_if<std::uint32_t>(&icon)) {
        VEYRA_ASSIGN_OR_RETURN(image, sources.images.get<Image>(*rid));
        return std::shared_ptr<const Image>(std::move(image));
    }
    if (const auto* bytes = std::get_if<Bytes>(&icon)) {
        // This path needs `sources.decoder` to be set. Ids and pixels never touch it.
        auto decoded = sources.decoder->decode(*bytes);
        if (!decoded)
            return decoding_failure(forms.undecodable, decoded.error(), forms.no_reason);
        return std::shared_ptr<const Image>(std::move(*decoded));
    }
    // The remaining alternative is pixels already made by read_pixels, returned as they are.
    return std::get<std::shared_ptr<const Image>>(icon);
}

} // namespace veyra
