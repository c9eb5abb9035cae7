#include "shell/gtk/stream_reading.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

namespace veyra {
namespace {

// The size of the first read, and of the spare block that takes a read once
// the collected bytes fill their buffer.
constexpr std::size_t block_size = 64 * 1024;

// Whether a read's data is there when the read call returns.
enum class ReadCompletion { at_once, later };

struct StreamRead {
    GObjectPtr<GInputStream> stream;
    StreamContentsDone done;
    std::vector<std::uint8_t> bytes; // the first `filled` bytes are read
    std::size_t filled = 0;
    std::uint8_t* spare_in_use = nullptr;
    std::unique_ptr<std::uint8_t[]> own_spare;

    // Where the next read lands: the free tail of `bytes` or, once that is
    // full, a spare block. A stream that ends exactly where the buffer ends
    // (or a small one read in a single step) is thus never grown only to
    // find its end, and a small body is kept at its own size. A read that
    // completes before the caller returns borrows the thread's spare block;
    // one that completes later needs a block of its own.
    std::pair<std::uint8_t*, std::size_t> target(ReadCompletion completion) {
        if (filled < bytes.size()) {
            spare_in_use = nullptr;
            return {bytes.data() + filled, bytes.size() - filled};
        }
        if (completion == ReadCompletion::at_once) {
            thread_local std::unique_ptr<std::uint8_t[]> thread_spare =
                std::make_unique_for_overwrite<std::uint8_t[]>(block_size);
            spare_in_use = thread_spare.get();
        } else {
            if (!own_spare)
                own_spare = std::make_unique_for_overwrite<std::uint8_t[]>(block_size);
            spare_in_use = own_spare.get();
        }
        return {spare_in_use, block_size};
    }

    // Takes `count` bytes that the last read put where `target` said.
    void commit(std::size_t count) {
        if (!spare_in_use) {
            filled += count;
            return;
        }
        bytes.resize(std::max(bytes.size() * 2, filled + count));
        std::memcpy(bytes.data() + filled, spare_in_use, count);
        filled += count;
    }
};

using StreamReadPtr = std::unique_ptr<StreamRead>;

void finish(StreamReadPtr read) {
    read->bytes.resize(read->filled);
    auto done = std::move(read->done);
    auto bytes = std::move(read->bytes);
    read.reset(); // the stream is released (and closed) before `done` runs
    done(std::move(bytes));
}

void fail(StreamReadPtr read, const char* message) {
    auto done = std::move(read->done);
    read.reset();
    done(std::string(message));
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
    GSource* source = g_pollable_input_stream_create_source(pollable, nullptr);
    g_source_set_callback(source, G_SOURCE_FUNC(on_stream_readable),
                          new StreamReadPtr(std::move(read)), free_waiting_read);
    g_source_attach(source, g_main_context_get_thread_default());
    g_source_unref(source);
}

void read_next_block_async(StreamReadPtr read);

void on_block_read(GObject* source, GAsyncResult* result, gpointer data) noexcept {
    StreamReadPtr read(static_cast<StreamRead*>(data));
    GErrorSlot error;
    gssize count = g_input_stream_read_finish(G_INPUT_STREAM(source), result, error.out());
    if (count < 0)
        fail(std::move(read), error.message());
    else if (count == 0)
        finish(std::move(read));
    else {
        read->commit(static_cast<std::size_t>(count));
        read_next_block_async(std::move(read));
    }
}

// For a stream that cannot be polled: each block is read asynchronously.
void read_next_block_async(StreamReadPtr read) {
    auto [buffer, size] = read->target(ReadCompletion::later);
    GInputStream* stream = read->stream.get();
    g_input_stream_read_async(stream, buffer, size, G_PRIORITY_DEFAULT, nullptr, on_block_read,
                              read.release());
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
        auto [buffer, size] = read->target(ReadCompletion::at_once);
        GErrorSlot error;
        gssize count =
            g_pollable_input_stream_read_nonblocking(pollable, buffer, size, nullptr, error.out());
        if (count > 0) {
            read->commit(static_cast<std::size_t>(count));
        } else if (count == 0) {
            finish(std::move(read));
            return;
        } else if (error.matches(G_IO_ERROR, G_IO_ERROR_WOULD_BLOCK)) {
            wait_until_readable(std::move(read), pollable);
            return;
        } else {
            fail(std::move(read), error.message());
            return;
        }
    }
}

} // namespace

void read_whole_stream(GObjectPtr<GInputStream> stream, StreamContentsDone done) {
    auto read = std::make_unique<StreamRead>();
    read->stream = std::move(stream);
    read->done = std::move(done);
    read_ready_part(std::move(read));
}

} // namespace veyra
