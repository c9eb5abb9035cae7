#include "bridge/transport/json_check.h"

#include <algorithm>
#include <cstring>
#include <simdjson.h>
#include <string_view>

namespace veyra {
namespace {

// An escaped UTF-16 surrogate ("\uD800" to "\uDFFF"). The JSON library
// refuses one that is not part of a pair, the validator may take it: such
// bodies are left to the JSON library.
bool has_escaped_surrogate(std::string_view text) {
    for (std::size_t at = text.find("\\u"); at != std::string_view::npos;
         at = text.find("\\u", at + 2)) {
        if (at + 3 < text.size() && (text[at + 2] == 'd' || text[at + 2] == 'D') &&
            std::strchr("89abcdefABCDEF", text[at + 3]) && text[at + 3] != '\0')
            return true;
    }
    return false;
}

} // namespace

JsonCheck check_json(ByteBuffer& body) {
    // The validator reads in blocks and needs readable bytes past the end;
    // they are not content, and usually fit in the room the buffer has.
    if (body.capacity() - body.size() < simdjson::SIMDJSON_PADDING)
        body.reserve(body.size() + simdjson::SIMDJSON_PADDING);
    std::fill_n(body.spare().data(), simdjson::SIMDJSON_PADDING, std::uint8_t{0});
    std::string_view text(reinterpret_cast<const char*>(body.data()), body.size());
    if (has_escaped_surrogate(text))
        return JsonCheck::undecided;
    simdjson::dom::parser parser;
    auto parsed = parser.parse(body.data(), body.size(), false);
    return parsed.error() == simdjson::SUCCESS ? JsonCheck::valid : JsonCheck::undecided;
}

} // namespace veyra
