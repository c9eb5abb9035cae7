#pragma once

#include "shell/core/result.h"
#include "shell/core/scheme_names.h"
#include "shell/core/window_definition.h"

#include <string>
#include <string_view>

namespace veyra {

// Parses an absolute URL and writes it in its normal form: scheme and host in
// lower case, and the root path "/" for a hierarchical URL without a path.
Result<std::string> normalize_absolute_url(std::string_view text);

// The URL a web view loads first: an external address as it is (normalized),
// an internal path under the local origin.
Result<std::string> resolve_start_address(const StartAddress& address);

} // namespace veyra
