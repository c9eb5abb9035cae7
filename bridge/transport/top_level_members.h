#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace veyra {

// A member of an object as the JSON library keeps it when a name repeats:
// the value where the name last occurs.
struct MemberValue {
    std::size_t count = 0; // how often the name occurs
    std::string_view text; // the raw text of the last value, without white space around it
};

// What one pass over a JSON text finds among the members of its top-level
// object, without building a document. Names are compared as the parser
// keeps them, unescaped: "a" and "\u0061" are the same member. Values are
// skipped, not checked: what is found is exact for a text that parses.
struct TopLevelMembers {
    // The text is an object whose members were all read. This holds for
    // some texts that do not parse.
    bool complete = false;
    // The text begins with an object (after a byte order mark and white
    // space), whatever follows.
    bool object = false;
    // The first name that repeats an earlier one; the empty name is never
    // reported.
    std::optional<std::string> first_duplicate;
    // One for each name asked for, in the order asked.
    std::vector<MemberValue> values;
};

// Scans `text` in time linear in its length, with memory for the names'
// positions only (four bytes and a little more a member), however many
// members the object has.
TopLevelMembers scan_top_level_members(std::string_view text,
                                       std::span<const std::string_view> names);

// The content of a string value that has no escapes, read in place;
// nothing for any other value.
std::optional<std::string_view> plain_string_content(std::string_view value);

// A string value unescaped as the JSON library keeps it; nothing for a value
// that is not a valid string.
std::optional<std::string> unescaped_string(std::string_view value);

// Whether each member of the object `text`, where its name last occurs, has
// a string value: whether the JSON library, which keeps the last of repeated
// names, would build a map of strings from it. For a text that parses.
bool last_values_are_strings(std::string_view text);

} // namespace veyra
