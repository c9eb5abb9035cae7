#pragma once

#include <optional>
#include <string_view>

namespace veyra {

// The details of JSON that the fast check and the reading for the library's
// wording share, as the JSON library has them.

// Whether `c` may follow a backslash alone ("\u" takes four digits more).
constexpr bool is_single_escape(int c) {
    switch (c) {
    case '"':
    case '\\':
    case '/':
    case 'b':
    case 'f':
    case 'n':
    case 'r':
    case 't':
        return true;
    default:
        return false;
    }
}

// What a lead byte of UTF-8 asks of the bytes after it: how many follow, and
// the range of the first of them (the others are 0x80 to 0xBF), which shuts
// out overlong forms, surrogates and code points beyond U+10FFFF. Nothing
// for a byte that leads no sequence.
struct Utf8Lead {
    int following;
    int second_low;
    int second_high;
};
constexpr std::optional<Utf8Lead> utf8_lead(int lead) {
    if (lead >= 0xC2 && lead <= 0xDF)
        return Utf8Lead{1, 0x80, 0xBF};
    if (lead >= 0xE0 && lead <= 0xEF)
        return Utf8Lead{2, lead == 0xE0 ? 0xA0 : 0x80, lead == 0xED ? 0x9F : 0xBF};
    if (lead >= 0xF0 && lead <= 0xF4)
        return Utf8Lead{3, lead == 0xF0 ? 0x90 : 0x80, lead == 0xF4 ? 0x8F : 0xBF};
    return std::nullopt;
}

// Whether a JSON number (of valid grammar) converts to a finite double: the
// JSON library refuses any other as an overflow, integers that do not fit
// 64 bits included.
bool json_number_is_finite(std::string_view number);

} // namespace veyra
