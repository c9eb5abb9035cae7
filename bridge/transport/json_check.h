#pragma once

#include "shell/core/byte_buffer.h"

namespace veyra {

// What a fast look at a JSON body found. `valid`: the JSON library would
// parse it, so a request that is refused anyway needs no document at all.
// `undecided`: it is not valid, or it holds what the two parsers might judge
// differently (escaped surrogates); the JSON library then decides, and
// words the failure as it always has.
enum class JsonCheck { valid, undecided };

// Checks a body at several times the speed of building its document, and
// builds none the caller keeps. The buffer may grow by a few bytes of
// padding beyond its content, which the validator reads past the end.
JsonCheck check_json(ByteBuffer& body);

} // namespace veyra
