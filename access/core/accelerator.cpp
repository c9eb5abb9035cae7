/*
 * Turns an accelerator text such as "Ctrl+Shift+K" into an Accelerator. split_parts cuts the text
 * at "+" and keeps a trailing plus key, trim strips spaces from each part, and lowercase folds the
 * part so every name compares without regard to case. Each part is tried first as a modifier,
 * whose flag is ORed in, and then as a key through key_named, which maps letters, digits, physical
 * key codes, function keys and the key_names table to the toolkit's key name. parse_accelerator
 * requires modifiers before exactly one key and reports each failure as an Error quoting the whole
 * text.
 */
#include "access/core/accelerator.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <utility>
#include <vector>

namespace veyra {
namespace {

// Each byte goes to tolower as unsigned char, because a negative char value is undefined for
// tolower; the copy is returned and the caller's text is left unchanged.
std::string lowercase(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// Several spellings map to one flag, so "Ctrl+Control+K" simply sets control twice; every name is
// lowercase because parts are folded before lookup.
constexpr std::pair<std::string_view, AcceleratorModifier> modifier_names[] = {
    {"shift", AcceleratorModifier::shift},
    {"ctrl", AcceleratorModifier::control},
    {"control", AcceleratorModifier::control},
    // The "command or control" spellings mean Control on this desktop.
    {"cmdorctrl", AcceleratorModifier::control},
    {"cmdorcontrol", AcceleratorModifier::control},
    {"commandorcontrol", AcceleratorModifier::control},
    {"commandorctrl", AcceleratorModifier::control},
    {"alt", AcceleratorModifier::alt},
    {"option", AcceleratorModifier::alt},
    {"super", AcceleratorModifier::super},
    {"cmd", AcceleratorModifier::super},
    {"command", AcceleratorModifier::super},
    {"meta", AcceleratorModifier::super},
};

// Key names other than letters, digits and function keys, with the
// toolkit's name of each.
constexpr std::pair<std::string_view, std::string_view> key_names[] = {
    {"enter", "Return"},
    {"return", "Return"},
    {"space", "space"},
    {"insert", "Insert"},
    {"tab", "Tab"},
    {"escape", "Escape"},
    {"esc", "Escape"},
    {"backspace", "BackSpace"},
    {"delete", "Delete"},
    {"del", "Delete"},
    {"home", "Home"},
    {"pause", "Pause"},
    {"end", "End"},
    {"pageup", "Page_Up"},
    {"pagedown", "Page_Down"},
    {"up", "Up"},
    {"arrowup", "Up"},
    {"down", "Down"},
    {"arrowdown", "Down"},
    {"left", "Left"},
    {"arrowleft", "Left"},
    {"right", "Right"},
    {"arrowright", "Right"},
    {"printscreen", "Print"},
    {"plus", "plus"},
    {"+", "plus"},
    {"minus", "minus"},
    {"-", "minus"},
    {"equal", "equal"},
    {"=", "equal"},
    {"comma", "comma"},
    {",", "comma"},
    {"period", "period"},
    {".", "period"},
    {"slash", "slash"},
    {"/", "slash"},
    {"backslash", "backslash"},
    {"\\", "backslash"},
    {"semicolon", "semicolon"},
    {";", "semicolon"},
    {"quote", "apostrophe"},
    {"'", "apostrophe"},
    {"bracketleft", "bracketleft"},
    {"[", "bracketleft"},
    {"bracketright", "bracketright"},
    {"]", "bracketright"},
    {"backquote", "grave"},
    {"`", "grave"},
    {"capslock", "Caps_Lock"},
    {"numlock", "Num_Lock"},
};

// Linear search that expects already lowercased input, since the table holds only lowercase names.
std::optional<AcceleratorModifier> modifier_named(const std::string& lower) {
    for (const auto& [name, modifier] : modifier_names)
        if (name == lower)
            return modifier;
    return std::nullopt;
}

// Empty text does not count as digits, so a lone "f" fails the function-key test in key_named and
// falls through to the table.
bool is_digits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// Returns the toolkit's name for a lowercased part, or nullopt. A single letter or digit is its
// own name, so "K" becomes "k".
std::optional<std::string> key_named(const std::string& lower) {
    if (lower.size() == 1 && (std::islower(static_cast<unsigned char>(lower[0])) ||
                              std::isdigit(static_cast<unsigned char>(lower[0]))))
        return lower;
    // Key codes of the physical layout: "KeyA", "Digit1", "Numpad1".
    if (lower.size() == 4 && lower.starts_with("key") &&
        std::islower(static_cast<unsigned char>(lower[3])))
        return lower.substr(3);
    // "Digit1" arrives as "digit1" and yields "1".
    if (lower.size() == 6 && lower.starts_with("digit") &&
        std::isdigit(static_cast<unsigned char>(lower[5])))
        return lower.substr(5);
    // "Numpad7" arrives as "numpad7" and yields "KP_7".
    if (lower.size() == 7 && lower.starts_with("numpad") &&
        std::isdigit(static_cast<unsigned char>(lower[6])))
        return "KP_" + lower.substr(6);
    // Function keys: "f5" gives "F5" and "f05" also gives "F5". stoi cannot throw here because the
    // one or two characters after 'f' are all digits. "f0" and "f25" return nullopt at once and
    // never reach the table.
    if (lower.size() >= 2 && lower.size() <= 3 && lower[0] == 'f' && is_digits(lower.substr(1))) {
        int number = std::stoi(lower.substr(1));
        if (number >= 1 && number <= 24)
            return "F" + std::to_string(number);
        return std::nullopt;
    }
    // Punctuation and named keys are checked last, so both "," and "comma" give "comma".
    for (const auto& [name, key] : key_names)
        if (name == lower)
            return std::string(key);
    return std::nullopt;
}

// The "+"-separated parts. A "+" that ends the text after a separator, or is
// the whole text, is the plus key itself ("Ctrl++").
std::vector<std::string_view> split_parts(std::string_view text) {
    // A bare "+" is the plus key itself and is returned whole.
    if (text == "+")
        return {text};
    // For "Ctrl++" the suffix is cut, leaving "Ctrl", and "+" is appended after splitting, giving
    // ["Ctrl", "+"]. "Ctrl+" gives ["Ctrl", ""] and "++" gives ["", "+"]; the caller rejects both
    // for their empty part.
    bool plus_key = text.ends_with("++");
    if (plus_key)
        text.remove_suffix(2);
    std::vector<std::string_view> parts;
    // Each '+' closes a part, so a leading or doubled separator produces an empty view. The last
    // part runs to the end of the text.
    for (std::size_t start = 0;;) {
        std::size_t end = text.find('+', start);
        // With end at npos the length is npos, so substr takes the rest of the text.
        parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    if (plus_key)
        parts.push_back("+");
    return parts;
}

// Only spaces are stripped, not tabs. " Ctrl + K " parses, but a tab stays in the part and makes
// it an unknown name.
std::string_view trim(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

} // namespace

// Walks the parts in order, and have_key makes both a modifier after the key and a second key
// errors. "CmdOrCtrl+Shift+K" gives control|shift with key "k"; "K+Shift" fails because shift
// follows the key.
Result<Accelerator> parse_accelerator(std::string_view text) {
    // The lambda captures the view, not the characters, and each message is built while text is
    // still alive.
    auto fail = [text](const std::string& reason) {
        return Error{"invalid accelerator \"" + std::string(text) + "\": " + reason};
    };
    Accelerator accelerator;
    bool have_key = false;
    for (std::string_view raw : split_parts(text)) {
        std::string_view part = trim(raw);
        if (part.empty())
            return fail("it has an empty part");
        std::string lower = lowercase(part);
        // Modifier names are tried before key names. A repeated modifier is accepted and simply
        // ORed in again.
        if (auto modifier = modifier_named(lower)) {
            if (have_key)
                return fail("the modifier \"" + std::string(part) + "\" follows the key");
            accelerator.modifiers = accelerator.modifiers | *modifier;
            continue;
        }
        auto key = key_named(lower);
        if (!key)
            return fail("unknown key \"" + std::string(part) + "\"");
        // An unknown name is reported before a duplicate key, so "A+Foo" reports "Foo" as unknown.
        if (have_key)
            return fail("it has more than one key");
        accelerator.key = std::move(*key);
        have_key = true;
    }
    // Text made only of modifiers, such as "Ctrl+Shift", ends here.
    if (!have_key)
        return fail("it has no key");
    return accelerator;
}

} // namespace veyra
