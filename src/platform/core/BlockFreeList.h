#pragma once

namespace Engine {

#if defined(__SANITIZE_ADDRESS__)
// Under the address sanitizer every block goes back to the heap, so it sees each use of a freed one.
inline constexpr bool kKeepFreedBlocks = false;
#else
inline constexpr bool kKeepFreedBlocks = true;
#endif

// Freed blocks of one size kept for reuse, linked through their own first bytes. Constant-
// initialised and trivially destructible, so a static one outlives every static object that
// frees into it.
struct BlockFreeList {
    struct Block {
        Block* next;
    };
    Block* head = nullptr;
    int count = 0;

    void Push(void* memory) {
        auto* block = static_cast<Block*>(memory);
        block->next = head;
        head = block;
        ++count;
    }
    // Null when empty.
    [[nodiscard]] void* Pop() {
        Block* block = head;
        if (block) {
            head = block->next;
            --count;
        }
        return block;
    }
};

} // namespace Engine
