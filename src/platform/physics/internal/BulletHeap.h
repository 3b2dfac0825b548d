#pragma once

#include <cstddef>

// Where Bullet's memory comes from, for the physics sources that create Bullet objects.
namespace Engine::internal {

// Sends Bullet's allocations through operator new (so whatever counts the program's heap use sees
// them) by way of lists of freed small blocks: Bullet frees and allocates blocks of a few sizes over
// and over as objects move between its broadphase trees, and once warm that takes no heap call.
// Call before any Bullet object exists; safe to call again. Not thread-safe, as physics is not.
void RouteBulletAllocations();

// The same heap as Bullet's, for tests and benchmarks.
void* BulletAllocate(size_t size);
void BulletFree(void* memory);

} // namespace Engine::internal
