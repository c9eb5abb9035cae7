#include "bridge/core/invoke_key.h"
#include "bridge/core/z85.h"

#include <cstring>
#include <gtest/gtest.h>
#include <set>

using namespace veyra;

TEST(Z85, EncodesTheReferenceVector) {
    // The test vector of the Z85 definition.
    const std::vector<std::uint8_t> bytes = {0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B};
    EXPECT_EQ(z85_encode(bytes), "HelloWorld");
    EXPECT_EQ(z85_decode("HelloWorld"), bytes);
}

TEST(Z85, RejectsLengthsThatAreNotWholeGroups) {
    const std::vector<std::uint8_t> bytes = {1, 2, 3};
    EXPECT_FALSE(z85_encode(bytes));
    EXPECT_FALSE(z85_decode("abcd"));
    EXPECT_FALSE(z85_decode("abc\"d")); // not in the alphabet
    EXPECT_FALSE(z85_decode("%nSc1"));  // above 2^32 - 1
}

TEST(Z85, RoundTripsExtremes) {
    const std::vector<std::uint8_t> zeros(16, 0x00), ones(16, 0xFF);
    EXPECT_EQ(z85_encode(zeros), "00000000000000000000");
    EXPECT_EQ(z85_encode(ones), "%nSc0%nSc0%nSc0%nSc0");
    EXPECT_EQ(z85_decode(*z85_encode(ones)), ones);
}

TEST(InvokeKey, IsTwentySafeCharactersAndDiffersEachTime) {
    std::set<std::string> keys;
    for (int i = 0; i < 32; ++i) {
        auto result = generate_invoke_key();
        ASSERT_TRUE(result.ok()) << result.error;
        EXPECT_EQ(result.key.size(), 20u);
        EXPECT_EQ(result.key.find_first_of("\"'\\"), std::string::npos);
        keys.insert(result.key);
    }
    EXPECT_EQ(keys.size(), 32u);
}

TEST(InvokeKey, EncodesWhatTheSourceGives) {
    auto result = generate_invoke_key([](std::span<std::uint8_t> buffer) {
        std::memset(buffer.data(), 0xFF, buffer.size());
        return 0;
    });
    EXPECT_EQ(result.key, "%nSc0%nSc0%nSc0%nSc0");
}

TEST(InvokeKey, ReportsASourceFailure) {
    auto result = generate_invoke_key([](std::span<std::uint8_t>) { return EIO; });
    EXPECT_FALSE(result.ok());
    EXPECT_NE(result.error.find("os error 5"), std::string::npos);
}

TEST(InvokeKey, EqualOnlyWhenEveryByteAndTheLengthAgree) {
    const std::string key = "0123456789abcdefghij";
    struct Case {
        std::string presented;
        bool equal;
    };
    for (const auto& [presented, equal] : {
             Case{key, true}, Case{"", false}, Case{key.substr(0, 19), false}, // a prefix
             Case{key + "k", false},                                           // a longer text
             Case{key.substr(0, 19) + "J", false},                   // the last byte differs
             Case{"1" + key.substr(1), false},                       // the first byte differs
             Case{key.substr(0, 10) + '\0' + key.substr(11), false}, // a NUL in place
         })
        EXPECT_EQ(invoke_keys_equal(presented, key), equal) << presented;
    EXPECT_TRUE(invoke_keys_equal("", ""));
}
