#pragma once

#include <cstdint>

namespace Engine {

// The one generator behind every random draw of a run; a fixed seed gives a repeatable run.
class Random {
public:
    explicit Random(uint64_t seed = 1) { Seed(seed); }
    void Seed(uint64_t seed);

    // min to max - 1; returns min when the range is empty.
    [[nodiscard]] int Int(int min, int max);
    // min to max, both included.
    [[nodiscard]] float Float(float min, float max);
    [[nodiscard]] uint32_t Next();

private:
    uint64_t state_[4];
};

} // namespace Engine

// Draws from the running world's generator.
[[nodiscard]] int RandomInt(int min, int max);
[[nodiscard]] float RandomFloat(float min, float max);
