/*
 * Checks parse_accelerator against two tables. The first holds accepted texts with the modifier
 * set and key name each must produce; the second holds rejected texts with the exact error message
 * each must give.
 */
#include "access/core/accelerator.h"

#include <gtest/gtest.h>

namespace {

using veyra::Accelerator;
using veyra::AcceleratorModifier;
using veyra::parse_accelerator;

// Short aliases let each expected Accelerator read as modifiers | key; none is the empty modifier
// set.
constexpr auto none = AcceleratorModifier::none;
constexpr auto shift = AcceleratorModifier::shift;
constexpr auto control = AcceleratorModifier::control;
constexpr auto alt = AcceleratorModifier::alt;
constexpr auto super = AcceleratorModifier::super;

TEST(Accelerator, ReadsModifiersAndOneKey) {
    struct Case {
        const char* text;
        Accelerator expected;
    };
    // The cases show how the parser reads texts. CmdOrCtrl and commandorcontrol fold to control,
    // and Cmd and Meta to super. Key names ignore case and map to toolkit key names, with letters
    // lowercased. Plus and a bare + both give plus, spaces around + are ignored, and a repeated
    // modifier counts once.
    const Case cases[] = {
        {"CmdOrCtrl+Shift+K", {control | shift, "k"}},
        {"commandorcontrol+q", {control, "q"}},
        {"Ctrl+Alt+Delete", {control | alt, "Delete"}},
        {"Super+F12", {super, "F12"}},
        {"Cmd+Option+Esc", {super | alt, "Escape"}},
        {"F5", {none, "F5"}},
        {"Shift+KeyA", {shift, "a"}},
        {"Control+Digit7", {control, "7"}},
        {"Alt+Numpad3", {alt, "KP_3"}},
        {"Ctrl+Plus", {control, "plus"}},
        {"Ctrl++", {control, "plus"}},
        {"+", {none, "plus"}},
        {"Ctrl+,", {control, "comma"}},
        {"Ctrl+-", {control, "minus"}},
        {"Shift+Enter", {shift, "Return"}},
        {"Ctrl + PageDown", {control, "Page_Down"}},
        {"ctrl+ctrl+arrowup", {control, "Up"}},
        {"Meta+Space", {super, "space"}},
    };
    // ASSERT stops the loop at the first text that fails to parse, before the failed result is
    // dereferenced.
    for (const auto& test : cases) {
        auto parsed = parse_accelerator(test.text);
        ASSERT_TRUE(parsed) << test.text << ": " << parsed.error().message;
        EXPECT_EQ(*parsed, test.expected) << test.text;
    }
}

TEST(Accelerator, TextsThatAreNoAcceleratorAreErrorsNamingTheText) {
    struct Case {
        const char* text;
        const char* message;
    };
    // Each message quotes the whole text and then one reason. Ctrl++ reads as Ctrl with the plus
    // key, but Ctrl++A has an empty part between the two + signs. F0 and F25 lie outside the
    // function keys the parser knows, and a modifier after the key is refused.
    const Case cases[] = {
        {"", "invalid accelerator \"\": it has an empty part"},
        {"Ctrl+Shift", "invalid accelerator \"Ctrl+Shift\": it has no key"},
        {"Ctrl+", "invalid accelerator \"Ctrl+\": it has an empty part"},
        {"Ctrl+A+B", "invalid accelerator \"Ctrl+A+B\": it has more than one key"},
        {"A+Ctrl", "invalid accelerator \"A+Ctrl\": the modifier \"Ctrl\" follows the key"},
        {"Hyper+A", "invalid accelerator \"Hyper+A\": unknown key \"Hyper\""},
        {"Ctrl+F25", "invalid accelerator \"Ctrl+F25\": unknown key \"F25\""},
        {"Ctrl+F0", "invalid accelerator \"Ctrl+F0\": unknown key \"F0\""},
        {"Ctrl+é", "invalid accelerator \"Ctrl+é\": unknown key \"é\""},
        {"Ctrl++A", "invalid accelerator \"Ctrl++A\": it has an empty part"},
    };
    for (const auto& test : cases) {
        auto parsed = parse_accelerator(test.text);
        ASSERT_FALSE(parsed) << test.text;
        EXPECT_EQ(parsed.error().message, test.message);
    }
}

} // namespace
