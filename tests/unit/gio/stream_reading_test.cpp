#include "shell/gtk/stream_reading.h"

#include <gio/gunixinputstream.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>
#include <unistd.h>

using namespace veyra;

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t no_limit = SIZE_MAX;

Bytes counting_bytes(std::size_t size) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>((i * 7 + i / 251) & 0xFF);
    return bytes;
}

GObjectPtr<GInputStream> memory_stream(const Bytes& bytes) {
    GBytesPtr data(g_bytes_new(bytes.data(), bytes.size()));
    return adopt_gobject(g_memory_input_stream_new_from_bytes(data.get()));
}

// Starts the read; the contents once `done` ran, on this thread, without
// iterating any main context.
std::optional<StreamContents> read_at_once(GObjectPtr<GInputStream> stream) {
    std::optional<StreamContents> contents;
    read_whole_stream(std::move(stream), no_limit,
                      [&](StreamContents result) { contents = std::move(result); });
    return contents;
}

// Runs the read to its end, iterating the default main context meanwhile.
StreamContents read_to_end(GObjectPtr<GInputStream> stream) {
    std::optional<StreamContents> contents;
    read_whole_stream(std::move(stream), no_limit,
                      [&](StreamContents result) { contents = std::move(result); });
    while (!contents)
        g_main_context_iteration(nullptr, TRUE);
    return std::move(*contents);
}

// A pipe whose read end is a stream and whose write end a thread feeds in
// pieces with pauses, so that the reader finds the stream empty in between
// and has to wait.
class SlowPipe {
public:
    SlowPipe() { EXPECT_EQ(pipe(m_fds), 0); }
    ~SlowPipe() {
        if (m_writer.joinable())
            m_writer.join();
    }

    int write_fd() const { return m_fds[1]; }

    GObjectPtr<GInputStream> read_end() {
        return adopt_gobject(g_unix_input_stream_new(m_fds[0], TRUE));
    }

    void write_in_pieces(Bytes bytes, std::size_t piece) {
        m_writer = std::thread([fd = m_fds[1], bytes = std::move(bytes), piece] {
            for (std::size_t offset = 0; offset < bytes.size();) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                std::size_t count = std::min(piece, bytes.size() - offset);
                ssize_t written = write(fd, bytes.data() + offset, count);
                if (written <= 0)
                    break;
                offset += static_cast<std::size_t>(written);
            }
            close(fd);
        });
    }

private:
    int m_fds[2] = {-1, -1};
    std::thread m_writer;
};

} // namespace

TEST(StreamReading, ReadsABodyHeldInMemoryBeforeReturning) {
    // Around the first block's size and the points where the buffer is full.
    for (std::size_t size : {0u, 1u, 16u, 65535u, 65536u, 65537u, 131072u, 131073u, 196609u,
                             1048576u + 3u, 9u << 20}) {
        SCOPED_TRACE(size);
        Bytes body = counting_bytes(size);
        auto contents = read_at_once(memory_stream(body));
        ASSERT_TRUE(contents.has_value());
        ASSERT_TRUE(std::holds_alternative<ByteBuffer>(*contents));
        EXPECT_EQ(std::get<ByteBuffer>(*contents).to_vector(), body);
    }
}

TEST(StreamReading, WaitsForAPollableStreamThatIsNotReady) {
    Bytes body = counting_bytes(300000);
    SlowPipe pipe;
    auto stream = pipe.read_end();
    pipe.write_in_pieces(body, 40000);
    auto contents = read_to_end(std::move(stream));
    ASSERT_TRUE(std::holds_alternative<ByteBuffer>(contents)) << std::get<std::string>(contents);
    EXPECT_EQ(std::get<ByteBuffer>(contents).to_vector(), body);
}

