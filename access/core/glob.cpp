/*
 * Matches glob patterns against labels one Unicode character at a time. glob_match turns both
 * strings into code points with to_characters. match_from then walks pattern and text together,
 * calling class_matches for each bracket class and falling back to the most recent star when a
 * step fails. No state is kept between calls.
 */
#include "access/core/glob.h"

#include <glib.h>
#include <string>
#include <vector>

namespace veyra {
namespace {

// Patterns and labels are compared by Unicode characters, not bytes.
std::vector<gunichar> to_characters(std::string_view text) {
    std::vector<gunichar> characters;
    std::string owned(text);
    // Invalid UTF-8 is not rejected: each byte becomes one character, so invalid patterns and
    // labels still compare byte for byte.
    if (!g_utf8_validate(owned.data(), static_cast<gssize>(owned.size()), nullptr)) {
        for (unsigned char byte : owned)
            characters.push_back(byte);
        return characters;
    }
    for (const char* p = owned.data(); p < owned.data() + owned.size(); p = g_utf8_next_char(p))
        characters.push_back(g_utf8_get_char(p));
    return characters;
}

// Matches the class starting at pattern[index] (just after "["); sets `end`
// past the closing "]". Returns false in `well_formed` when there is no "]".
bool class_matches(const std::vector<gunichar>& pattern, std::size_t index, gunichar c,
                   std::size_t& end, bool& well_formed) {
    // "!" negates only as the first character of the class; the final comparison of matched with
    // negated flips the result.
    bool negated = index < pattern.size() && pattern[index] == '!';
    if (negated)
        ++index;
    bool matched = false;
    bool first = true;
    // The first member is read even when it is "]", so "[]a]" is a class of "]" and "a".
    while (index < pattern.size() && (first || pattern[index] != ']')) {
        first = false;
        gunichar low = pattern[index];
        if (low == '\\' && index + 1 < pattern.size())
            low = pattern[++index];
        gunichar high = low;
        // A "-" forms a range only when a character other than "]" follows it; in "[a-]" the "-"
        // is a member itself.
        if (index + 2 < pattern.size() && pattern[index + 1] == '-' && pattern[index + 2] != ']') {
            high = pattern[index + 2];
            if (high == '\\' && index + 3 < pattern.size()) {
                high = pattern[index + 3];
                ++index;
            }
            index += 2;
        }
        if (low <= c && c <= high)
            matched = true;
        ++index;
    }
    // Running off the pattern without "]" marks the class malformed, and match_from then ignores
    // end.
    well_formed = index < pattern.size();
    end = index + 1;
    return matched != negated;
}

bool match_from(const std::vector<gunichar>& pattern, std::size_t p,
                const std::vector<gunichar>& text, std::size_t t) {
    // Iterative matching with one backtrack point for the last "*".
    std::size_t star_p = std::string::npos, star_t = 0;
    while (t < text.size()) {
        if (p < pattern.size()) {
            gunichar token = pattern[p];
            // Each star replaces the previous backtrack point. For example, "a*c" against "abc":
            // the star records t=1, "c" fails on "b", so p returns to 2 and t moves to 2, where
            // "c" matches.
            if (token == '*') {
                star_p = ++p;
                star_t = t;
                continue;
            }
            if (token == '?') {
                ++p;
                ++t;
                continue;
            }
            if (token == '[') {
                std::size_t end = 0;
                bool well_formed = false;
                bool matched = class_matches(pattern, p + 1, text[t], end, well_formed);
                if (well_formed) {
                    if (matched) {
                        p = end;
                        ++t;
                        continue;
                    }
                } else if (text[t] == '[') {
                    ++p;
                    ++t;
                    continue;
                }
            } else {
                gunichar literal = token;
                std::size_t next = p + 1;
                if (token == '\\' && p + 1 < pattern.size()) {
                    literal = pattern[p + 1];
                    next = p + 2;
                }
                if (literal == text[t]) {
                    p = next;
                    ++t;
                    continue;
                }
            }
        }
        // Before any star, a mismatch ends the match; after one, the star swallows one more text
        // character and matching restarts after it.
        if (star_p == std::string::npos)
            return false;
        p = star_p;
        t = ++star_t;
    }
    // The text is used up, so only trailing stars may remain: "ab*" matches "ab" but "ab?" does
    // not.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

} // namespace

bool glob_match(std::string_view pattern, std::string_view text) {
    return match_from(to_characters(pattern), 0, to_characters(text), 0);
}

} // namespace veyra
