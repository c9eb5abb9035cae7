#pragma once

namespace veyra {
class Application;
}

namespace quendal_test {

// The name of the benchmark's floor scheme.
inline constexpr const char* bench_scheme_name = "bench";

// Registers the scheme "bench" on every web view's context: the floors the
// request transport is measured against, the fastest bare scheme handlers
// the engine allows. A POST's body is read synchronously in 64 KiB blocks;
// "/size" answers the body's length as JSON at once, "/echo" answers with the
// body itself and "/bytes?size=N" with N bytes 0, 1, ... 255, 0, ... (all
// "application/octet-stream" except "/size"). Any other method gets an empty
// answer. Must run before the first web view is built.
void add_bench_scheme(veyra::Application& application);

} // namespace quendal_test
