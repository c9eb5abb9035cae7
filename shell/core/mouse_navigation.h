#pragma once

#include <string>

namespace veyra {

// Mouse buttons 8 and 9 (back and forward) are handled by the shell, which
// dispatches a synthetic mouse event in the page and then moves in history
// unless the page prevented the default.
struct MouseNavigationEvent {
    enum class Phase { press, release };
    Phase phase = Phase::press;
    unsigned toolkit_button = 8; // 8 or 9
    double x = 0;                // pointer position in the web view, already zoom-corrected
    double y = 0;
    unsigned buttons = 0; // sum of 1, 2, 4, 8, 16 for the held buttons
    unsigned click_count = 1;
    bool ctrl = false;
    bool meta = false;
    bool shift = false;
    bool alt = false;
};

// The "buttons" sum from the toolkit's held buttons and the shell's record
// of buttons 8 (bit 1) and 9 (bit 2).
unsigned page_buttons(bool primary, bool secondary, bool middle, unsigned held_back_forward_bits);

// The page position: the web-view position divided by the zoom level, which
// counts as 1 when it applies to text only or is not above 0.
double page_coordinate(double widget_coordinate, double zoom_level, bool zoom_text_only);

// The script that builds and dispatches the event.
std::string mouse_navigation_script(const MouseNavigationEvent& event);

} // namespace veyra
