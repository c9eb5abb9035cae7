#pragma once

#include "assets/core/window_origin.h"
#include "shell/core/asset_source.h"
#include "shell/core/scheme_answer.h"
#include "shell/core/scheme_names.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace veyra {

// The answer to one request on the local scheme.
using LocalAnswer = SchemeAnswer;

// Answers a request on the "veyra" scheme from the asset table. Every address
// that is not found as asked falls back to "/index.html"; only when no lookup
// hits (the stored stream does not decompress) is the answer a 500 with
// "asset not found: " and the request path. The headers are, in this order,
// `extra_headers`, "Access-Control-Allow-Origin" with `origin`, and
// "Content-Type". No content security policy is configured, so pages are
// served unchanged and without a "Content-Security-Policy" header.
LocalAnswer serve_local_asset(std::string_view request_uri, const WindowOrigin& origin,
                              const AssetSource& assets, const HeaderList& extra_headers);

} // namespace veyra
