#include "platform/core/JsonAllocator.h"

#include <atomic>
#include <new>

// Sanitised builds take every block from the heap, so a value used after it is freed is caught.
#if defined(__SANITIZE_ADDRESS__)
#define RIMEWAY_JSON_BLOCKS_FROM_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define RIMEWAY_JSON_BLOCKS_FROM_HEAP 1
#endif
#endif

namespace Engine::internal {

#ifdef RIMEWAY_JSON_BLOCKS_FROM_HEAP

void* JsonBlockAllocate(std::size_t bytes) {
    return ::operator new(bytes);
}
void JsonBlockFree(void* block, std::size_t) noexcept {
    ::operator delete(block);
}

#else

namespace {

constexpr std::size_t kGrain = 16; // also the alignment every block keeps
constexpr std::size_t kLargest = 512;
constexpr std::size_t kClasses = kLargest / kGrain;
constexpr std::size_t kChunkBytes = 64 * 1024;

struct FreeBlock {
    FreeBlock* next;
};

// Each chunk starts with a link to the one made before, so every chunk stays reachable from
// here (a leak checker sees the blocks as held, not lost) even after its thread ends.
struct alignas(kGrain) ChunkHeader {
    ChunkHeader* previous;
};
std::atomic<ChunkHeader*> chunks{nullptr};

// Plain data, so a thread's lists need no constructor or destructor.
struct Blocks {
    FreeBlock* free[kClasses];
    char* cursor;
    char* end;
};
thread_local Blocks blocks;

void Refill(Blocks& b) {
    auto* chunk = static_cast<ChunkHeader*>(::operator new(kChunkBytes));
    chunk->previous = chunks.load(std::memory_order_relaxed);
    while (!chunks.compare_exchange_weak(chunk->previous, chunk, std::memory_order_release,
                                         std::memory_order_relaxed)) {
    }
    b.cursor = reinterpret_cast<char*>(chunk) + sizeof(ChunkHeader);
    b.end = reinterpret_cast<char*>(chunk) + kChunkBytes;
}

std::size_t ClassOf(std::size_t bytes) {
    return bytes == 0 ? 0 : (bytes - 1) / kGrain;
}

} // namespace

void* JsonBlockAllocate(std::size_t bytes) {
    if (bytes > kLargest) return ::operator new(bytes);
    Blocks& b = blocks;
    std::size_t c = ClassOf(bytes);
    if (FreeBlock* block = b.free[c]) {
        b.free[c] = block->next;
        return block;
    }
    std::size_t size = (c + 1) * kGrain;
    if (static_cast<std::size_t>(b.end - b.cursor) < size) Refill(b);
    void* block = b.cursor;
    b.cursor += size;
    return block;
}

void JsonBlockFree(void* block, std::size_t bytes) noexcept {
    if (!block) return;
    if (bytes > kLargest) {
        ::operator delete(block);
        return;
    }
    Blocks& b = blocks;
    std::size_t c = ClassOf(bytes);
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = b.free[c];
    b.free[c] = freed;
}

#endif

} // namespace Engine::internal
