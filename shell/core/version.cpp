/*
 * Strict semantic-version parsing and printing. parse_version takes the text apart from the right:
 * build metadata after the first '+', then the pre-release after the first '-' of what is left,
 * then exactly three dot-separated numbers. to_string writes the parts back in the same order.
 * Identifiers are kept as they were given and numbers have no leading zeros, so a text that parses
 * is written back unchanged.
 */
#include "shell/core/version.h"

#include <charconv>
#include <limits>

namespace veyra {
namespace {

bool is_identifier_char(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

bool is_all_digits(std::string_view text) {
    if (text.empty())
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

std::optional<std::uint64_t> parse_numeric_part(std::string_view text) {
    // Leading zeros are refused ("01") while "0" is accepted. from_chars then catches values
    // beyond 64 bits: "18446744073709551616" fails with a range error.
    if (!is_all_digits(text) || (text.size() > 1 && text[0] == '0'))
        return std::nullopt;
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Dot-separated, non-empty identifiers; numeric pre-release identifiers may
// not carry leading zeros (build metadata may).
bool valid_identifiers(std::string_view text, bool numeric_without_leading_zero) {
    // Each round checks the identifier up to the next dot, then drops it together with the dot. An
    // empty identifier fails: an empty text, "a..b", or a leading or trailing dot.
    while (true) {
        auto dot = text.find('.');
        auto identifier = text.substr(0, dot);
        if (identifier.empty())
            return false;
        for (char c : identifier)
            if (!is_identifier_char(c))
                return false;
        if (numeric_without_leading_zero && is_all_digits(identifier) && identifier.size() > 1 &&
            identifier[0] == '0')
            return false;
        if (dot == std::string_view::npos)
            return true;
        text.remove_prefix(dot + 1);
    }
}

} // namespace

std::optional<Version> parse_version(std::string_view text) {
    Version version;
    // The '+' is looked for first, so that a '-' inside build metadata, as in "1.0.0+build-7", is
    // not taken for a pre-release.
    auto plus = text.find('+');
    if (plus != std::string_view::npos) {
        auto build = text.substr(plus + 1);
        if (!valid_identifiers(build, false))
            return std::nullopt;
        version.build_metadata = std::string(build);
        text = text.substr(0, plus);
    }
    // The first '-' starts the pre-release, and later dashes belong to it, as in "1.0.0-rc-1".
    auto dash = text.find('-');
    if (dash != std::string_view::npos) {
        auto pre = text.substr(dash + 1);
        if (!valid_identifiers(pre, true))
            return std::nullopt;
        version.pre_release = std::string(pre);
        text = text.substr(0, dash);
    }
    std::uint64_t* parts[] = {&version.major, &version.minor, &version.patch};
    for (std::size_t i = 0; i < 3; ++i) {
        auto dot = text.find('.');
        if ((i < 2) != (dot != std::string_view::npos))
            return std::nullopt;
        auto number = parse_numeric_part(text.substr(0, dot));
        if (!number)
            return std::nullopt;
        *parts[i] = *number;
        text = dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
    }
    return version;
}

std::string to_string(const Version& version) {
    std::string text = std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
                       std::to_string(version.patch);
    // Empty parts are left out: the parser never stores an empty one, so this keeps the round trip
    // exact.
    if (!version.pre_release.empty())
        text += "-" + version.pre_release;
    if (!version.build_metadata.empty())
        text += "+" + version.build_metadata;
    return text;
}

} // namespace veyra
