#pragma once
// The host's growable array with memory accounting.

#include "mudbox/Node.h"

#include <QString>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace mudbox {

/// One entry of the host's memory accounting: a named block of bytes. The host sums the
/// sizes of all live blocks (TotalSize) so leaks and growth can be watched.
class Block {
public:
    explicit Block(const char* name = "unknown");
    ~Block();
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;

    QString Name() const { return QString::fromLatin1(m_name); }
    /// Bytes the block currently holds.
    std::size_t Size() const { return m_size; }
    void SetSize(std::size_t bytes);

    static std::size_t TotalSize();
    static std::size_t LiveBlocks();

private:
    const char* m_name;
    std::size_t m_size = 0;
};

/// Growable array of trivially copyable elements. When an append finds the array full the
/// capacity becomes 2 * capacity + 1, repeated until the new count fits (1, 3, 7, 15, ...).
/// Moving takes the other array's storage over and leaves it empty.
template <typename T>
class BlockArray {
    static_assert(std::is_trivially_copyable<T>::value, "BlockArray holds plain records");

public:
    explicit BlockArray(const char* name = "unknown") : m_block(name) {}
    ~BlockArray() { Clear(); }
    BlockArray(const BlockArray&) = delete;
    BlockArray& operator=(const BlockArray&) = delete;
    BlockArray(BlockArray&& other) noexcept : m_block("unknown") { TakeOver(other); }
    BlockArray& operator=(BlockArray&& other) noexcept
    {
        if (this != &other) TakeOver(other);
        return *this;
    }

    /// Releases what this array holds, then takes other's storage, count and capacity.
    void TakeOver(BlockArray& other)
    {
        Clear();
        std::swap(m_data, other.m_data);
        std::swap(m_count, other.m_count);
        std::swap(m_capacity, other.m_capacity);
        m_block.SetSize(m_capacity * sizeof(T));
        other.m_block.SetSize(0);
    }

    std::uint32_t Count() const { return m_count; }
    std::uint32_t Capacity() const { return m_capacity; }
    bool IsEmpty() const { return m_count == 0; }
    T* Data() { return m_data; }
    const T* Data() const { return m_data; }
    T& operator[](std::uint32_t i) { return m_data[i]; }
    const T& operator[](std::uint32_t i) const { return m_data[i]; }
    const Block& AccountingBlock() const { return m_block; }

    /// Appends one element; throws std::bad_alloc when memory runs out.
    void Add(const T& value)
    {
        if (m_count >= m_capacity) {
            std::uint64_t capacity = m_capacity;
            while (capacity <= m_count) capacity = 2 * capacity + 1;
            Reallocate(static_cast<std::uint32_t>(capacity));
        }
        m_data[m_count++] = value;
    }

    /// Sets the count; new elements are zero-filled.
    void SetCount(std::uint32_t count)
    {
        if (count > m_capacity) Reallocate(count);
        if (count > m_count) std::memset(static_cast<void*>(m_data + m_count), 0, (count - m_count) * sizeof(T));
        m_count = count;
    }

    void Clear()
    {
        std::free(m_data);
        m_data = nullptr;
        m_count = m_capacity = 0;
        m_block.SetSize(0);
    }

    /// Transfers the array through the stream in its direction: the 32-bit count, then all
    /// elements in one transfer, then a block note. Reading a count larger than the bytes the
    /// stream still holds fails without allocating and leaves the array empty.
    bool StreamData(Stream* stream)
    {
        if (stream->IsWriting()) {
            std::uint32_t count = m_count;
            stream->WriteBytes(&count, sizeof count);
            const bool ok = stream->WriteBytes(m_data, std::size_t(m_count) * sizeof(T));
            stream->NoteBlock(m_block.Name(), m_block.Size(), sizeof(T));
            return ok;
        }
        std::uint32_t count = 0;
        bool ok = stream->ReadBytes(&count, sizeof count);
        if (ok && std::uint64_t(count) * sizeof(T) > stream->Remaining()) {
            Clear();
            stream->MarkFailed();
            ok = false;
        } else if (ok) {
            if (count > m_count) {
                Clear();
                Reallocate(count);
            }
            m_count = count;
            ok = stream->ReadBytes(m_data, std::size_t(count) * sizeof(T));
        }
        stream->NoteBlock(m_block.Name(), m_block.Size(), sizeof(T));
        return ok;
    }

private:
    void Reallocate(std::uint32_t capacity)
    {
        void* grown = std::realloc(static_cast<void*>(m_data), std::size_t(capacity) * sizeof(T));
        if (!grown && capacity != 0) throw std::bad_alloc();
        m_data = static_cast<T*>(grown);
        m_capacity = capacity;
        m_block.SetSize(std::size_t(capacity) * sizeof(T));
    }

    T* m_data = nullptr;
    std::uint32_t m_count = 0;
    std::uint32_t m_capacity = 0;
    Block m_block;
};

} // namespace mudbox
