/*
 * Checks how LoopControl turns answered exit requests into an exit code. An unvetoed request sets
 * the code, and a missing code counts as zero. A veto leaves no code, and should_exit is true
 * exactly when a code is set.
 */
#include "shell/core/loop_control.h"

#include <gtest/gtest.h>

using veyra::LoopControl;

TEST(LoopControl, ExitDecisions) {
    struct Case {
        std::optional<std::int32_t> code;
        bool vetoed;
        std::optional<std::int32_t> expected;
    };
    for (auto [code, vetoed, expected] :
         {Case{std::nullopt, false, 0}, Case{7, false, 7}, Case{-3, false, -3},
          Case{std::nullopt, true, std::nullopt}, Case{7, true, std::nullopt}}) {
        LoopControl control;
        control.exit_request_answered(code, vetoed);
        EXPECT_EQ(control.exit_code(), expected);
        EXPECT_EQ(control.should_exit(), expected.has_value());
    }
}

// Once a code is set, a later unvetoed request does not replace it.
TEST(LoopControl, TheFirstUnvetoedRequestWins) {
    LoopControl control;
    control.exit_request_answered(5, false);
    control.exit_request_answered(0, false);
    EXPECT_EQ(control.exit_code(), 5);
}
