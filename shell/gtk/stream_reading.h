#pragma once

#include "shell/core/byte_buffer.h"
#include "shell/gtk/gobject_ptr.h"

#include <cstdint>
#include <functional>
#include <gio/gio.h>
#include <string>
#include <variant>

namespace veyra {

// What reading found more bytes in than it was allowed to read.
struct StreamTooLarge {};

// The whole content of a stream, the text of the error that ended reading, or
// the note that the stream holds more than the limit.
using StreamContents = std::variant<ByteBuffer, std::string, StreamTooLarge>;
using StreamContentsDone = std::function<void(StreamContents)>;

// Reads `stream` to its end into one buffer that doubles (from 64 KiB) as it
// fills, so the content is never copied again, then calls `done` once with
// what it read; reading stops once more than `max_bytes` have been read. A pollable stream is read
// without waiting for as long as it has data ready; a body the web engine already holds in memory
// is read that way to its end, and `done` then runs before this returns. Whatever is not ready is
// waited for on the thread-default main context (a pollable stream's source, or asynchronous reads
// of a stream that cannot be polled), and `done` runs there later. Nothing ever blocks the calling
// thread.
void read_whole_stream(GObjectPtr<GInputStream> stream, std::size_t max_bytes,
                       StreamContentsDone done);

} // namespace veyra
