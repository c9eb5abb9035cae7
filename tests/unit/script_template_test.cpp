/*
 * Checks how ScriptTemplate puts values into script text: a __TEMPLATE_name__ placeholder gets a
 * value as JSON.parse('…') with the JSON text escaped for a single-quoted string, and a
 * __RAW_name__ placeholder gets text as it is. evaluate_json_parse_expression undoes that escaping
 * and parses the result, so renderings are checked by getting the original value back. The tests
 * also pin that every occurrence is filled in one pass, that inserted text is never searched
 * again, that names match exactly, and that invalid UTF-8 fails naming its placeholder. one_line
 * and Z85 keys are covered at the end.
 */
#include "bridge/core/z85.h"
#include "shell/core/script_literals.h"
#include "shell/core/script_template.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace veyra;

namespace {

// What the page does with JSON.parse('…'): undo the single-quote string
// escapes, then parse the JSON. A rendering is right when this gives the
// original value back.
nlohmann::json evaluate_json_parse_expression(const std::string& expression) {
    const std::string prefix = "JSON.parse('", suffix = "')";
    // rfind starting at position 0 can only match at the start, so this is a prefix test.
    EXPECT_EQ(expression.rfind(prefix, 0), 0u) << expression;
    EXPECT_GE(expression.size(), prefix.size() + suffix.size());
    EXPECT_EQ(expression.substr(expression.size() - suffix.size()), suffix) << expression;
    std::string literal =
        expression.substr(prefix.size(), expression.size() - prefix.size() - suffix.size());
    std::string text;
    // Each backslash is dropped and the character after it kept, undoing the script string escapes
    // and leaving the JSON text.
    for (std::size_t i = 0; i < literal.size(); ++i) {
        if (literal[i] == '\\') {
            // Rendering doubles every backslash, so no other escape is left.
            EXPECT_LT(i + 1, literal.size());
            // Only a backslash or a single quote may follow a backslash; the push_back below keeps
            // that character.
            EXPECT_TRUE(literal[i + 1] == '\\' || literal[i + 1] == '\'') << literal;
            ++i;
        } else {
            // An unescaped quote or line break would end the script string.
            EXPECT_NE(literal[i], '\'') << literal;
            EXPECT_NE(literal[i], '\n') << literal;
            EXPECT_NE(literal[i], '\r') << literal;
        }
        text.push_back(literal[i]);
    }
    // parse throws on text that is not JSON, which fails the calling test.
    return nlohmann::json::parse(text);
}

std::string render_value(const nlohmann::json& value) {
    // The placeholder is typed, so the value comes back inside JSON.parse and assigned to x.
    auto rendered =
        ScriptTemplate("x = __TEMPLATE_v__;", {"v"}).render({TemplateValue::json(value)});
    EXPECT_TRUE(rendered.ok());
    // On failure an empty string is returned so the comparison fails instead of reading a missing
    // result.
    return rendered.ok() ? *rendered : std::string();
}

} // namespace

TEST(Template, WritesValuesAsJsonParseOfEscapedJson) {
    struct Case {
        nlohmann::json value;
        std::string expression;
    };
    // Worked case: say "hi" dumps as the JSON "say \"hi\"", and doubling each backslash for the
    // script string gives the \\" pairs expected; a single quote is plain in JSON and gains its \'
    // only in the script step.
    const std::vector<Case> cases = {
        {"linux", R"(JSON.parse('"linux"'))"},
        {{{"pattern", "brownfield"}}, R"(JSON.parse('{"pattern":"brownfield"}'))"},
        {"", R"(JSON.parse('""'))"},
        {"say \"hi\"", R"(JSON.parse('"say \\"hi\\""'))"},
        {"it's", R"(JSON.parse('"it\'s"'))"},
        {"C:\\dir", R"(JSON.parse('"C:\\\\dir"'))"},
        {"\b\f\n\r\t", R"(JSON.parse('"\\b\\f\\n\\r\\t"'))"},
        {std::string("\x01\x1f\x0b", 3), R"(JSON.parse('"\\u0001\\u001f\\u000b"'))"},
        {std::string("\0", 1), R"(JSON.parse('"\\u0000"'))"},
        // Everything from 0x20 up stays as it is: DEL, slash, non-ASCII and
        // the line separator U+2028 (valid inside script strings).
        {"\x7f/größe\xe2\x80\xa8", "JSON.parse('\"\x7f/größe\xe2\x80\xa8\"')"},
        {"'\\'", R"(JSON.parse('"\'\\\\\'"'))"},
        {nlohmann::json::array({1, "a'b", nullptr, true}), R"(JSON.parse('[1,"a\'b",null,true]'))"},
    };
    for (const auto& c : cases) {
        std::string rendered = render_value(c.value);
        // Checked both ways: the exact text, and that evaluating it returns the original value.
        EXPECT_EQ(rendered, "x = " + c.expression + ";") << c.value.dump();
        EXPECT_EQ(evaluate_json_parse_expression(c.expression), c.value) << c.expression;
    }
}

