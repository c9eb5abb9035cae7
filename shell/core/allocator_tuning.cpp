#include "shell/core/allocator_tuning.h"

#include <malloc.h>

namespace veyra {
namespace {

// The largest mapping threshold the allocator accepts on 64-bit systems:
// blocks of a body up to 16 MiB, and the joined body itself, come from the
// heap. Larger bodies are mapped and unmapped as before.
constexpr int mapping_threshold = 32 * 1024 * 1024;
// A 16 MiB body peaks at 32 MiB (its read blocks and the joined copy); the
// heap keeps that much once freed, and gives back what lies beyond.
constexpr int trim_threshold = 64 * 1024 * 1024;

} // namespace

void tune_allocator_for_request_bodies() {
#if defined(__GLIBC__)
    // Failures leave the defaults, which are correct, only slower.
    mallopt(M_MMAP_THRESHOLD, mapping_threshold);
    mallopt(M_TRIM_THRESHOLD, trim_threshold);
#endif
}

} // namespace veyra
