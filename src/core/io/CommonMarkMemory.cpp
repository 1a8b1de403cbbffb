#include "core/io/CommonMarkMemory.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr size_t alignment = 16;
// Each piece begins with its size, so that a larger copy knows how much to take.
constexpr size_t header = alignment;
constexpr size_t blockBytes = size_t(1) << 20;

size_t aligned(size_t bytes)
{
    return (bytes + alignment - 1) / alignment * alignment;
}

// cmark's own allocator ends the process when memory runs out; so does this one.
void* orAbort(void* memory)
{
    if (!memory)
        std::abort();
    return memory;
}

class ThreadMemory {
public:
    static ThreadMemory& mine()
    {
        thread_local ThreadMemory memory;
        return memory;
    }

    void* allocate(size_t bytes)
    {
        if (bytes > blockBytes * 1024)
            std::abort();
        const size_t needed = header + aligned(bytes);
        if (m_blocks.empty() || m_used + needed > m_blocks.back().bytes) {
            const size_t size = needed > blockBytes ? needed : blockBytes;
            m_blocks.push_back({std::unique_ptr<char, Free>(static_cast<char*>(orAbort(std::malloc(size)))), size});
            m_used = 0;
        }
        char* piece = m_blocks.back().data.get() + m_used;
        m_used += needed;
        std::memcpy(piece, &bytes, sizeof bytes);
        std::memset(piece + header, 0, bytes);
        return piece + header;
    }

    void* reallocate(void* memory, size_t bytes)
    {
        if (!memory)
            return allocate(bytes);
        char* piece = static_cast<char*>(memory) - header;
        size_t old = 0;
        std::memcpy(&old, piece, sizeof old);
        if (bytes <= old)
            return memory;
        // The last piece of the block grows where it is when the block has room.
        Block& last = m_blocks.back();
        if (piece + header + aligned(old) == last.data.get() + m_used
            && size_t(piece - last.data.get()) + header + aligned(bytes) <= last.bytes) {
            m_used = size_t(piece - last.data.get()) + header + aligned(bytes);
            std::memset(static_cast<char*>(memory) + old, 0, bytes - old);
            std::memcpy(piece, &bytes, sizeof bytes);
            return memory;
        }
        void* larger = allocate(bytes);
        std::memcpy(larger, memory, old);
        return larger;
    }

    void hold() { ++m_trees; }

    void release()
    {
        if (--m_trees > 0)
            return;
        // One block is kept for the next parse; larger ones, made for long texts, go.
        while (m_blocks.size() > 1 || (!m_blocks.empty() && m_blocks.back().bytes > blockBytes))
            m_blocks.pop_back();
        m_used = 0;
    }

private:
    struct Free {
        void operator()(char* memory) const { std::free(memory); }
    };
    struct Block {
        std::unique_ptr<char, Free> data;
        size_t bytes;
    };

    std::vector<Block> m_blocks;
    size_t m_used = 0;
    int m_trees = 0;
};

void* allocateZeroed(size_t count, size_t size)
{
    if (size != 0 && count > size_t(-1) / size)
        std::abort();
    return ThreadMemory::mine().allocate(count * size);
}

void* reallocate(void* memory, size_t bytes)
{
    return ThreadMemory::mine().reallocate(memory, bytes);
}

// Pieces are given back all at once.
void keep(void*) {}

cmark_mem threadAllocator{allocateZeroed, reallocate, keep};

}

namespace CommonMarkMemory {

cmark_mem* allocator()
{
    return &threadAllocator;
}

void hold()
{
    ThreadMemory::mine().hold();
}

void release()
{
    ThreadMemory::mine().release();
}

}