TEST(StreamReading, AWaitingReadKeepsWhatItReadWhileOtherReadsRun) {
    // The first piece is there at once; the read then waits for the rest
    // while bodies held in memory are read on the same thread.
    Bytes body = counting_bytes(100000);
    SlowPipe pipe;
    auto stream = pipe.read_end();
    ASSERT_EQ(write(pipe.write_fd(), body.data(), 1000), 1000);
    pipe.write_in_pieces(Bytes(body.begin() + 1000, body.end()), 33000);
    std::optional<StreamContents> contents;
    read_whole_stream(std::move(stream), no_limit,
                      [&](StreamContents result) { contents = std::move(result); });
    for (int other = 0; !contents; ++other) {
        Bytes other_body(1000 + other % 70000, static_cast<std::uint8_t>(other));
        auto other_contents = read_at_once(memory_stream(other_body));
        ASSERT_TRUE(other_contents.has_value());
        EXPECT_EQ(std::get<ByteBuffer>(*other_contents).to_vector(), other_body);
        g_main_context_iteration(nullptr, FALSE);
    }
    ASSERT_TRUE(std::holds_alternative<ByteBuffer>(*contents)) << std::get<std::string>(*contents);
    EXPECT_EQ(std::get<ByteBuffer>(*contents).to_vector(), body);
}

TEST(StreamReading, ReadsAStreamThatCannotBePolledAsynchronously) {
    // A buffered stream cannot be polled, and its reads block while the pipe
    // beneath is empty.
    Bytes body = counting_bytes(200001);
    SlowPipe pipe;
    auto stream = adopt_gobject(g_buffered_input_stream_new(pipe.read_end().get()));
    ASSERT_FALSE(G_IS_POLLABLE_INPUT_STREAM(stream.get()));
    pipe.write_in_pieces(body, 30000);
    // Nothing is read on the caller's stack: the first block waits for the pipe.
    std::optional<StreamContents> contents;
    read_whole_stream(stream, no_limit,
                      [&](StreamContents result) { contents = std::move(result); });
    EXPECT_FALSE(contents.has_value());
    while (!contents)
        g_main_context_iteration(nullptr, TRUE);
    ASSERT_TRUE(std::holds_alternative<ByteBuffer>(*contents)) << std::get<std::string>(*contents);
    EXPECT_EQ(std::get<ByteBuffer>(*contents).to_vector(), body);
}

TEST(StreamReading, StopsAtTheLimitOnBothPaths) {
    Bytes body = counting_bytes(200000);
    for (bool pollable : {true, false}) {
        for (std::size_t limit :
             {std::size_t{0}, std::size_t{65536}, body.size() - 1, body.size()}) {
            SCOPED_TRACE(testing::Message() << "pollable " << pollable << ", limit " << limit);
            auto stream = memory_stream(body);
            if (!pollable)
                stream = adopt_gobject(g_buffered_input_stream_new(stream.get()));
            std::optional<StreamContents> contents;
            read_whole_stream(stream, limit,
                              [&](StreamContents result) { contents = std::move(result); });
            while (!contents)
                g_main_context_iteration(nullptr, TRUE);
            if (limit < body.size())
                EXPECT_TRUE(std::holds_alternative<StreamTooLarge>(*contents));
            else
                EXPECT_EQ(std::get<ByteBuffer>(*contents).to_vector(), body);
        }
    }
}

TEST(StreamReading, ReportsAFailedReadOnBothPaths) {
    // Bytes that are not zlib data fail the decompressing stream's first read;
    // that stream can be polled, the buffered one around it cannot.
    auto failing_stream = [] {
        auto decompressor = adopt_gobject(g_zlib_decompressor_new(G_ZLIB_COMPRESSOR_FORMAT_ZLIB));
        return adopt_gobject(g_converter_input_stream_new(memory_stream(Bytes(100, 0xFF)).get(),
                                                          G_CONVERTER(decompressor.get())));
    };
    auto pollable = failing_stream();
    ASSERT_TRUE(G_IS_POLLABLE_INPUT_STREAM(pollable.get()));
    auto contents = read_to_end(std::move(pollable));
    ASSERT_TRUE(std::holds_alternative<std::string>(contents));
    EXPECT_FALSE(std::get<std::string>(contents).empty());

    contents = read_to_end(adopt_gobject(g_buffered_input_stream_new(failing_stream().get())));
    ASSERT_TRUE(std::holds_alternative<std::string>(contents));
    EXPECT_FALSE(std::get<std::string>(contents).empty());
}
