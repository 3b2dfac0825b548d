#pragma once

#include <cstddef>

// Where the coroutine frames of sequences come from (Sequence's promise type asks here).
namespace Engine::internal {

// Frames up to this size share blocks of this size, kept on a free list when their sequence ends, so
// a routine that starts in play (an end screen's fade) takes a block an earlier one gave back
// instead of calling the heap. A larger frame comes from the heap. Not thread-safe, as sequences
// are not.
inline constexpr size_t kSequenceFrameBlock = 256;

void* AllocateSequenceFrame(size_t size);
// `size` is the one the frame was allocated with.
void FreeSequenceFrame(void* frame, size_t size);
// Tops the free list up to at least `count` blocks.
void ReserveSequenceFrames(int count);
[[nodiscard]] int SpareSequenceFrames();

} // namespace Engine::internal
