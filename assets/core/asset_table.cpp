/*
 * Holds Brotli-compressed assets keyed by path and decompresses one on each lookup. The
 * constructor rejects any key that does not begin with a slash. When a key repeats, the later
 * entry replaces the earlier one. get returns nullopt both for an unknown key and for a stream
 * that fails to decode.
 */
#include "assets/core/asset_table.h"

#include <brotli/decode.h>
#include <memory>
#include <stdexcept>

namespace veyra {
namespace {

struct DecoderDeleter {
    void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};

} // namespace

AssetTable::AssetTable(std::vector<AssetEntry> entries) {
    for (auto& entry : entries) {
        if (entry.key.empty() || entry.key.front() != '/')
            throw std::invalid_argument("asset key must begin with \"/\": " + entry.key);
        m_entries.insert_or_assign(std::move(entry.key), entry.compressed);
    }
}

std::optional<std::vector<std::uint8_t>> AssetTable::get(std::string_view key) const {
    auto found = m_entries.find(key);
    if (found == m_entries.end())
        return std::nullopt;
    return decompress_brotli(found->second);
}

// Decodes a whole Brotli stream into one buffer. The buffer starts with at least the input's size
// as capacity, and after each NEEDS_MORE_OUTPUT result it grows to 64 if smaller, or doubles
// otherwise; e.g. a 40-byte input goes 40, 64, 128. An empty input starts at 64.
std::optional<std::vector<std::uint8_t>> decompress_brotli(std::span<const std::uint8_t> stream) {
    std::unique_ptr<BrotliDecoderState, DecoderDeleter> decoder(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
    if (!decoder)
        return std::nullopt;

    std::vector<std::uint8_t> output;
    output.reserve(stream.size());
    std::size_t available_in = stream.size();
    const std::uint8_t* next_in = stream.data();
    bool grow = output.capacity() == 0;
    for (;;) {
        // The decoder writes straight into the buffer's spare capacity; the
        // buffer grows only after the decoder has asked for more room.
        if (grow)
            output.reserve(output.capacity() < 64 ? 64 : output.capacity() * 2);
        std::size_t filled = output.size();
        // Resizing to capacity exposes the spare room as writable elements. After the call, the
        // tail the decoder did not write is trimmed off.
        output.resize(output.capacity());
        std::size_t available_out = output.size() - filled;
        std::uint8_t* next_out = output.data() + filled;
        BrotliDecoderResult result = BrotliDecoderDecompressStream(
            decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
        output.resize(output.size() - available_out);
        if (result == BROTLI_DECODER_RESULT_SUCCESS)
            return output;
        if (result != BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT)
            // An error, or a stream that stops before its last meta-block.
            return std::nullopt;
        grow = true;
    }
}

} // namespace veyra
