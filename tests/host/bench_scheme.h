#pragma once

namespace veyra {
class Application;
}

namespace quendal_test {

// The name of the benchmark's floor scheme.
inline constexpr const char* bench_scheme_name = "bench";

// Registers the scheme "bench" on every web view's context: a POST is answered
// at once with its own body (status 200, "application/octet-stream"), an
// OPTIONS with an empty body. It is the floor the request transport is
// measured against, so it reads the body exactly as the transport does and
// does nothing else. Must run before the first web view is built.
void add_bench_scheme(veyra::Application& application);

} // namespace quendal_test
