#include "platform/physics/internal/BulletHeap.h"

#include <LinearMath/btAlignedAllocator.h>

#include <cstdint>
#include <mutex>
#include <new>

namespace Engine::internal {

namespace {

constexpr size_t kGrain = 16;
constexpr size_t kClasses = 32; // blocks of up to 512 bytes are kept; larger ones go back at once
// Before each block, its size class (0: not pooled); 16 bytes keep the block aligned as operator
// new's own.
constexpr size_t kHeader = 16;

#if defined(__SANITIZE_ADDRESS__)
// A sanitizer should see every use of a freed block.
constexpr bool kPool = false;
#else
constexpr bool kPool = true;
#endif

struct FreeBlock {
    FreeBlock* next;
};

// Constant-initialised and trivially destructible, so it outlives every static Bullet object.
FreeBlock* freeBlocks[kClasses + 1] = {};

} // namespace

void* BulletAllocate(size_t size) {
    size_t sizeClass = kPool ? (size + kGrain - 1) / kGrain : 0;
    if (sizeClass == 0 || sizeClass > kClasses) sizeClass = 0;
    std::byte* block;
    if (sizeClass != 0 && freeBlocks[sizeClass]) {
        FreeBlock* head = freeBlocks[sizeClass];
        freeBlocks[sizeClass] = head->next;
        block = reinterpret_cast<std::byte*>(head) - kHeader;
    } else {
        block =
            static_cast<std::byte*>(::operator new(kHeader + (sizeClass != 0 ? sizeClass * kGrain : size)));
    }
    *reinterpret_cast<size_t*>(block) = sizeClass;
    return block + kHeader;
}

void BulletFree(void* memory) {
    if (!memory) return;
    std::byte* block = static_cast<std::byte*>(memory) - kHeader;
    size_t sizeClass = *reinterpret_cast<const size_t*>(block);
    if (sizeClass == 0) {
        ::operator delete(block);
        return;
    }
    auto* freed = static_cast<FreeBlock*>(memory);
    freed->next = freeBlocks[sizeClass];
    freeBlocks[sizeClass] = freed;
}

void RouteBulletAllocations() {
    static std::once_flag once;
    std::call_once(once, [] { btAlignedAllocSetCustom(BulletAllocate, BulletFree); });
}

} // namespace Engine::internal
