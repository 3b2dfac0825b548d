#pragma once

#include "platform/core/Random.h"

#include <utility>
#include <vector>

// The shuffle behind every identity table: each slot in turn trades places with itself or a
// later slot, so n entries take exactly n draws, and the last draw always swaps an entry with
// itself. Its draws come from the world's generator, so a seeded run shuffles the same way.
template <class T> void ShuffleInPlace(std::vector<T>& items) {
    int n = static_cast<int>(items.size());
    for (int i = 0; i < n; ++i) {
        int j = RandomInt(i, n);
        std::swap(items[static_cast<size_t>(i)], items[static_cast<size_t>(j)]);
    }
}
