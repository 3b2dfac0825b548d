#include "platform/sequence/SequenceFrames.h"

#include <new>

namespace Engine::internal {

namespace {

#if defined(__SANITIZE_ADDRESS__)
// A sanitizer should see every use of a destroyed frame.
constexpr bool kPool = false;
#else
constexpr bool kPool = true;
#endif

struct FreeBlock {
    FreeBlock* next;
};

// Constant-initialised and trivially destructible, so it outlives every static object.
FreeBlock* freeBlocks = nullptr;
int spareBlocks = 0;

bool Pooled(size_t size) {
    return kPool && size <= kSequenceFrameBlock;
}

} // namespace

void* AllocateSequenceFrame(size_t size) {
    if (!Pooled(size)) return ::operator new(size);
    if (FreeBlock* head = freeBlocks) {
        freeBlocks = head->next;
        --spareBlocks;
        return head;
    }
    return ::operator new(kSequenceFrameBlock);
}

void FreeSequenceFrame(void* frame, size_t size) {
    if (!frame) return;
    if (!Pooled(size)) {
        ::operator delete(frame);
        return;
    }
    auto* block = static_cast<FreeBlock*>(frame);
    block->next = freeBlocks;
    freeBlocks = block;
    ++spareBlocks;
}

void ReserveSequenceFrames(int count) {
    while (kPool && spareBlocks < count)
        FreeSequenceFrame(::operator new(kSequenceFrameBlock), kSequenceFrameBlock);
}

int SpareSequenceFrames() {
    return spareBlocks;
}

} // namespace Engine::internal
