#include "bridge/transport/json_check.h"

#include "bridge/transport/json_failure_text.h"
#include "bridge/transport/json_grammar.h"
#include "bridge/transport/json_text.h"

#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace veyra {
namespace {

enum class Verdict { valid, invalid, too_deep };

// The containers open around the current value, innermost last: one bit a
// level, set for an object. The nesting limit bounds it.
class OpenContainers {
public:
    bool push(bool object) {
        if (m_depth == max_json_depth)
            return false;
        std::uint64_t bit = std::uint64_t{1} << (m_depth % 64);
        std::uint64_t& word = m_bits[m_depth / 64];
        word = object ? word | bit : word & ~bit;
        ++m_depth;
        return true;
    }
    void pop() { --m_depth; }
    bool empty() const { return m_depth == 0; }
    bool in_object() const {
        std::size_t top = m_depth - 1;
        return (m_bits[top / 64] >> (top % 64)) & 1;
    }

private:
    std::array<std::uint64_t, (max_json_depth + 63) / 64> m_bits{};
    std::size_t m_depth = 0;
};

bool is_digit(unsigned char c) {
    return c >= '0' && c <= '9';
}

// Takes what the JSON library takes, byte for byte: one value after an
// optional byte order mark, white space around it, and after it the end or
// a NUL byte (which the library reads as the end); strings of well-formed
// UTF-8 with every escape and surrogate pair complete; numbers whose value
// is finite as a double (the library refuses the others as an overflow).
class Validator {
public:
    explicit Validator(std::string_view text)
        : m_at(reinterpret_cast<const unsigned char*>(text.data())), m_end(m_at + text.size()) {}

    Verdict run() {
        if (m_at < m_end && *m_at == 0xEF) {
            if (m_end - m_at < 3 || m_at[1] != 0xBB || m_at[2] != 0xBF)
                return Verdict::invalid;
            m_at += 3;
        }
        enum class Next { value, member, after_value } next = Next::value;
        for (;;) {
            switch (next) {
            case Next::value:
                skip_space();
                if (m_at == m_end)
                    return Verdict::invalid;
                if (*m_at == '{' || *m_at == '[') {
                    bool object = *m_at++ == '{';
                    if (!m_open.push(object))
                        return Verdict::too_deep;
                    skip_space();
                    if (m_at < m_end && *m_at == (object ? '}' : ']')) {
                        ++m_at;
                        m_open.pop();
                        next = Next::after_value;
                    } else {
                        next = object ? Next::member : Next::value;
                    }
                    continue;
                }
                if (!scalar())
                    return Verdict::invalid;
                next = Next::after_value;
                continue;
            case Next::member: // white space is skipped
                if (m_at == m_end || *m_at != '"' || !string())
                    return Verdict::invalid;
                skip_space();
                if (m_at == m_end || *m_at != ':')
                    return Verdict::invalid;
                ++m_at;
                next = Next::value;
                continue;
            case Next::after_value:
                skip_space();
                if (m_open.empty())
                    return m_at == m_end || *m_at == '\0' ? Verdict::valid : Verdict::invalid;
                if (m_at == m_end)
                    return Verdict::invalid;
                if (*m_at == ',') {
                    ++m_at;
                    if (m_open.in_object()) {
                        skip_space();
                        next = Next::member;
                    } else {
                        next = Next::value;
                    }
                    continue;
                }
                if (*m_at != (m_open.in_object() ? '}' : ']'))
                    return Verdict::invalid;
                ++m_at;
                m_open.pop();
                continue;
            }
        }
    }

private:
    void skip_space() {
        while (m_at < m_end && (*m_at == ' ' || *m_at == '\n' || *m_at == '\r' || *m_at == '\t'))
            ++m_at;
    }

    bool scalar() {
        switch (*m_at) {
        case '"':
            return string();
        case 't':
            return literal("true");
        case 'f':
            return literal("false");
        case 'n':
            return literal("null");
        default:
            return (*m_at == '-' || is_digit(*m_at)) && number();
        }
    }

    bool literal(std::string_view word) {
        if (static_cast<std::size_t>(m_end - m_at) < word.size() ||
            std::string_view(reinterpret_cast<const char*>(m_at), word.size()) != word)
            return false;
        m_at += word.size();
        return true;
    }

