/*
 * Tests RecentResults, a memo keyed by text that holds two results and computes a missing one
 * through a callback.
 */
#include "shell/core/recent_results.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using namespace veyra;

namespace {

// A memo of text lengths that counts how often it had to compute one.
struct CountingMemo {
    // Holds two results, so a third distinct text pushes one out.
    RecentResults<std::size_t, 2> recent;
    int computed = 0;

    std::size_t length(const std::string& text) {
        return recent.get(text, [&] {
            ++computed;
            return text.size();
        });
    }
};

} // namespace

TEST(RecentResults, ComputesOnceForTextsItStillHolds) {
    CountingMemo memo;
    EXPECT_EQ(memo.length("abc"), 3u);
    EXPECT_EQ(memo.length("abc"), 3u);
    EXPECT_EQ(memo.length("hello"), 5u);
    EXPECT_EQ(memo.length("abc"), 3u);
    EXPECT_EQ(memo.computed, 2);
}

TEST(RecentResults, ForgetsTheOldestTextWhenFull) {
    CountingMemo memo;
    memo.length("a");
    memo.length("bb");
    memo.length("ccc"); // replaces "a"
    EXPECT_EQ(memo.computed, 3);
    // The hit on "bb" does not save it: the next miss still replaces "bb", so the entry to go is
    // the oldest by insertion, not the least recently used.
    EXPECT_EQ(memo.length("bb"), 2u);
    EXPECT_EQ(memo.computed, 3);
    EXPECT_EQ(memo.length("a"), 1u); // replaces "bb"
    EXPECT_EQ(memo.length("ccc"), 3u);
    EXPECT_EQ(memo.computed, 4);
}

// A throw from the callback leaves nothing stored, so the next get for "x" computes again and
// returns 7.
TEST(RecentResults, RemembersNothingWhenComputingThrows) {
    RecentResults<int, 2> recent;
    EXPECT_THROW(recent.get("x", []() -> int { throw std::runtime_error("no"); }),
                 std::runtime_error);
    EXPECT_EQ(recent.get("x", [] { return 7; }), 7);
}
