/*
 * Serves Bullet's allocations from lists of freed blocks, one list per size class, and falls back
 * on operator new. A block carries its class in a header just before the memory handed out, so
 * BulletFree can tell from the pointer alone which list it belongs to.
 */
#include "platform/physics/internal/BulletHeap.h"

#include "platform/core/BlockFreeList.h"

#include <LinearMath/btAlignedAllocator.h>

#include <bit>
#include <cstdint>
#include <mutex>
#include <new>

namespace Engine::internal {

namespace {

constexpr size_t kGrain = 16;
constexpr size_t kSmallClasses = 32; // 16, 32, ... 512 bytes
constexpr size_t kSmallLimit = kSmallClasses * kGrain;
constexpr int kFirstLargeShift = 9; // then 640, 768, 896, 1024, 1280, ... bytes
constexpr int kLastLargeShift = 15; // up to 65536
constexpr size_t kLargeLimit = size_t{2} << kLastLargeShift;
// 32 small classes plus 4 for each of the 7 shifts from 9 to 15 make 60; class 0 takes one more
// slot in the array.
constexpr size_t kClasses = kSmallClasses + 4 * (kLastLargeShift - kFirstLargeShift + 1);
// Before each block, its size class (0: not kept); 16 bytes keep the block aligned as operator
// new's own.
constexpr size_t kHeader = 16;

// Constant-initialised, so they outlive every static Bullet object.
BlockFreeList spares[kClasses + 1];

// Rounds up to a class: 700 bytes gives shift 9 and quarter (699 - 512) >> 7 = 1, so class 34,
// which ClassBytes turns back into 768.
size_t ClassOf(size_t size) {
    if (!kKeepFreedBlocks || size == 0 || size > kLargeLimit) return 0;
    if (size <= kSmallLimit) return (size + kGrain - 1) / kGrain;
    // 2^shift < size <= 2^(shift + 1), cut in four.
    int shift = std::bit_width(size - 1) - 1;
    // The - 1 keeps an exact fit in its own class: 768 stays in class 34 rather than moving up to
    // 896.
    size_t quarter = (size - 1 - (size_t{1} << shift)) >> (shift - 2);
    return kSmallClasses + 1 + 4 * static_cast<size_t>(shift - kFirstLargeShift) + quarter;
}

size_t ClassBytes(size_t sizeClass) {
    if (sizeClass <= kSmallClasses) return sizeClass * kGrain;
    size_t large = sizeClass - kSmallClasses - 1;
    int shift = kFirstLargeShift + static_cast<int>(large / 4);
    return (size_t{1} << shift) + (large % 4 + 1) * (size_t{1} << (shift - 2));
}

// A block from the heap, its class written in its header.
std::byte* NewBlock(size_t sizeClass, size_t size) {
    // A kept class gets its full size, so the block can later serve any request of that class;
    // class 0 gets just what was asked.
    auto* block =
        static_cast<std::byte*>(::operator new(kHeader + (sizeClass != 0 ? ClassBytes(sizeClass) : size)));
    *reinterpret_cast<size_t*>(block) = sizeClass;
    return block;
}

void Keep(std::byte* block, size_t sizeClass) {
    spares[sizeClass].Push(block + kHeader);
}

} // namespace

void* BulletAllocate(size_t size) {
    size_t sizeClass = ClassOf(size);
    if (void* kept = sizeClass != 0 ? spares[sizeClass].Pop() : nullptr) return kept;
    return NewBlock(sizeClass, size) + kHeader;
}

void BulletFree(void* memory) {
    if (!memory) return;
    std::byte* block = static_cast<std::byte*>(memory) - kHeader;
    size_t sizeClass = *reinterpret_cast<const size_t*>(block);
    if (sizeClass == 0)
        ::operator delete(block);
    else
        Keep(block, sizeClass);
}

void ReserveBulletBlocks(size_t largest, int count) {
    // A `largest` above 64 KiB maps to class 0, and then nothing is reserved.
    for (size_t sizeClass = 1; sizeClass <= ClassOf(largest); ++sizeClass)
        while (spares[sizeClass].count < count)
            Keep(NewBlock(sizeClass, 0), sizeClass);
}

int SpareBulletBlocks(size_t size) {
    // No block is kept under class 0, so its count stays 0.
    return spares[ClassOf(size)].count;
}

void RouteBulletAllocations() {
    static std::once_flag once;
    std::call_once(once, [] { btAlignedAllocSetCustom(BulletAllocate, BulletFree); });
}

} // namespace Engine::internal
