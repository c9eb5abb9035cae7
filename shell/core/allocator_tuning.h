#pragma once

#include <cstddef>

namespace veyra {

// Makes the C allocator keep large freed blocks for reuse. With the
// allocator's defaults the buffer of a request body of a few MiB came fresh
// from the kernel and went back after the call, so every page of every body
// was faulted in (and zeroed) anew, which cost more than reading the body.
// Buffers below the mapping threshold now come from the heap, and up to the
// trim threshold of freed heap stays with the process while large requests
// keep coming.
void tune_allocator_for_request_bodies();

// Bodies at least this large make the process give freed memory back later.
inline constexpr std::size_t large_body_bytes = 1024 * 1024;

// After a large body: gives the freed heap back to the system once no large
// body has been read for a while, so a burst of uploads stays fast and an idle
// program stays small. Main thread only (it arms a timer on the main context).
void return_freed_memory_when_idle();

} // namespace veyra
