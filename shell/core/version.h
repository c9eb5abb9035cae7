#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace veyra {

// A semantic version number: major.minor.patch, optionally followed by
// "-" pre-release identifiers and "+" build metadata.
struct Version {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::string pre_release;
    std::string build_metadata;

    bool operator==(const Version&) const = default;
};

// Parses a version text strictly: three numeric parts without leading zeros,
// dot-separated identifiers of [0-9A-Za-z-] in the pre-release and build parts,
// and numeric pre-release identifiers without leading zeros.
std::optional<Version> parse_version(std::string_view text);

std::string to_string(const Version& version);

} // namespace veyra
