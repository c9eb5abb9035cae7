/*
 * Tests the helpers that carry a toolkit mouse event into the page: the buttons value, the
 * coordinate scaled by zoom, and the script that dispatches a MouseEvent. The script checks search
 * for fragments of the generated text rather than comparing it whole.
 */
#include "shell/core/mouse_navigation.h"

#include <gtest/gtest.h>

using namespace veyra;

TEST(MouseNavigation, ButtonsSumHeldButtons) {
    EXPECT_EQ(page_buttons(false, false, false, 0), 0u);
    EXPECT_EQ(page_buttons(true, true, true, 3), 31u);
    EXPECT_EQ(page_buttons(false, false, false, 1), 8u);
    EXPECT_EQ(page_buttons(true, false, false, 2), 17u);
}

// A zoom of 2 halves 100 to 50 unless the third argument is set. A zoom of zero or below is not
// used, and the coordinate passes through unchanged.
TEST(MouseNavigation, PositionIsDividedByAUsableZoom) {
    EXPECT_DOUBLE_EQ(page_coordinate(100, 2, false), 50);
    EXPECT_DOUBLE_EQ(page_coordinate(100, 2, true), 100);
    EXPECT_DOUBLE_EQ(page_coordinate(100, 0, false), 100);
    EXPECT_DOUBLE_EQ(page_coordinate(100, -1, false), 100);
}

TEST(MouseNavigation, ScriptCarriesTheEventFields) {
    MouseNavigationEvent event;
    event.phase = MouseNavigationEvent::Phase::release;
    event.toolkit_button = 9;
    event.x = 12.5;
    event.y = 7;
    event.buttons = 16;
    event.shift = true;
    // Toolkit button 9 becomes page button 4 and 8 becomes 3. A release yields mouseup and a true
    // guard before proceed, and a press yields mousedown and a false one. No double underscore may
    // remain in the text.
    auto script = mouse_navigation_script(event);
    EXPECT_NE(script.find("new MouseEvent(\"mouseup\""), std::string::npos);
    EXPECT_NE(script.find("button: 4,"), std::string::npos);
    EXPECT_NE(script.find("buttons: 16,"), std::string::npos);
    EXPECT_NE(script.find("const x = 12.5;"), std::string::npos);
    EXPECT_NE(script.find("shiftKey: true"), std::string::npos);
    EXPECT_NE(script.find("if (true && proceed)"), std::string::npos);
    EXPECT_EQ(script.find("__"), std::string::npos);

    event.phase = MouseNavigationEvent::Phase::press;
    event.toolkit_button = 8;
    script = mouse_navigation_script(event);
    EXPECT_NE(script.find("\"mousedown\""), std::string::npos);
    EXPECT_NE(script.find("button: 3,"), std::string::npos);
    EXPECT_NE(script.find("if (false && proceed)"), std::string::npos);
}
