#include "shell/core/requested_state.h"

#include <gtest/gtest.h>

namespace veyra {
namespace {

TEST(RequestedState, RepeatsARequestMadeBeforeThePreviousChangeWasDrawn) {
    RequestedState maximized;
    maximized.requested(true);
    maximized.reported(true);
    // Asked for while the maximized frame was not drawn yet: the compositor
    // may have dropped it.
    maximized.requested(false);
    EXPECT_EQ(maximized.frame_drawn(true), false);
    // Made once only; the next report ends it.
    EXPECT_EQ(maximized.frame_drawn(true), std::nullopt);
    maximized.reported(false);
    EXPECT_EQ(maximized.frame_drawn(false), std::nullopt);
    EXPECT_FALSE(maximized.expected(false));
}

TEST(RequestedState, MetRequestsAndChangesMadeByTheUserAreLeftAlone) {
    RequestedState maximized;
    maximized.requested(true);
    maximized.reported(true);
    EXPECT_EQ(maximized.frame_drawn(true), std::nullopt);
    // The user unmaximizes from the title bar: the program asks for nothing.
    maximized.reported(false);
    EXPECT_EQ(maximized.frame_drawn(false), std::nullopt);
    // A frame without a report before it repeats nothing.
    maximized.requested(true);
    EXPECT_EQ(maximized.frame_drawn(false), std::nullopt);
}

TEST(RequestedState, ExpectedStateIsTheOpenRequestElseTheCurrentOne) {
    RequestedState fullscreen;
    EXPECT_TRUE(fullscreen.expected(true));
    fullscreen.requested(true);
    EXPECT_TRUE(fullscreen.expected(false));
    fullscreen.requested(false);
    EXPECT_FALSE(fullscreen.expected(true));
}

TEST(RequestedState, ARequestTheWindowSystemRefusesIsRepeatedOnce) {
    RequestedState maximized;
    maximized.requested(true);
    maximized.reported(false); // some other change came first
    EXPECT_EQ(maximized.frame_drawn(false), true);
    maximized.reported(false);
    EXPECT_EQ(maximized.frame_drawn(false), std::nullopt);
    EXPECT_TRUE(maximized.settling() == false);
}

} // namespace
} // namespace veyra
