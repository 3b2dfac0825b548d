#pragma once

#include <cstddef>

namespace Engine {

namespace internal {
void* JsonBlockAllocate(std::size_t bytes);
void JsonBlockFree(void* block, std::size_t bytes) noexcept;
} // namespace internal

// Content values make and free thousands of small containers in bursts as a level is read,
// built and let go, which malloc serves slowly: blocks of up to a few hundred bytes come from
// lists kept by size on each thread instead. They are kept for the next level's values, never
// given back; larger ones are the heap's.
template <class T> struct JsonAllocator {
    using value_type = T;

    JsonAllocator() noexcept = default;
    template <class U> JsonAllocator(const JsonAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) { return static_cast<T*>(internal::JsonBlockAllocate(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { internal::JsonBlockFree(p, n * sizeof(T)); }

    template <class U> bool operator==(const JsonAllocator<U>&) const noexcept { return true; }
};

} // namespace Engine
