#include "bridge/transport/json_check.h"
#include "bridge/transport/json_failure_text.h"
#include "bridge/transport/json_text.h"

#include <gtest/gtest.h>

using namespace veyra;

namespace {

// What the JSON library says of a text when it builds the document, after
// the nesting limit.
std::optional<std::string> library_failure(std::string_view text) {
    if (!json_nesting_within_limit(text))
        return json_nesting_failure();
    try {
        return nlohmann::json::parse(text).is_discarded() ? "discarded"
                                                          : std::optional<std::string>();
    } catch (const nlohmann::json::exception& failure) {
        return failure.what();
    }
}

std::string nested(std::size_t depth, std::string_view inner = "") {
    return std::string(depth, '[') + std::string(inner) + std::string(depth, ']');
}

} // namespace

// The check's whole contract: the verdict and the text of the parse that
// builds a document. The cases are where a fast validator and the library
// part ways most easily.
TEST(JsonFailure, SaysWhatTheJsonLibrarySays) {
    const std::string texts[] = {
        // Plain values, white space around them.
        R"({"d":"xxx"})",
        R"([{},{},{"a":[1,-2.5e3,true,false,null]}])",
        " \t\r\n\"text\" \n",
        "0",
        "-0",
        "[]",
        "{}",
        R"({"a":{"b":[{}]}})",
        // Strings: escapes, surrogates, control characters, UTF-8.
        R"({"é":"\u00e9\n\"\\\/\b\f\r\t"})",
        R"("\ud83d\ude00")",
        R"("\udc00")",
        R"("\ud800")",
        R"("\ud800\u0041")",
        R"("\ud800\\")",
        R"("\u12")",
        R"("\u12G4")",
        R"("\x")",
        "\"\\",
        "\"\x01\"",
        "\"\x7f\"",
        std::string("\"\0\"", 3),
        "\"\xC3\x28\"",
        "\"\xC3\xA9\"",
        "\"\xE0\x9F\x80\"",
        "\"\xE0\xA0\x80\"",
        "\"\xED\xA0\x80\"",
        "\"\xED\x9F\xBF\"",
        "\"\xF0\x8F\xBF\xBF\"",
        "\"\xF0\x90\x80\x80\"",
        "\"\xF4\x90\x80\x80\"",
        "\"\xF4\x8F\xBF\xBF\"",
        "\"\xC0\x80\"",
        "\"\xF5\x80\x80\x80\"",
        "\"\xE2\x82\"",
        "\"\xE2\x82",
        "\"unterminated",
        "\"a long run of plain text past sixteen bytes\"",
        "\"sixteen bytes!!\xff and more than that here\"",
        // Numbers: grammar, and finite only as a double.
        "01",
        "-",
        "-a",
        "1.",
        "1.e5",
        "1e",
        "1e+",
        ".5",
        "+1",
        "1E5",
        "1e-400",
        "1e308",
        "1e309",
        "1.7976931348623157e308",
        "1.7976931348623159e308",
        "-1.7976931348623159e308",
        "179769313486231580000" + std::string(288, '0'),
        "1" + std::string(309, '0'),
        "0." + std::string(400, '0') + "1e708",
        "0.000",
        "0e99999999999999999999",
        "18446744073709551616",
        "-9223372036854775809",
        "1e99999999999999999999",
        // Literals and what the library reads as the end.
        "nul",
        "nulll",
        "true",
        "tru",
        "falsey",
        "",
        "   ",
        std::string("{}\0", 3),
        std::string("{}\0garbage", 10),
        std::string("[\0]", 3),
        std::string(" \0", 2),
        // Structure.
        "{\"a\":1,}",
        "[1,]",
        "[,1]",
        "{} {}",
        "{\"a\" 1}",
        "{1:2}",
        "[1 2]",
        "{\"a\":1",
        "[",
        "]",
        "{\"a\":}",
        "[}",
        "{]",
        // Byte order marks.
        "\xEF\xBB\xBF{}",
        "\xEF\xBB{}",
        "\xEF",
        " \xEF\xBB\xBF{}",
        // Nesting at, above and far above the limit, closed and not.
        nested(max_json_depth),
        nested(max_json_depth + 1),
        nested(2000),
        std::string(max_json_depth + 1, '['),
        "x" + nested(max_json_depth + 1),
        nested(max_json_depth - 1, "{}"),
        nested(max_json_depth - 1, "{\"a\":{}}"),
        "[\"" + std::string(max_json_depth + 1, '[') + "\"]",
        // Where the library's wording depends on how far it read: lines and
        // columns (a number's end is read twice), and the characters since
        // the last string or number.
        "[1,\n 2,\n  x]",
        "[1\n,\r\n\t2 3]",
        "{\"a\":1\n\n}x",
        "[\"a\", tru]",
        "[\"a\",\n\x01]",
        "{\"k\"\n:\n}",
        "{\"k\" 1}",
        "{,}",
        "[1}",
        "{\"a\":1]",
        "[1e400]",
        "{\"a\":-1.5e999}",
        "[\"\\ud800\\u12\"]",
        "[\"\\ud800x\"]",
        "\"\\ud800\\",
        "[\"\xF0\x9F\x98\"]",
        "[\"\xF4\x90\"]",
        "[\"\xE0\x80\x80\"]",
        "\"\x1f\"",
        "\"\x08\"",
        "\"\x0c\"",
        "\"\r\"",
        "\"\t\"",
        "[-]",
        "[1.]",
        "[1e]",
        "[1e+]",
        "[--1]",
        "[01]",
        "/",
        "[/]",
        "{\"a\":/}",
        "\xEF\xBB\xBF",
        "\xEF\xBB\xBF[",
        "\xEF\xBBx",
        "\xEFx",
        "[" + std::string(100000, ' ') + "x",
        "[" + std::string(3000, '[') + "{},{},{]" + std::string(3001, ']'),
    };
    for (const auto& text : texts) {
        EXPECT_EQ(json_failure(text), library_failure(text)) << text;
        // The reading for the wording alone, which the check above may not
        // need for a valid text.
        if (json_nesting_within_limit(text)) {
            EXPECT_EQ(library_failure_text(text), library_failure(text)) << text;
        }
    }
}
