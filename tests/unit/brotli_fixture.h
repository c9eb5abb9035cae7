#pragma once

// Builds asset tables for tests: contents are compressed here with the
// encoder, so a test states the plain text it expects back.

#include "assets/core/asset_table.h"

#include <brotli/encode.h>
#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace veyra::testing {

inline std::vector<std::uint8_t> brotli_compress(std::string_view content) {
    std::vector<std::uint8_t> stream(BrotliEncoderMaxCompressedSize(content.size()) + 16);
    std::size_t size = stream.size();
    if (!BrotliEncoderCompress(11, 22, BROTLI_MODE_GENERIC, content.size(),
                               reinterpret_cast<const std::uint8_t*>(content.data()), &size,
                               stream.data()))
        throw std::runtime_error("brotli could not compress the fixture");
    stream.resize(size);
    return stream;
}

inline std::vector<std::uint8_t> bytes_of(std::string_view text) {
    return {text.begin(), text.end()};
}

inline std::string text_of(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

// Owns the streams that the table's entries point into.
class AssetFixture {
public:
    AssetFixture& add(std::string key, std::string_view content) {
        return add_stream(std::move(key), brotli_compress(content));
    }
    AssetFixture& add_stream(std::string key, std::vector<std::uint8_t> stream) {
        m_streams.push_back(std::move(stream));
        m_entries.push_back({std::move(key), m_streams.back()});
        return *this;
    }
    AssetTable table() const { return AssetTable(m_entries); }

private:
    std::deque<std::vector<std::uint8_t>> m_streams; // a deque keeps their addresses
    std::vector<AssetEntry> m_entries;
};

} // namespace veyra::testing
