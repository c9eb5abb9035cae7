/*
 * Tests PreparedTemplate, which fills __RAW_name__ placeholders from values given in the same
 * order as the names, and one_line, which joins a text's lines after stripping their indentation.
 */
#include "shell/core/prepared_template.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

using namespace veyra;

// A placeholder may repeat or appear in any order, an unclosed one stays literal, and values go in
// as given: never rescanned, never escaped.
TEST(PreparedTemplate, FillsEveryOccurrenceAndNeverSearchesTheValues) {
    struct Case {
        std::string text;
        std::array<std::string_view, 2> values;
        std::string rendered;
    };
    const std::vector<Case> cases = {
        {"f(__RAW_a__, __RAW_b__)", {"1", "2"}, "f(1, 2)"},
        {"__RAW_a____RAW_a__", {"x", ""}, "xx"},
        {"[__RAW_b__] [__RAW_a__] [__RAW_b__]", {"1", "2"}, "[2] [1] [2]"},
        {"no placeholder", {"1", "2"}, "no placeholder"},
        {"__RAW_a", {"1", "2"}, "__RAW_a"},
        // A value that looks like a placeholder is text like any other.
        {"__RAW_a__ __RAW_b__", {"__RAW_b__", "__RAW_a__"}, "__RAW_b__ __RAW_a__"},
        {"'__RAW_a__'", {"</script>\\'\u2028", ""}, "'</script>\\'\u2028'"},
        {"", {"1", "2"}, ""},
    };
    for (const auto& [text, values, rendered] : cases) {
        // The name "a" takes values[0] and "b" takes values[1].
        PreparedTemplate<2> prepared(text, {"a", "b"});
        EXPECT_EQ(prepared.render(values), rendered) << text;
        // Rendering leaves the prepared template as it was.
        EXPECT_EQ(prepared.render(values), rendered) << text;
    }
}

// Leading whitespace of each line and empty lines are dropped, lines join with single spaces, the
// final line break disappears, and inner spacing is kept.
TEST(PreparedTemplate, OneLineJoinsTheLinesWithoutTheirIndentation) {
    struct Case {
        std::string text;
        std::string joined;
    };
    const std::vector<Case> cases = {
        {"(function () {\n  f();\n})()\n", "(function () { f(); })()"},
        {"a\n\n    b\n", "a b"},
        {"a  b\n", "a  b"},
        {"one", "one"},
        {"", ""},
    };
    for (const auto& [text, joined] : cases)
        EXPECT_EQ(one_line(text), joined) << text;
}
