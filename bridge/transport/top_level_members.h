#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace veyra {

// What one pass over a JSON text finds among the members of its top-level
// object, without building a document. Names are compared as the parser
// keeps them, unescaped: "a" and "\u0061" are the same member.
struct TopLevelMembers {
    // The text is an object whose members were all read. Values are skipped,
    // not checked, so this holds for some texts that do not parse.
    bool complete = false;
    // The text begins with an object (after a byte order mark and white
    // space), whatever follows.
    bool object = false;
    // The first name that repeats an earlier one; the empty name is never
    // reported.
    std::optional<std::string> first_duplicate;
    // The text of a member's value when it is a string without escapes and
    // the name occurs once (only with `complete`).
    std::optional<std::string_view> sought_text;
};

// Scans `text` in time linear in its length, looking for the member named
// `sought` (unescaped), whose plain string value it reports.
TopLevelMembers scan_top_level_members(std::string_view text, std::string_view sought);

} // namespace veyra
