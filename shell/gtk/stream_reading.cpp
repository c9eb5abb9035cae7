#include "shell/gtk/stream_reading.h"

#include "shell/core/glib_ptr.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

namespace veyra {
namespace {

// The room of the first read; the buffer doubles whenever it is full and
// more is coming.
constexpr std::size_t first_block_size = 64 * 1024;

constexpr const char* out_of_memory = "not enough memory for the request body";

struct StreamRead {
    GObjectPtr<GInputStream> stream;
    StreamContentsDone done;
    ByteBuffer buffer;
    std::size_t max_bytes = 0;
    // Where a read lands while the buffer is full: a body exactly as large as
    // the buffer then ends without the buffer doubling for nothing.
    std::array<std::uint8_t, 4096> probe;
    std::span<std::uint8_t> pending_room; // of an asynchronous read under way
    bool overflowed = false;

    // Where the next read lands. Throws std::bad_alloc.
    std::span<std::uint8_t> room() {
        if (buffer.capacity() == 0)
            buffer.reserve(std::min(first_block_size, limit()));
        if (buffer.spare().empty())
            return probe;
        return buffer.spare();
    }

    // Takes `count` bytes that the last read put into `room`: the buffer
    // doubles when they landed in the probe. Throws std::bad_alloc.
    void take(std::span<std::uint8_t> room, std::size_t count) {
        if (room.data() != probe.data()) {
            buffer.commit(count);
            return;
        }
        if (buffer.capacity() < limit())
            buffer.reserve(std::min(buffer.capacity() * 2, limit()));
        std::size_t fits = std::min(count, buffer.spare().size());
        std::memcpy(buffer.spare().data(), probe.data(), fits);
        buffer.commit(fits);
        overflowed = overflowed || fits < count;
    }

    bool too_large() const { return overflowed || buffer.size() > max_bytes; }

    // One byte more than the limit is room enough to tell that a stream holds
    // too much.
    std::size_t limit() const { return max_bytes < SIZE_MAX ? max_bytes + 1 : max_bytes; }
};

using StreamReadPtr = std::unique_ptr<StreamRead>;

void finish(StreamReadPtr read) {
    auto done = std::move(read->done);
    auto contents = std::move(read->buffer);
    read.reset(); // the stream is released (and closed) before `done` runs
    try {
        contents.shrink_to_fit();
    } catch (const std::bad_alloc&) {
        // The larger block holds the same bytes.
    }
    done(std::move(contents));
}

void fail(StreamReadPtr read, StreamContents failure) {
    auto done = std::move(read->done);
    read.reset();
    done(std::move(failure));
}

// Puts the room for the next read into `room`; false, once the read has
// failed for want of memory.
bool make_room(StreamReadPtr& read, std::span<std::uint8_t>& room) {
    try {
        room = read->room();
        return true;
    } catch (const std::bad_alloc&) {
        fail(std::move(read), std::string(out_of_memory));
        return false;
    }
}

// Takes the bytes of a read; false, having failed the read, once the stream
// holds more than it may or memory ran out.
bool take_read(StreamReadPtr& read, std::span<std::uint8_t> room, std::size_t count) {
    try {
        read->take(room, count);
    } catch (const std::bad_alloc&) {
        fail(std::move(read), std::string(out_of_memory));
        return false;
    }
    if (read->too_large()) {
        fail(std::move(read), StreamTooLarge{});
        return false;
    }
    return true;
}

void read_ready_part(StreamReadPtr read);

void free_waiting_read(gpointer data) noexcept {
    delete static_cast<StreamReadPtr*>(data);
}

gboolean on_stream_readable(GObject*, gpointer data) noexcept {
    // The source keeps the holder (freed with the source); the read moves on.
    read_ready_part(std::move(*static_cast<StreamReadPtr*>(data)));
    return G_SOURCE_REMOVE;
}

void wait_until_readable(StreamReadPtr read, GPollableInputStream* pollable) {
    GSourcePtr source(g_pollable_input_stream_create_source(pollable, nullptr));
    g_source_set_callback(source.get(), G_SOURCE_FUNC(on_stream_readable),
                          new StreamReadPtr(std::move(read)), free_waiting_read);
    g_source_attach(source.get(), g_main_context_get_thread_default());
}

void read_next_block_async(StreamReadPtr read);

void on_block_read(GObject* source, GAsyncResult* result, gpointer data) noexcept {
    StreamReadPtr read(static_cast<StreamRead*>(data));
    GErrorSlot error;
    gssize count = g_input_stream_read_finish(G_INPUT_STREAM(source), result, error.out());
    if (count < 0)
        fail(std::move(read), std::string(error.message()));
    else if (count == 0)
        finish(std::move(read));
    else if (take_read(read, read->pending_room, static_cast<std::size_t>(count)))
        read_next_block_async(std::move(read));
}

// For a stream that cannot be polled: each block is read asynchronously. The
// buffer does not move while a read is pending: only a finished read grows it.
void read_next_block_async(StreamReadPtr read) {
    std::span<std::uint8_t> room;
    if (!make_room(read, room))
        return;
    read->pending_room = room;
    GInputStream* stream = read->stream.get();
    g_input_stream_read_async(stream, room.data(), room.size(), G_PRIORITY_DEFAULT, nullptr,
                              on_block_read, read.release());
}

// Reads without waiting while the stream has data ready; waits for the rest.
void read_ready_part(StreamReadPtr read) {
    GInputStream* stream = read->stream.get();
    auto* pollable = G_IS_POLLABLE_INPUT_STREAM(stream) ? G_POLLABLE_INPUT_STREAM(stream) : nullptr;
    if (!pollable || !g_pollable_input_stream_can_poll(pollable)) {
        read_next_block_async(std::move(read));
        return;
    }
    for (;;) {
        std::span<std::uint8_t> room;
        if (!make_room(read, room))
            return;
        GErrorSlot error;
        gssize count = g_pollable_input_stream_read_nonblocking(pollable, room.data(), room.size(),
                                                                nullptr, error.out());
        if (count > 0) {
            if (!take_read(read, room, static_cast<std::size_t>(count)))
                return;
        } else if (count == 0) {
            finish(std::move(read));
            return;
        } else if (error.matches(G_IO_ERROR, G_IO_ERROR_WOULD_BLOCK)) {
            wait_until_readable(std::move(read), pollable);
            return;
        } else {
            fail(std::move(read), std::string(error.message()));
            return;
        }
    }
}

} // namespace

void read_whole_stream(GObjectPtr<GInputStream> stream, std::size_t max_bytes,
                       StreamContentsDone done) {
    // Default-initialized: the probe is scratch space and needs no clearing.
    auto read = std::make_unique_for_overwrite<StreamRead>();
    read->stream = std::move(stream);
    read->max_bytes = max_bytes;
    read->done = std::move(done);
    read_ready_part(std::move(read));
}

} // namespace veyra
