#pragma once

#include "shell/core/result.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace veyra {

// Modifier keys of an accelerator, as flags.
enum class AcceleratorModifier : std::uint8_t {
    none = 0,
    shift = 1 << 0,
    control = 1 << 1,
    alt = 1 << 2,
    super = 1 << 3,
};

constexpr AcceleratorModifier operator|(AcceleratorModifier a, AcceleratorModifier b) {
    return static_cast<AcceleratorModifier>(static_cast<std::uint8_t>(a) |
                                            static_cast<std::uint8_t>(b));
}
constexpr bool has_modifier(AcceleratorModifier set, AcceleratorModifier flag) {
    return (static_cast<std::uint8_t>(set) & static_cast<std::uint8_t>(flag)) != 0;
}

// A key with its modifiers. The key is the toolkit's key name ("q", "F5",
// "Return", "comma"), so the glue looks it up without translating.
struct Accelerator {
    AcceleratorModifier modifiers = AcceleratorModifier::none;
    std::string key;

    bool operator==(const Accelerator&) const = default;
};

// Reads an accelerator text: modifiers and one key joined with "+", such as
// "CmdOrCtrl+Shift+K" or "Alt+F4". Names are matched without regard to case;
// "CmdOrCtrl" and its spellings mean Control here, "Cmd", "Meta" and "Super"
// the logo key. A text with no key, two keys, an unknown name or a modifier
// after the key is an error whose text names the accelerator.
Result<Accelerator> parse_accelerator(std::string_view text);

} // namespace veyra
