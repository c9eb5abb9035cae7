#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

namespace veyra {

// Bytes in one block of the C heap that can grow in place. A request body
// arrives in pieces of unknown total size; read into this buffer, it ends up
// in one piece without being copied again: the allocator extends a block
// that ends at the top of the heap where it lies, and remaps a mapped one,
// where a growing vector would copy everything at every step.
class ByteBuffer {
public:
    ByteBuffer() = default;
    explicit ByteBuffer(std::span<const std::uint8_t> bytes); // copies

    ByteBuffer(const ByteBuffer& other) : ByteBuffer(other.view()) {}
    ByteBuffer& operator=(const ByteBuffer& other);
    ByteBuffer(ByteBuffer&& other) noexcept;
    ByteBuffer& operator=(ByteBuffer&& other) noexcept;
    ~ByteBuffer() = default;

    const std::uint8_t* data() const { return m_data.get(); }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    std::size_t capacity() const { return m_capacity; }
    std::span<const std::uint8_t> view() const { return {m_data.get(), m_size}; }
    const std::uint8_t* begin() const { return m_data.get(); }
    const std::uint8_t* end() const { return m_data.get() + m_size; }

    // Room for at least `capacity` bytes, keeping the content. Throws
    // std::bad_alloc when the heap has no such block.
    void reserve(std::size_t capacity);
    // The writable room after the content.
    std::span<std::uint8_t> spare() { return {m_data.get() + m_size, m_capacity - m_size}; }
    // Counts `count` bytes written at the start of `spare()` as content.
    void commit(std::size_t count) { m_size += count; }
    // Gives the room beyond the content back to the heap.
    void shrink_to_fit();

    std::vector<std::uint8_t> to_vector() const { return {begin(), end()}; }

    friend bool operator==(const ByteBuffer& a, const ByteBuffer& b);

private:
    struct FreeBlock {
        void operator()(std::uint8_t* block) const noexcept { std::free(block); }
    };
    void resize_block(std::size_t capacity);

    std::unique_ptr<std::uint8_t, FreeBlock> m_data;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

} // namespace veyra
