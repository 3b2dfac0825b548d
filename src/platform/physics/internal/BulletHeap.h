#pragma once

#include <cstddef>

// Where Bullet's memory comes from, for the physics sources that create Bullet objects.
namespace Engine::internal {

// Sends Bullet's allocations through operator new (so whatever counts the program's heap use sees
// them) by way of lists of freed blocks, one per size class: Bullet frees and allocates blocks of a
// few sizes over and over as objects move between its broadphase trees, and its arrays grow by
// doubling when a level gets busier (a wall breaking into pieces), so a freed block is kept for the
// next request of its class rather than given back. Blocks up to 512 bytes come in 16-byte steps,
// larger ones in quarters of a power of two up to 64 KiB; anything larger goes to the heap. Call
// before any Bullet object exists; safe to call again. Not thread-safe, as physics is not.
void RouteBulletAllocations();

// Tops every size class up to `largest` bytes up to at least `count` free blocks, so arrays that
// outgrow what they had take blocks that are already there.
void ReserveBulletBlocks(size_t largest, int count);
// Free blocks of the class that a request of `size` bytes is served from; 0 when it is not kept.
[[nodiscard]] int SpareBulletBlocks(size_t size);

// The same heap as Bullet's, for tests and benchmarks.
void* BulletAllocate(size_t size);
void BulletFree(void* memory);

} // namespace Engine::internal
