/*
 * Recycles coroutine frames through one free list of equal blocks, with the heap behind it for an
 * empty list or a frame too large for a block.
 */
#include "platform/sequence/SequenceFrames.h"

#include "platform/core/BlockFreeList.h"

#include <new>

namespace Engine::internal {

namespace {

// Constant-initialised, so it outlives every static object.
BlockFreeList spares;

// Allocating and freeing must agree on this answer, or a smaller heap block could enter the list.
bool Pooled(size_t size) {
    return kKeepFreedBlocks && size <= kSequenceFrameBlock;
}

} // namespace

void* AllocateSequenceFrame(size_t size) {
    if (!Pooled(size)) return ::operator new(size);
    if (void* block = spares.Pop()) return block;
    // Takes a full block even for a small frame, so that it can later serve any pooled size.
    return ::operator new(kSequenceFrameBlock);
}

void FreeSequenceFrame(void* frame, size_t size) {
    if (!frame) return;
    if (!Pooled(size)) {
        ::operator delete(frame);
        return;
    }
    spares.Push(frame);
}

void ReserveSequenceFrames(int count) {
    while (kKeepFreedBlocks && spares.count < count)
        FreeSequenceFrame(::operator new(kSequenceFrameBlock), kSequenceFrameBlock);
}

int SpareSequenceFrames() {
    return spares.count;
}

} // namespace Engine::internal
