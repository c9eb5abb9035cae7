#pragma once

namespace veyra {

// Makes the C allocator keep large freed blocks for reuse. A request body of
// a few MiB is read into blocks and then joined; with the allocator's
// defaults each of those buffers came fresh from the kernel and went back
// after the call, so every page of every body was faulted in (and zeroed)
// anew, which cost more than reading the body. Buffers below the mapping
// threshold now come from the heap, and up to the trim threshold of freed
// heap stays with the process. Memory that was never used is not affected.
void tune_allocator_for_request_bodies();

} // namespace veyra