    // A string, from its opening quote. Runs of plain characters are passed
    // over sixteen bytes at a time where the processor allows.
    bool string() {
        ++m_at;
        for (;;) {
#if defined(__SSE2__)
            while (m_end - m_at >= 16) {
                __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m_at));
                __m128i quote = _mm_cmpeq_epi8(chunk, _mm_set1_epi8('"'));
                __m128i backslash = _mm_cmpeq_epi8(chunk, _mm_set1_epi8('\\'));
                // Signed: below 0x20 are the control characters, and the
                // bytes beyond ASCII, which count as negative.
                __m128i special = _mm_cmplt_epi8(chunk, _mm_set1_epi8(0x20));
                int found =
                    _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(quote, backslash), special));
                if (found == 0) {
                    m_at += 16;
                    continue;
                }
                m_at += __builtin_ctz(static_cast<unsigned>(found));
                break;
            }
#endif
            if (m_at == m_end)
                return false;
            unsigned char c = *m_at;
            if (c == '"') {
                ++m_at;
                return true;
            }
            if (c == '\\') {
                if (!escape())
                    return false;
            } else if (c >= 0x80) {
                if (!utf8_sequence())
                    return false;
            } else if (c < 0x20) {
                return false;
            } else {
                ++m_at;
            }
        }
    }

    bool escape() {
        ++m_at;
        if (m_at == m_end)
            return false;
        int c = *m_at++;
        return c == 'u' ? code_point_escape() : is_single_escape(c);
    }

    // After "\u": a code point, where a high surrogate must be followed by
    // the escape of a low one, and a low one may not stand alone.
    bool code_point_escape() {
        int code = hex4();
        if (code >= 0xD800 && code <= 0xDBFF) {
            if (m_end - m_at < 2 || m_at[0] != '\\' || m_at[1] != 'u')
                return false;
            m_at += 2;
            int low = hex4();
            return low >= 0xDC00 && low <= 0xDFFF;
        }
        return code >= 0 && !(code >= 0xDC00 && code <= 0xDFFF);
    }

    // Four hexadecimal digits; -1 when they are not there.
    int hex4() {
        if (m_end - m_at < 4)
            return -1;
        int code = 0;
        for (int i = 0; i < 4; ++i) {
            unsigned char c = *m_at++;
            int digit = is_digit(c)              ? c - '0'
                        : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                        : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                                 : -1;
            if (digit < 0)
                return -1;
            code = code * 16 + digit;
        }
        return code;
    }

    // One character of two to four bytes, in the ranges of well-formed UTF-8.
    bool utf8_sequence() {
        auto lead = utf8_lead(*m_at);
        if (!lead || m_end - m_at <= lead->following)
            return false;
        if (m_at[1] < lead->second_low || m_at[1] > lead->second_high)
            return false;
        for (int i = 2; i <= lead->following; ++i)
            if (m_at[i] < 0x80 || m_at[i] > 0xBF)
                return false;
        m_at += lead->following + 1;
        return true;
    }

    bool number() {
        const unsigned char* start = m_at;
        if (*m_at == '-')
            ++m_at;
        if (m_at == m_end || !is_digit(*m_at))
            return false;
        if (*m_at == '0')
            ++m_at;
        else
            skip_digits();
        if (m_at < m_end && *m_at == '.') {
            ++m_at;
            if (m_at == m_end || !is_digit(*m_at))
                return false;
            skip_digits();
        }
        if (m_at < m_end && (*m_at == 'e' || *m_at == 'E')) {
            ++m_at;
            if (m_at < m_end && (*m_at == '+' || *m_at == '-'))
                ++m_at;
            if (m_at == m_end || !is_digit(*m_at))
                return false;
            skip_digits();
        }
        return json_number_is_finite(
            std::string_view(reinterpret_cast<const char*>(start), m_at - start));
    }

    void skip_digits() {
        while (m_at < m_end && is_digit(*m_at))
            ++m_at;
    }

    const unsigned char* m_at;
    const unsigned char* m_end;
    OpenContainers m_open;
};

// Receives a parse from the JSON library and keeps nothing but its failure.
class FailureOnly final : public nlohmann::json_sax<nlohmann::json> {
public:
    std::optional<std::string> failure;

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t, const std::string&,
                     const nlohmann::detail::exception& error) override {
        failure = error.what();
        return false;
    }
};

} // namespace

std::optional<std::string> json_failure(std::string_view text) {
    switch (Validator(text).run()) {
    case Verdict::valid:
        return std::nullopt;
    case Verdict::too_deep:
        return json_nesting_failure();
    case Verdict::invalid:
        break;
    }
    // The nesting limit comes first even where the text fails earlier.
    if (!json_nesting_within_limit(text))
        return json_nesting_failure();
    if (auto failure = library_failure_text(text))
        return failure;
    // Should the two readings ever disagree, the library has the last word.
    FailureOnly failure;
    nlohmann::json::sax_parse(text, &failure);
    return failure.failure;
}

} // namespace veyra
