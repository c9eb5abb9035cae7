#include "shell/core/allocator_tuning.h"

#include "shell/core/glib_ptr.h"

#include <glib.h>
#include <malloc.h>

namespace veyra {
namespace {

// The largest mapping threshold the allocator accepts on 64-bit systems:
// the buffer of a body up to 16 MiB comes from the heap (it doubles while it
// fills). Larger bodies are mapped and unmapped as before.
constexpr int mapping_threshold = 32 * 1024 * 1024;
// A body's buffer reaches twice its size while it grows; the heap keeps that
// much once freed.
constexpr int trim_threshold = 2 * mapping_threshold;
// How long after the last large body the freed heap is given back.
constexpr guint idle_seconds_before_trim = 2;

GSource* pending_trim = nullptr; // main thread only

gboolean trim_heap(gpointer) noexcept {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
    pending_trim = nullptr;
    return G_SOURCE_REMOVE;
}

} // namespace

void tune_allocator_for_request_bodies() {
#if defined(__GLIBC__)
    // Failures leave the defaults, which are correct, only slower.
    mallopt(M_MMAP_THRESHOLD, mapping_threshold);
    mallopt(M_TRIM_THRESHOLD, trim_threshold);
#endif
}

void return_freed_memory_when_idle() {
    if (pending_trim)
        g_source_destroy(pending_trim); // the wait starts again from now
    GSourcePtr source(g_timeout_source_new_seconds(idle_seconds_before_trim));
    g_source_set_callback(source.get(), trim_heap, nullptr, nullptr);
    g_source_attach(source.get(), g_main_context_get_thread_default());
    pending_trim = source.get(); // the context keeps it until it has run
}

} // namespace veyra
