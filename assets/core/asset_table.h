#pragma once

#include "shell/core/asset_source.h"

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace veyra {

// One file of the frontend directory as built into the program: its key (an
// absolute path inside that directory, so it begins with "/") and its bytes
// as one brotli stream held in static storage.
struct AssetEntry {
    std::string key;
    std::span<const std::uint8_t> compressed;
};

// The read-only table of built-in frontend files. Nothing is cached: every
// hit decompresses the stored stream anew, so each caller owns its copy and
// the table can be read from any thread without a lock.
class AssetTable final : public AssetSource {
public:
    AssetTable() = default;
    // Throws std::invalid_argument for a key that does not begin with "/":
    // such a table is a broken build, and the context must not be made.
    explicit AssetTable(std::vector<AssetEntry> entries);

    // The decompressed bytes of the entry whose key equals `key` exactly, or
    // nothing. A stream that does not decompress counts as absent.
    std::optional<std::vector<std::uint8_t>> get(std::string_view key) const override;

    // Run once when the main loop starts. The built-in files need no
    // preparation, so there is nothing to do.
    void setup() const override {}

    std::size_t size() const { return m_entries.size(); }

private:
    std::map<std::string, std::span<const std::uint8_t>, std::less<>> m_entries;
};

// Decodes one complete brotli stream (RFC 7932) into a fresh buffer whose
// initial capacity is the stream's length. Nothing for a stream that is
// corrupt or ends early.
std::optional<std::vector<std::uint8_t>> decompress_brotli(std::span<const std::uint8_t> stream);

} // namespace veyra
