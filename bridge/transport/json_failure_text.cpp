/*
 * Rebuilds the JSON library's failure message for a refused text without building any document.
 * `Parser` pulls tokens from `Lexer` one at a time through `next`, and keeps only a stack of one
 * flag per open array or object instead of recursing. `Lexer` tracks the line, the column and the
 * start and end of the characters the library would keep, so `syntax_failure` can rebuild the
 * message from them. Numbers that pass the grammar are checked for overflow through
 * `json_number_is_finite`, and `library_failure_text` runs one such parse per call.
 */
#include "bridge/transport/json_failure_text.h"

#include "bridge/transport/json_grammar.h"

#include <array>
#include <cstdio>
#include <utility>
#include <vector>

namespace veyra {
namespace {

// The token kinds whose names appear in messages; `uninitialized` also serves as "no expected
// token" in `syntax_failure`, and `literal_or_value` only ever appears as an expected token.
enum class Token {
    uninitialized,
    literal_true,
    literal_false,
    literal_null,
    value_string,
    number,
    begin_array,
    begin_object,
    end_array,
    end_object,
    name_separator,
    value_separator,
    parse_error,
    end_of_input,
    literal_or_value,
};

// The library's names of tokens in its messages.
const char* token_name(Token token) {
    switch (token) {
    case Token::uninitialized:
        return "<uninitialized>";
    case Token::literal_true:
        return "true literal";
    case Token::literal_false:
        return "false literal";
    case Token::literal_null:
        return "null literal";
    case Token::value_string:
        return "string literal";
    case Token::number:
        return "number literal";
    case Token::begin_array:
        return "'['";
    case Token::begin_object:
        return "'{'";
    case Token::end_array:
        return "']'";
    case Token::end_object:
        return "'}'";
    case Token::name_separator:
        return "':'";
    case Token::value_separator:
        return "','";
    case Token::parse_error:
        return "<parse error>";
    case Token::end_of_input:
        return "end of input";
    case Token::literal_or_value:
        return "'[', '{', or a literal";
    }
    // Reached only for a value outside the enumerators.
    return "unknown token";
}

// The library's failure for a raw control character in a string.
std::string control_character_failure(int c) {
    // Indexed by the character itself, so `c` must be 0 to 0x1F; `string` calls this only after
    // ruling out the end of text.
    static constexpr std::array<const char*, 32> names = {
        "NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "HT",  "LF",
        "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
        "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};
    std::array<char, 8> code{};
    std::snprintf(code.data(), code.size(), "%04X", c);
    std::string failure = "invalid string: control character U+" + std::string(code.data()) + " (" +
                          names[c] + ") must be escaped to \\u" + code.data();
    // Only these five characters have a short escape to offer as well.
    switch (c) {
    case '\b':
        return failure + " or \\b";
    case '\t':
        return failure + " or \\t";
    case '\n':
        return failure + " or \\n";
    case '\f':
        return failure + " or \\f";
    case '\r':
        return failure + " or \\r";
    default:
        return failure;
    }
}

// Bytes are read as unsigned char (0 to 255), so -1 can never be confused with a character.
constexpr int end_of_text = -1;

// The library's lexer without its buffers: it reads the same characters in
// the same order, counts lines and columns as the library does (the end of
// the text counts as a character read, and a character read again is
// counted again), and knows where the characters it would keep for its
// messages begin, instead of keeping them.
class Lexer {
public:
    explicit Lexer(std::string_view text) : m_text(text) {}

    // A leading 0xEF is checked as a byte order mark only while nothing has been read yet; after
    // that, each call skips the four whitespace characters and decides the token from its first
    // character.
    Token scan() {
        if (m_total == 0 && !skip_byte_order_mark()) {
            m_failure = "invalid BOM; must be 0xEF 0xBB 0xBF if given";
            return Token::parse_error;
        }
        // The loop runs at least once, and after a number it first gets back the character that
        // ended the number.
        do
            get();
        while (m_current == ' ' || m_current == '\t' || m_current == '\n' || m_current == '\r');
        static constexpr std::pair<char, Token> structural[] = {
            {'[', Token::begin_array}, {']', Token::end_array},      {'{', Token::begin_object},
            {'}', Token::end_object},  {':', Token::name_separator}, {',', Token::value_separator}};
        for (auto [c, token] : structural)
            if (m_current == c)
                return token;
        switch (m_current) {
        case 't':
            return literal("true", Token::literal_true);
        case 'f':
            return literal("false", Token::literal_false);
        case 'n':
            return literal("null", Token::literal_null);
        case '"':
            return string();
        case '-':
        case '0':
        case '1':
        case '2':
        case '3':
        case '4':
        case '5':
        case '6':
        case '7':
        case '8':
        case '9':
            return number();
        // A NUL byte ends the input just as the end of text does, so nothing after it is read.
        case '\0':
        case end_of_text:
            return Token::end_of_input;
        default:
            // Any other first character fails, for example `x` or a leading `+`.
            m_failure = "invalid literal";
            return Token::parse_error;
        }
    }

    const std::string& failure() const { return m_failure; }
    // Lines count the newlines read, so they start at 1. Columns count the characters read on the
    // current line, the end of text included: for "[" the failure is at column 2, where the end of
    // input was read.
    std::size_t line() const { return m_lines + 1; }
    std::size_t column() const { return m_column; }

    // What the library keeps of the characters since its last string or
    // number began: the text of the token just read, when it is one of them.
    std::string_view kept() const { return m_text.substr(m_kept_start, m_kept_end - m_kept_start); }

    // The kept characters as the library writes them into a message.
    std::string kept_for_message() const {
        // Control bytes are written as `<U+XXXX>`, so a kept tab appears as "<U+0009>"; nine bytes
        // hold the eight characters and the terminator.
        std::string written;
        for (unsigned char c : kept()) {
            if (c <= 0x1F) {
                std::array<char, 9> escaped{};
                std::snprintf(escaped.data(), escaped.size(), "<U+%.4X>", c);
                written += escaped.data();
            } else {
                written += static_cast<char>(c);
            }
        }
        return written;
    }

private:
    // Each call counts toward the total and the column, even when it only hands back the character
    // put back by `unget`. The end of text is counted in the column but not in the kept range. A
    // newline resets the column to 0, so the next character is column 1.
    int get() {
        ++m_total;
        ++m_column;
        if (m_read_again)
            m_read_again = false;
        else
            m_current =
                m_next < m_text.size() ? static_cast<unsigned char>(m_text[m_next++]) : end_of_text;
        if (m_current != end_of_text)
            ++m_kept_end;
        if (m_current == '\n') {
            ++m_lines;
            m_column = 0;
        }
        return m_current;
    }

    // Only one character can be put back, since `m_read_again` is a single flag. At column 0 the
    // character was a newline, so the line count goes back instead of the column.
    void unget() {
        m_read_again = true;
        --m_total;
        if (m_column == 0) {
            if (m_lines > 0)
                --m_lines;
        } else {
            --m_column;
        }
        if (m_current != end_of_text)
            --m_kept_end;
    }

    // A token that the library keeps from its first character on.
    void keep_from_current() { m_kept_start = m_kept_end - 1; }

    // With no mark, the byte is put back and the counts return to zero. With a full mark, its
    // three bytes stay counted in the column and the kept range.
    bool skip_byte_order_mark() {
        if (get() == 0xEF)
            return get() == 0xBB && get() == 0xBF;
        unget();
        return true;
    }

    // The first character was already matched by `scan`, so matching starts at index 1 and stops
    // at the first character that differs, which stays read; "tru" at the end of the text fails on
    // the end of text.
    Token literal(std::string_view word, Token token) {
        for (std::size_t i = 1; i < word.size(); ++i) {
            if (get() != static_cast<unsigned char>(word[i])) {
                m_failure = "invalid literal";
                return Token::parse_error;
            }
        }
        return token;
    }

    Token fail(std::string failure) {
        m_failure = std::move(failure);
        return Token::parse_error;
    }

    // Failures are checked in order for each character: end of text, closing quote, escape, raw
    // control byte, malformed UTF-8.
    Token string() {
        keep_from_current();
        for (;;) {
            int c = get();
            if (c == end_of_text)
                return fail("invalid string: missing closing quote");
            if (c == '"')
                return Token::value_string;
            if (c == '\\') {
                if (!escape())
                    return Token::parse_error;
            } else if (c <= 0x1F) {
                return fail(control_character_failure(c));
            } else if (c >= 0x80 && !utf8_sequence(c)) {
                return fail("invalid string: ill-formed UTF-8 byte");
            }
        }
    }

    // The character after the backslash is already read when it is refused, so it appears in the
    // kept text.
    bool escape() {
        int c = get();
        if (c == 'u')
            return code_point_escape();
        if (!is_single_escape(c))
            m_failure = "invalid string: forbidden character after backslash";
        return is_single_escape(c);
    }

    bool code_point_escape() {
        static constexpr const char* not_hex =
            "invalid string: '\\u' must be followed by 4 hex digits";
        int code = code_point();
        if (code == -1) {
            m_failure = not_hex;
            return false;
        }
        if (code >= 0xD800 && code <= 0xDBFF) {
            if (get() == '\\' && get() == 'u') {
                int low = code_point();
                // Bad digits in the second escape give the hex failure, not the surrogate one.
                if (low == -1) {
                    m_failure = not_hex;
                    return false;
                }
                if (low >= 0xDC00 && low <= 0xDFFF)
                    return true;
            }
            m_failure =
                "invalid string: surrogate U+D800..U+DBFF must be followed by U+DC00..U+DFFF";
            return false;
        }
        // A low surrogate that no high one came before.
        if (code >= 0xDC00 && code <= 0xDFFF) {
            m_failure = "invalid string: surrogate U+DC00..U+DFFF must follow U+D800..U+DBFF";
            return false;
        }
        return true;
    }

    // Four hexadecimal digits, read up to the first that is not one.
    int code_point() {
        int code = 0;
        for (int i = 0; i < 4; ++i) {
            int c = get();
            int digit = c >= '0' && c <= '9'   ? c - '0'
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                               : -1;
            if (digit < 0)
                return -1;
            code = code * 16 + digit;
        }
        return code;
    }

    // The bytes after a lead byte, each read only while the ones before fit.
    bool utf8_sequence(int c) {
        // Lead bytes 0x80 to 0xC1 and 0xF5 to 0xFF fail at once. For example E0 9F fails, because
        // after 0xE0 the next byte must be 0xA0 to 0xBF, which rules out overlong forms; bytes
        // after the first one out of range are not read.
        auto lead = utf8_lead(c);
        if (!lead)
            return false;
        for (int i = 0; i < lead->following; ++i) {
            int next = get();
            int low = i == 0 ? lead->second_low : 0x80;
            int high = i == 0 ? lead->second_high : 0xBF;
            if (next < low || next > high)
                return false;
        }
        return true;
    }

    // The library's number scanner as a table: each state says where a
    // zero, another digit, a point, an exponent mark and a sign lead; any
    // other character ends the number, or fails it with the state's text.
    Token number() {
        enum State { minus, zero, digits, point, fraction, exponent, sign, exponent_digits, none };
        struct Step {
            State on_zero, on_digit, on_point, on_exponent, on_sign;
            const char* failure; // nothing: the number ends here
        };
        // Rows follow the order of `State` and are indexed by it; `none` has no row and is never
        // used as an index, because the loop returns first.
        static constexpr Step steps[] = {
            /* minus */ {zero, digits, none, none, none, "expected digit after '-'"},
            /* zero */ {none, none, point, exponent, none, nullptr},
            /* digits */ {digits, digits, point, exponent, none, nullptr},
            /* point */ {fraction, fraction, none, none, none, "expected digit after '.'"},
            /* fraction */ {fraction, fraction, none, exponent, none, nullptr},
            /* exponent */
            {exponent_digits, exponent_digits, none, none, sign,
             "expected '+', '-', or digit after exponent"},
            /* sign */
            {exponent_digits, exponent_digits, none, none, none,
             "expected digit after exponent sign"},
            /* exponent_digits */ {exponent_digits, exponent_digits, none, none, none, nullptr},
        };
        keep_from_current();
        // The first character, already read by `scan`, picks the starting state.
        State state = m_current == '-' ? minus : m_current == '0' ? zero : digits;
        for (;;) {
            // For example "1.e5" goes digits, then point; there `e` leads nowhere, so it fails
            // "expected digit after '.'" with `1.e` kept. In "-01" the `1` ends the number "-0",
            // because `zero` has no failure text.
            int c = get();
            const Step& step = steps[state];
            State next = c == '0'               ? step.on_zero
                         : c >= '1' && c <= '9' ? step.on_digit
                         : c == '.'             ? step.on_point
                         : c == 'e' || c == 'E' ? step.on_exponent
                         : c == '+' || c == '-' ? step.on_sign
                                                : none;
            if (next == none)
                return step.failure ? fail(std::string("invalid number; ") + step.failure) : done();
            state = next;
        }
    }

    // The character after a number was read only to end it.
    Token done() {
        // The character that ended the number is put back so the next `scan` reads it again; its
        // count is undone and then counted again, as the column rule requires.
        unget();
        return Token::number;
    }

    std::string_view m_text;
    // Index of the next unread byte of `m_text`.
    std::size_t m_next = 0;
    // The last character read, as 0 to 255 or `end_of_text`.
    int m_current = end_of_text;
    // Set by `unget`; it makes the next `get` return `m_current` without moving on.
    bool m_read_again = false;
    // Characters read; used only to tell whether `scan` is at the very start of the text.
    std::size_t m_total = 0;
    // Characters read since the last newline, the end of text included.
    std::size_t m_column = 0;
    std::size_t m_lines = 0;
    // Half-open range of kept characters; the end follows the read position and goes back with
    // `unget`.
    std::size_t m_kept_start = 0;
    std::size_t m_kept_end = 0;
    // Set each time the lexer returns `parse_error`, and read by `syntax_failure`.
    std::string m_failure;
};

// The library's parser over that lexer, step for step, building nothing.
class Parser {
public:
    explicit Parser(std::string_view text) : m_lexer(text) {}

    // `m_last` always holds the token just scanned. Each pass either checks a value that begins at
    // `m_last` or, when `value_done` is set, goes on after a container that just closed. After a
    // value, the innermost open container decides whether a separator or its closing bracket must
    // follow. With no container open, the value was the whole text.
    std::optional<std::string> failure() {
        // Reads the first token, which the loop checks as the start of the value.
        next();
        std::vector<bool> open; // true for an array
        bool value_done = false;
        for (;;) {
            if (!value_done) {
                switch (m_last) {
                case Token::begin_object:
                    // "{}" is a complete value. Otherwise a key string and a ':' must come, and
                    // the member's first token is then read for the loop to check.
                    if (next() == Token::end_object)
                        break;
                    if (m_last != Token::value_string)
                        return syntax_failure(Token::value_string, "object key");
                    if (next() != Token::name_separator)
                        return syntax_failure(Token::name_separator, "object separator");
                    open.push_back(false);
                    next();
                    continue;
                case Token::begin_array:
                    // "[]" is a complete value; otherwise the token just read is the first
                    // element.
                    if (next() == Token::end_array)
                        break;
                    open.push_back(true);
                    continue;
                case Token::number:
                    // The lexer already checked the grammar, so only overflow is left: "1e400" has
                    // order 400, beyond 308, and fails as "number overflow parsing '1e400'".
                    if (!json_number_is_finite(m_lexer.kept()))
                        return "[json.exception.out_of_range.406] number overflow parsing '" +
                               m_lexer.kept_for_message() + "'";
                    break;
                case Token::literal_true:
                case Token::literal_false:
                case Token::literal_null:
                case Token::value_string:
                    break;
                case Token::parse_error:
                    // The lexer's own failure; the expected part is left out of the message.
                    return syntax_failure(Token::uninitialized, "value");
                default:
                    // A separator, closing bracket or end of input where a value must begin.
                    return syntax_failure(Token::literal_or_value, "value");
                }
            }
            value_done = false;
            // A finished value with no open container is the whole document.
            if (open.empty())
                break;
            // In an array, ',' leads to the next element's first token; anything else must be ']'.
            if (open.back()) {
                if (next() == Token::value_separator) {
                    next();
                    continue;
                }
                if (m_last != Token::end_array)
                    return syntax_failure(Token::end_array, "array");
            } else {
                // In an object, ',' must be followed by a key string and ':' before the member's
                // value.
                if (next() == Token::value_separator) {
                    if (next() != Token::value_string)
                        return syntax_failure(Token::value_string, "object key");
                    if (next() != Token::name_separator)
                        return syntax_failure(Token::name_separator, "object separator");
                    next();
                    continue;
                }
                if (m_last != Token::end_object)
                    return syntax_failure(Token::end_object, "object");
            }
            // The closed container is a finished value of its parent, so `value_done` skips the
            // value checks on the next pass.
            open.pop_back();
            value_done = true;
        }
        // Anything after the whole value is refused: "1 2" fails at column 3 with "unexpected
        // number literal; expected end of input".
        if (next() != Token::end_of_input)
            return syntax_failure(Token::end_of_input, "value");
        return std::nullopt;
    }

private:
    Token next() { return m_last = m_lexer.scan(); }

    std::string syntax_failure(Token expected, std::string_view context) const {
        std::string failure = "[json.exception.parse_error.101] parse error at line " +
                              std::to_string(m_lexer.line()) + ", column " +
                              std::to_string(m_lexer.column()) + ": syntax error while parsing " +
                              std::string(context) + " - ";
        if (m_last == Token::parse_error)
            failure += m_lexer.failure() + "; last read: '" + m_lexer.kept_for_message() + "'";
        else
            failure += std::string("unexpected ") + token_name(m_last);
        if (expected != Token::uninitialized)
            failure += std::string("; expected ") + token_name(expected);
        return failure;
    }

    Lexer m_lexer;
    // Starts as `uninitialized` until `failure` reads the first token.
    Token m_last = Token::uninitialized;
};

} // namespace

std::optional<std::string> library_failure_text(std::string_view text) {
    return Parser(text).failure();
}

} // namespace veyra
