#include "access/families/icon_argument.h"

#include "shell/core/command_arguments.h"

#include <limits>
#include <utility>

namespace veyra {
namespace {

using nlohmann::json;

bool is_image_id(const json& value) {
    return value.is_number_unsigned() &&
           value.get<std::uint64_t>() <= std::numeric_limits<std::uint32_t>::max();
}

Result<IconValue> read_pixels(const json& value, const IconForms& forms) {
    auto rgba = CommandArguments::byte_array(value.value("rgba", json()));
    int width = value.value("width", 0), height = value.value("height", 0);
    if (!rgba || width <= 0 || height <= 0 ||
        rgba->size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
        return Error{std::string(forms.bad_pixels)};
    auto image = std::make_shared<Image>();
    image->width = static_cast<std::uint32_t>(width);
    image->height = static_cast<std::uint32_t>(height);
    image->rgba = std::move(*rgba);
    return IconValue(std::shared_ptr<const Image>(std::move(image)));
}

} // namespace

Result<IconValue> read_icon(const json& value, const IconForms& forms) {
    if (is_image_id(value))
        return IconValue(value.get<std::uint32_t>());
    if (value.is_object() && !forms.bad_pixels.empty())
        return read_pixels(value, forms);
    if (!value.is_array())
        return Error{std::string(forms.not_an_icon)};
    auto bytes = CommandArguments::byte_array(value);
    if (!bytes || (bytes->empty() && !forms.empty_bytes_accepted))
        return Error{std::string(forms.bad_bytes)};
    return IconValue(std::move(*bytes));
}

} // namespace veyra