TEST(Template, EscapesEveryControlCharacterAsTheShortOrLowerCaseForm) {
    for (int code = 0; code < 0x20; ++code) {
        std::string text(1, static_cast<char>(code));
        auto json = template_json(text);
        ASSERT_TRUE(json.ok());
        const std::map<int, std::string> short_forms = {{'\b', "\"\\b\""},
                                                        {'\f', "\"\\f\""},
                                                        {'\n', "\"\\n\""},
                                                        {'\r', "\"\\r\""},
                                                        {'\t', "\"\\t\""}};
        char long_form[16];
        std::snprintf(long_form, sizeof long_form, "\"\\u00%02x\"", code);
        std::string expected =
            short_forms.count(code) ? short_forms.at(code) : std::string(long_form);
        EXPECT_EQ(*json, expected) << "code " << code;
        // json_parse_expression wraps the JSON text alone, and the round trip must return the
        // one-character string.
        EXPECT_EQ(evaluate_json_parse_expression(json_parse_expression(*json)), text);
    }
}

TEST(Template, RawPlaceholdersAreReplacedVerbatim) {
    auto rendered =
        ScriptTemplate("a(__RAW_x__); b(__RAW_y__)", {"x", "y"})
            .render({TemplateValue::text("'quoted' \\ \"text\"\n"), TemplateValue::text("")});
    ASSERT_TRUE(rendered.ok());
    // Raw text keeps its quotes, backslashes and newline, and an empty text just removes the
    // placeholder.
    EXPECT_EQ(*rendered, "a('quoted' \\ \"text\"\n); b()");
}

TEST(Template, ReplacesEveryOccurrence) {
    auto rendered =
        ScriptTemplate("__TEMPLATE_v__ + __TEMPLATE_v__ + __RAW_r____RAW_r__", {"v", "r"})
            .render({TemplateValue::json(1), TemplateValue::text("z")});
    ASSERT_TRUE(rendered.ok());
    // The number 1 appears twice as JSON.parse('1'), and two adjacent raw placeholders both fill.
    EXPECT_EQ(*rendered, "JSON.parse('1') + JSON.parse('1') + zz");
}

TEST(Template, EachFormWritesBothKindsOfValue) {
    // A JSON value is encoded; a text is taken as made: verbatim where raw,
    // as the JSON text inside JSON.parse where typed.
    struct Case {
        std::string text;
        TemplateValue value;
        std::string rendered;
    };
    // A JSON value in a raw placeholder is its compact dump; a text in a typed placeholder is
    // taken as JSON text and only escaped, not dumped again as a string.
    const std::vector<Case> cases = {
        {"__TEMPLATE_v__", TemplateValue::json("a'b"), R"(JSON.parse('"a\'b"'))"},
        {"__RAW_v__", TemplateValue::json("a'b"), R"("a'b")"},
        {"__RAW_v__", TemplateValue::json({{"k", {1, true}}}), R"({"k":[1,true]})"},
        {"__TEMPLATE_v__", TemplateValue::text(R"({"k":"it's"})"),
         R"(JSON.parse('{"k":"it\'s"}'))"},
        {"__RAW_v__", TemplateValue::text("a'b"), "a'b"},
        {"[__RAW_v__, __TEMPLATE_v__]", TemplateValue::json(2), "[2, JSON.parse('2')]"},
    };
    for (const auto& c : cases) {
        auto rendered = ScriptTemplate(c.text, {"v"}).render({c.value});
        ASSERT_TRUE(rendered.ok()) << c.text;
        EXPECT_EQ(*rendered, c.rendered) << c.text;
    }
}

TEST(Template, InsertedTextIsNeverFilledAgain) {
    // Whatever the order of the values, a placeholder inside a value stays.
    const std::string text = "__RAW_inner__";
    // Filling inner first would leave a typed placeholder that a later pass for os could fill; the
    // expected output shows it stays.
    auto forward =
        ScriptTemplate(text, {"inner", "os"})
            .render({TemplateValue::text("f(__TEMPLATE_os__)"), TemplateValue::json("linux")});
    ASSERT_TRUE(forward.ok());
    EXPECT_EQ(*forward, "f(__TEMPLATE_os__)");

    // The same values in reverse order, so the result does not depend on the order of names.
    auto backward =
        ScriptTemplate(text, {"os", "inner"})
            .render({TemplateValue::json("linux"), TemplateValue::text("f(__TEMPLATE_os__)")});
    ASSERT_TRUE(backward.ok());
    EXPECT_EQ(*backward, "f(__TEMPLATE_os__)");
}

