#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace veyra {

// Fills a buffer from a random source; returns 0 or an errno value.
using RandomSource = std::function<int(std::span<std::uint8_t>)>;

// The system's cryptographically secure source: getrandom() when the C
// library provides it (looked up at first use), else /dev/urandom.
// Interrupted calls are repeated and short reads continued. Written by hand
// on purpose: the key must come from exactly this source, which GLib's
// random numbers are not.
int read_system_random(std::span<std::uint8_t> buffer);

// The per-process invocation key: 16 random bytes as 20 Z85 characters.
// On a random-source failure, the error text.
struct InvokeKeyResult {
    std::string key;
    std::string error;
    bool ok() const { return error.empty(); }
};
InvokeKeyResult generate_invoke_key(const RandomSource& source = read_system_random);

// Whether a presented key is the expected one. The time taken depends only on
// the expected key's length, so a page cannot find the key a character at a
// time by timing its guesses.
bool invoke_keys_equal(std::string_view presented, std::string_view expected);

} // namespace veyra
