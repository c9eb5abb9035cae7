/*
 * The "image" family's commands make images from pixels, encoded bytes or a file. Each new image
 * is stored in the resource table through add, which answers with its id. The commands `rgba` and
 * `size` read an image back by that id. Only `from_bytes` and `from_path` use the decoder.
 */
#include "access/families/image_family.h"

namespace veyra {

ImageFamily::ImageFamily(ResourceTable& resources, std::shared_ptr<ImageDecoder> decoder)
    : m_resources(resources), m_decoder(std::move(decoder)) {
    // Captured by the lambdas. The resource table must outlive the family.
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
                // A refusal from make_image passes through add as the answer, and nothing is added
                // to the table.
                return add(make_image(std::move(rgba), width, height));
            },
            argument<Bytes>("rgba"), argument<std::uint32_t>("width"),
            argument<std::uint32_t>("height")),
        command(
            "from_bytes", RunsOn::any_thread,
            [this, &decoder_used](CommandCall&, const Bytes& bytes) -> Result<nlohmann::json> {
                auto image = decoder_used->decode(bytes);
                if (!image)
                    return decoding_failure("the bytes are not an image that can be read",
                                            image.error());
                return add(std::move(image));
            },
            argument<Bytes>("bytes")),
        command(
            "from_path", RunsOn::any_thread,
            [this, &decoder_used](CommandCall&, const std::string& path) -> Result<nlohmann::json> {
                auto image = decoder_used->load(path);
                if (!image)
                    return decoding_failure("the image file cannot be read", image.error());
                return add(std::move(image));
            },
            argument<std::string>("path")),
        command(
            "rgba", RunsOn::any_thread,
            [&table](CommandCall&, std::uint32_t rid) -> Result<Bytes> {
                VEYRA_ASSIGN_OR_RETURN(image, table.get<Image>(rid));
                // The answer is raw bytes, not JSON, because this command returns Result<Bytes>.
                return image->rgba;
            },
            image_id()),
        command(
            "size", RunsOn::any_thread,
            [&table](CommandCall&, std::uint32_t rid) -> Result<nlohmann::json> {
                VEYRA_ASSIGN_OR_RETURN(image, table.get<Image>(rid));
                // For example, a 16 by 8 image answers {"width":16,"height":8}.
                return nlohmann::json{{"width", image->width}, {"height", image->height}};
            },
            image_id()),
    });
}

Result<nlohmann::json> ImageFamily::add(Result<std::shared_ptr<Image>> image) {
    // A failed image returns here before anything is added. On success the answer is the number
    // the table assigns.
    VEYRA_ASSIGN_OR_RETURN(added, std::move(image));
    return nlohmann::json(m_resources.add(std::move(added)));
}

} // namespace veyra