TEST(Template, ATextHoldingItsOwnPlaceholderIsInsertedOnce) {
    // The copy of __RAW_p__ inside the value is not replaced in turn.
    auto rendered =
        ScriptTemplate("[__RAW_p__]", {"p"}).render({TemplateValue::text("__RAW_p__!")});
    ASSERT_TRUE(rendered.ok());
    EXPECT_EQ(*rendered, "[__RAW_p__!]");
}

TEST(Template, AValueForAnAbsentPlaceholderChangesNothing) {
    const std::string text = "const a = 1; // __TEMPLATE_other__ is not this one";
    auto rendered =
        ScriptTemplate(text, {"absent", "missing", "othe"})
            .render({TemplateValue::json("x"), TemplateValue::text("y"), TemplateValue::json("z")});
    ASSERT_TRUE(rendered.ok());
    EXPECT_EQ(*rendered, text);
    // Only the exact name is a placeholder: no prefix or suffix matches.
    auto exact =
        ScriptTemplate("__TEMPLATE_ab__ __TEMPLATE_a__", {"a"}).render({TemplateValue::json(2)});
    ASSERT_TRUE(exact.ok());
    EXPECT_EQ(*exact, "__TEMPLATE_ab__ JSON.parse('2')");
}

TEST(Template, AValueThatIsNotValidUtf8FailsWithItsPlaceholderNamed) {
    for (std::string placeholder : {"__TEMPLATE_label__", "__RAW_label__"}) {
        // The value ends in byte 0xff, never valid in UTF-8; both forms must fail and name the
        // placeholder.
        auto rendered = ScriptTemplate("x(" + placeholder + ")", {"label"})
                            .render({TemplateValue::json(std::string("ab\xff"))});
        ASSERT_FALSE(rendered.ok()) << placeholder;
        EXPECT_NE(rendered.error().message.find(placeholder), std::string::npos)
            << rendered.error().message;
    }
}

TEST(Template, FillsEveryOccurrenceAndNeverSearchesTheValues) {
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
        {"__TEMPLATE_a__ __RAW_b__",
         {"\"__RAW_b__\"", "__TEMPLATE_a__"},
         R"(JSON.parse('"__RAW_b__"') __TEMPLATE_a__)"},
        {"'__RAW_a__'", {"</script>\\'\u2028", ""}, "'</script>\\'\u2028'"},
        {"", {"1", "2"}, ""},
    };
    for (const auto& [text, values, rendered] : cases) {
        // fill takes text views for a and b in that order; a typed placeholder still gets its text
        // inside JSON.parse, and calling it twice on a const template shows filling does not use
        // it up.
        const ScriptTemplate prepared(text, {"a", "b"});
        EXPECT_EQ(prepared.fill({values[0], values[1]}), rendered) << text;
        // Filling leaves the prepared template as it was.
        EXPECT_EQ(prepared.fill({values[0], values[1]}), rendered) << text;
    }
}

TEST(Template, OneLineJoinsTheLinesWithoutTheirIndentation) {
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
    // Leading spaces go, empty lines vanish, lines join with one space, a final newline adds
    // nothing, and spaces inside a line stay.
    for (const auto& [text, joined] : cases)
        EXPECT_EQ(one_line(text), joined) << text;
}

TEST(Template, Z85KeysPassUnchanged) {
    // Every character of the Z85 alphabet survives both escapes untouched,
    // so the key appears in the script exactly as it is.
    const std::vector<std::uint8_t> all_bytes = [] {
        std::vector<std::uint8_t> bytes;
        for (int i = 0; i < 256; ++i)
            bytes.push_back(static_cast<std::uint8_t>(i * 97 + 13));
        return bytes;
    }();
    std::string alphabet =
        "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";
    // Neither the alphabet nor an encoding of all bytes contains a quote, backslash or control
    // character, so neither escape touches them.
    std::vector<std::string> keys = {alphabet, *z85_encode(all_bytes)};
    for (const auto& key : keys) {
        EXPECT_EQ(render_value(key), "x = JSON.parse('\"" + key + "\"');");
        EXPECT_EQ(evaluate_json_parse_expression(json_parse_expression(*template_json(key))), key);
    }
}
