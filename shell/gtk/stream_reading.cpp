#include "shell/gtk/stream_reading.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

namespace veyra {
namespace {

// The size of the first block; each further block doubles the last one, up
// to the largest.
constexpr std::size_t first_block_size = 64 * 1024;
constexpr std::size_t largest_block_size = 4 * 1024 * 1024;

// Whether a read's data is there when the read call returns.
enum class ReadCompletion { at_once, later };

// The bytes read so far, in blocks that are filled in turn. They are put
// together once, at the end, into a buffer of the exact size: a growing
// buffer would be cleared and copied again at every step.
struct StreamRead {
    struct Block {
        std::unique_ptr<std::uint8_t[]> owned; // empty while the block is borrowed
        std::uint8_t* data = nullptr;
        std::size_t size = 0;
        std::size_t filled = 0;
    };

    GObjectPtr<GInputStream> stream;
    StreamContentsDone done;
    std::vector<Block> blocks;
    std::size_t total = 0;
    std::size_t max_bytes = 0;

    // Where the next read lands: the free part of the last block, or a new
    // block. A first read that completes before the caller returns borrows
    // the thread's scratch block, so that a small body costs no large
    // allocation.
    std::pair<std::uint8_t*, std::size_t> target(ReadCompletion completion) {
        if (blocks.empty() || blocks.back().filled == blocks.back().size) {
            Block block;
            if (blocks.empty() && completion == ReadCompletion::at_once) {
                thread_local auto scratch =
                    std::make_unique_for_overwrite<std::uint8_t[]>(first_block_size);
                block.data = scratch.get();
                block.size = first_block_size;
            } else {
                block.size = blocks.empty() ? first_block_size
                                            : std::min(blocks.back().size * 2, largest_block_size);
                block.owned = std::make_unique_for_overwrite<std::uint8_t[]>(block.size);
                block.data = block.owned.get();
            }
            blocks.push_back(std::move(block));
        }
        Block& last = blocks.back();
        return {last.data + last.filled, last.size - last.filled};
    }

    // Takes `count` bytes that the last read put where `target` said; false
    // once the stream holds more than it may.
    bool commit(std::size_t count) {
        blocks.back().filled += count;
        total += count;
        return total <= max_bytes;
    }

    // Before the read waits: a borrowed block becomes the read's own, since
    // other reads on this thread may borrow it meanwhile.
    void own_borrowed_block() {
        if (blocks.empty() || blocks.front().owned)
            return;
        Block& first = blocks.front();
        first.owned = std::make_unique_for_overwrite<std::uint8_t[]>(first.size);
        std::memcpy(first.owned.get(), first.data, first.filled);
        first.data = first.owned.get();
    }

    std::vector<std::uint8_t> contents() const {
        std::vector<std::uint8_t> bytes;
        bytes.reserve(total);
        for (const Block& block : blocks)
            bytes.insert(bytes.end(), block.data, block.data + block.filled);
        return bytes;
    }
};

using StreamReadPtr = std::unique_ptr<StreamRead>;

void finish(StreamReadPtr read) {
    auto done = std::move(read->done);
    auto bytes = read->contents();
    read.reset(); // the stream is released (and closed) before `done` runs
    done(std::move(bytes));
}

void fail(StreamReadPtr read, StreamContents failure) {
    auto done = std::move(read->done);
    read.reset();
    done(std::move(failure));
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
        fail(std::move(read), std::string(error.message()));
    else if (count == 0)
        finish(std::move(read));
    else if (!read->commit(static_cast<std::size_t>(count)))
        fail(std::move(read), StreamTooLarge{});
    else
        read_next_block_async(std::move(read));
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
            if (!read->commit(static_cast<std::size_t>(count))) {
                fail(std::move(read), StreamTooLarge{});
                return;
            }
        } else if (count == 0) {
            finish(std::move(read));
            return;
        } else if (error.matches(G_IO_ERROR, G_IO_ERROR_WOULD_BLOCK)) {
            read->own_borrowed_block();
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
    auto read = std::make_unique<StreamRead>();
    read->stream = std::move(stream);
    read->max_bytes = max_bytes;
    read->done = std::move(done);
    read_ready_part(std::move(read));
}

} // namespace veyra
