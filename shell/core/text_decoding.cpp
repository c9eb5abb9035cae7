/*
 * Byte-level text helpers. percent_decode turns %XX escapes into raw bytes, which need not be
 * valid UTF-8. utf8_lossy makes any byte string valid UTF-8, putting U+FFFD in place of bad
 * sequences. is_visible_ascii checks header values byte by byte. Each makes a single pass over its
 * input.
 */
#include "shell/core/text_decoding.h"

#include <glib.h>

namespace veyra {

std::string percent_decode(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both hex digits must lie inside the text, so a '%' among the last two characters is
        // copied as it is. Example: "a%2Fb" gives "a/b", and "%zz" stays "%zz".
        if (text[i] == '%' && i + 2 < text.size()) {
            int high = g_ascii_xdigit_value(text[i + 1]), low = g_ascii_xdigit_value(text[i + 2]);
            if (high >= 0 && low >= 0) {
                bytes += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        bytes += text[i];
    }
    return bytes;
}

std::string utf8_lossy(std::string_view bytes) {
    // Decodes as the WHATWG UTF-8 decoder does: each maximal invalid
    // subsequence becomes one U+FFFD. Embedded NUL bytes are kept.
    static constexpr char replacement[] = "\xEF\xBF\xBD";
    std::string text;
    text.reserve(bytes.size());
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    auto byte = [&](std::size_t at) { return static_cast<unsigned char>(bytes[at]); };
    while (i < n) {
        unsigned char lead = byte(i);
        if (lead < 0x80) {
            text += static_cast<char>(lead);
            ++i;
            continue;
        }
        std::size_t needed = 0;
        // These bounds apply to the first continuation byte only. They shut out overlong forms
        // (E0, F0), UTF-16 surrogates (ED) and code points above U+10FFFF (F4). The leads C0, C1
        // and F5 to FF fall to the last branch and become one U+FFFD each.
        unsigned char lower = 0x80, upper = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            needed = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            needed = 2;
            if (lead == 0xE0)
                lower = 0xA0;
            if (lead == 0xED)
                upper = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            needed = 3;
            if (lead == 0xF0)
                lower = 0x90;
            if (lead == 0xF4)
                upper = 0x8F;
        } else {
            text += replacement;
            ++i;
            continue;
        }
        // length counts the lead and the continuation bytes accepted so far. On a missing or
        // out-of-range byte the loop stops without taking that byte, so i moves past the matched
        // bytes only and the bad byte starts the next sequence. Example: E2 82 41 gives one U+FFFD
        // for E2 82, then 'A'.
        std::size_t length = 1;
        bool valid = true;
        for (std::size_t k = 0; k < needed; ++k) {
            if (i + length >= n) {
                valid = false;
                break;
            }
            unsigned char next = byte(i + length);
            unsigned char low = k == 0 ? lower : 0x80, high = k == 0 ? upper : 0xBF;
            if (next < low || next > high) {
                valid = false;
                break;
            }
            ++length;
        }
        if (valid)
            text.append(bytes.substr(i, length));
        else
            text += replacement;
        i += length;
    }
    return text;
}

bool is_visible_ascii(std::string_view value) {
    for (unsigned char c : value)
        if (!(c == '\t' || (c >= 0x20 && c <= 0x7E)))
            return false;
    return true;
}

} // namespace veyra
