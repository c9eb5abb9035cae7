/*
 * Exercises ByteBuffer's growth through spare, reserve and commit, then shrink_to_fit, copy, move
 * and equality, checking content against a vector filled in step.
 */
#include "shell/core/byte_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace veyra;

TEST(ByteBuffer, GrowsAndShrinksKeepingItsContent) {
    ByteBuffer buffer;
    EXPECT_TRUE(buffer.empty());
    std::vector<std::uint8_t> expected;
    // Fill it the way a stream is read: room, write, commit, grow when full.
    for (std::size_t piece = 0; piece < 40; ++piece) {
        // The first piece reserves 1024; later ones double to 2048, 4096 and so on once fewer than
        // 1000 spare bytes remain.
        if (buffer.spare().size() < 1000)
            buffer.reserve(std::max<std::size_t>(1024, buffer.capacity() * 2));
        auto room = buffer.spare();
        std::memset(room.data(), static_cast<int>(piece), 1000);
        buffer.commit(1000);
        expected.insert(expected.end(), 1000, static_cast<std::uint8_t>(piece));
    }
    EXPECT_EQ(buffer.size(), 40000u);
    EXPECT_GE(buffer.capacity(), buffer.size());
    buffer.shrink_to_fit();
    EXPECT_EQ(buffer.capacity(), buffer.size());
    EXPECT_EQ(buffer.to_vector(), expected);

    ByteBuffer copy = buffer;
    EXPECT_EQ(copy, buffer);
    ByteBuffer moved = std::move(buffer);
    EXPECT_EQ(moved, copy);
    EXPECT_TRUE(buffer.empty()); // NOLINT: a moved-from buffer is empty
    // Ten zero bytes match the copy's start, so this inequality rests on length.
    EXPECT_NE(ByteBuffer(std::span(expected).first(10)), copy);
}
