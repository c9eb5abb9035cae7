/*
 * Implements ByteBuffer over one block from the C heap: every change of room goes through
 * resize_block, which reallocs the owned block, so the content survives both growing and
 * shrinking. Only the span constructor and copy assignment copy bytes; moves hand the block over
 * and leave the source with no block and zero size and capacity.
 */
#include "shell/core/byte_buffer.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace veyra {

ByteBuffer::ByteBuffer(std::span<const std::uint8_t> bytes) {
    reserve(bytes.size());
    // An empty span may have a null data pointer, so the copy is skipped.
    if (!bytes.empty())
        std::memcpy(m_data.get(), bytes.data(), bytes.size());
    m_size = bytes.size();
}

ByteBuffer& ByteBuffer::operator=(const ByteBuffer& other) {
    // A full copy is built first and then move-assigned, so a failed allocation leaves this buffer
    // unchanged.
    if (this != &other)
        *this = ByteBuffer(other);
    return *this;
}

ByteBuffer::ByteBuffer(ByteBuffer&& other) noexcept
    : m_data(std::move(other.m_data)), m_size(std::exchange(other.m_size, 0)),
      m_capacity(std::exchange(other.m_capacity, 0)) {}

ByteBuffer& ByteBuffer::operator=(ByteBuffer&& other) noexcept {
    m_data = std::move(other.m_data);
    m_size = std::exchange(other.m_size, 0);
    m_capacity = std::exchange(other.m_capacity, 0);
    return *this;
}

void ByteBuffer::resize_block(std::size_t capacity) {
    // realloc moves the content itself when the block cannot grow in place.
    void* block = std::realloc(m_data.get(), std::max<std::size_t>(capacity, 1));
    if (!block)
        throw std::bad_alloc();
    (void)m_data.release(); // realloc has taken the old block over
    m_data.reset(static_cast<std::uint8_t*>(block));
    m_capacity = capacity;
}

void ByteBuffer::reserve(std::size_t capacity) {
    // Never shrinks: reserve(10) with a capacity of 64 keeps 64. An empty buffer without a block
    // gets one even for reserve(0).
    if (capacity > m_capacity || !m_data)
        resize_block(std::max(capacity, m_capacity));
}

void ByteBuffer::shrink_to_fit() {
    if (m_data && m_capacity > m_size)
        resize_block(m_size);
}

bool operator==(const ByteBuffer& a, const ByteBuffer& b) {
    return std::ranges::equal(a.view(), b.view());
}

} // namespace veyra
