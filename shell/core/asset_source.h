#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace veyra {

// The built-in frontend files as the local scheme reads them. The assets
// layer owns the table; the context carries it through this interface, so
// the shell needs nothing from the layer above it.
class AssetSource {
public:
    virtual ~AssetSource() = default;
    // The bytes of the file whose key equals `key` exactly, or nothing.
    virtual std::optional<std::vector<std::uint8_t>> get(std::string_view key) const = 0;
    // Run once when the main loop starts.
    virtual void setup() const {}
};

} // namespace veyra
