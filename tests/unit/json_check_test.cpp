#include "bridge/transport/json_check.h"
#include "bridge/transport/json_text.h"

#include <gtest/gtest.h>

using namespace veyra;

namespace {

ByteBuffer bytes_of(std::string_view text) {
    return ByteBuffer(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

} // namespace

TEST(JsonCheck, ValidOnlyWhatTheJsonLibraryParses) {
    struct Case {
        std::string text;
        JsonCheck expected;
    };
    const Case cases[] = {
        {R"({"d":"xxx"})", JsonCheck::valid},
        {R"([{},{},{"a":[1,-2.5e3,true,false,null]}])", JsonCheck::valid},
        {" \t\r\n\"text\" \n", JsonCheck::valid},
        {R"({"é":"\u00e9\n\"\\\/"})", JsonCheck::valid},
        {"1e999", JsonCheck::undecided},                // too large a number
        {"18446744073709551616", JsonCheck::undecided}, // the library takes it as a double
        {R"("\ud83d\ude00")", JsonCheck::undecided},    // a pair: left to the library
        {R"("\udc00")", JsonCheck::undecided},          // a lone low surrogate
        {"\xEF\xBB\xBF{}", JsonCheck::undecided},       // a byte order mark
        {"{\"a\":1,}", JsonCheck::undecided},
        {"{} {}", JsonCheck::undecided},
        {std::string("{}\0", 3), JsonCheck::undecided},
        {"\"\x01\"", JsonCheck::undecided},     // a raw control character
        {"\"\xC3\x28\"", JsonCheck::undecided}, // not UTF-8
        {"nul", JsonCheck::undecided},
        {"01", JsonCheck::undecided},
        {"   ", JsonCheck::undecided},
        {std::string(2000, '[') + std::string(2000, ']'),
         JsonCheck::undecided}, // the validator's depth
    };
    for (const auto& [text, expected] : cases) {
        auto body = bytes_of(text);
        JsonCheck found = check_json(body);
        EXPECT_EQ(found, expected) << text;
        EXPECT_EQ(body.view().size(), text.size()) << text; // padding is not content
        // Whatever the check says, `valid` may never be wrong.
        if (found == JsonCheck::valid) {
            EXPECT_TRUE(parse_json(text).ok()) << text;
        }
    }
}
