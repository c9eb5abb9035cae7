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

const FamilyCommandTable<ImageFamily>& ImageFamily::command_table() {
    static const FamilyCommandTable<ImageFamily> table{
        {"new", answer_from<&ImageFamily::create>},
        {"from_bytes", answer_from<&ImageFamily::from_bytes>},
        {"from_path", answer_from<&ImageFamily::from_path>},
        {"rgba", [](ImageFamily& family,
                    FamilyCall& call) { call.answer_bytes(family.rgba(call.arguments())); }},
        {"size", answer_from<&ImageFamily::size>},
    };
    return table;
}

Handled ImageFamily::handle(Invocation& invocation) {
    return command_table().run(*this, invocation);
}

Result<nlohmann::json> ImageFamily::add(Result<std::shared_ptr<Image>> image) {
    if (!image)
        return image.error();
    return nlohmann::json(m_resources.add(std::move(*image)));
}

Result<nlohmann::json> ImageFamily::create(const CommandArguments& arguments) {
    auto rgba = arguments.required<Bytes>("rgba");
    if (!rgba)
        return rgba.error();
    auto width = arguments.required<std::uint32_t>("width");
    if (!width)
        return width.error();
    auto height = arguments.required<std::uint32_t>("height");
    if (!height)
        return height.error();
    return add(make_image(std::move(*rgba), *width, *height));
}

Result<nlohmann::json> ImageFamily::from_bytes(const CommandArguments& arguments) {
    auto bytes = arguments.required<Bytes>("bytes");
    if (!bytes)
        return bytes.error();
    return add(m_decoder->decode(*bytes));
}

Result<nlohmann::json> ImageFamily::from_path(const CommandArguments& arguments) {
    auto path = arguments.required<std::string>("path");
    if (!path)
        return path.error();
    return add(m_decoder->load(*path));
}

Result<std::shared_ptr<Image>> ImageFamily::find(const CommandArguments& arguments) const {
    auto rid = arguments.required<std::uint32_t>("rid");
    if (!rid)
        return rid.error();
    return m_resources.get<Image>(*rid);
}

Result<Bytes> ImageFamily::rgba(const CommandArguments& arguments) {
    auto image = find(arguments);
    if (!image)
        return image.error();
    return (*image)->rgba;
}

Result<nlohmann::json> ImageFamily::size(const CommandArguments& arguments) {
    auto image = find(arguments);
    if (!image)
        return image.error();
    return nlohmann::json{{"width", (*image)->width}, {"height", (*image)->height}};
}

} // namespace veyra
