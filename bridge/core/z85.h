#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace veyra {

// Z85 (ZeroMQ RFC 32): every 4 bytes, read as a big-endian number, become 5
// characters, most significant digit first. The input length must be a
// multiple of 4; otherwise nothing is returned.
std::optional<std::string> z85_encode(std::span<const std::uint8_t> bytes);
std::optional<std::vector<std::uint8_t>> z85_decode(std::string_view text);

} // namespace veyra
