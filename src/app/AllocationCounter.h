#pragma once

#include <cstdint>

// C++ heap allocations made by the whole program since it started: every operator new, counted
// by the program's own replacement of it. Reading it allocates nothing.
[[nodiscard]] uint64_t HeapAllocationCount();
