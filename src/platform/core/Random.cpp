/*
 * Makes a repeatable sequence of numbers from one seed and scales draws to a range of ints or
 * floats. The seed is spread over four state words, which each draw advances. The free functions
 * share the current world's generator, and so one sequence.
 */
#include "platform/core/Random.h"

#include "platform/core/World.h"

namespace Engine {

namespace {
uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
uint64_t Rotl(uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}
} // namespace

void Random::Seed(uint64_t seed) {
    for (uint64_t& s : state_)
        s = SplitMix(seed);
}

// xoshiro256**: fast, and the same sequence on every platform and standard library.
uint32_t Random::Next() {
    uint64_t result = Rotl(state_[1] * 5, 7) * 9;
    uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = Rotl(state_[3], 45);
    return static_cast<uint32_t>(result >> 32);
}

int Random::Int(int min, int max) {
    // An empty range takes no draw, so the sequence does not move.
    if (max <= min) return min;
    uint64_t range = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    // The high 32 bits of the product scale the draw: from 2 to 5 the range is 3, and a draw of
    // 0x80000000 gives 1, so 3.
    return static_cast<int>(min + static_cast<int64_t>((static_cast<uint64_t>(Next()) * range) >> 32));
}

float Random::Float(float min, float max) {
    // The divisor is the largest possible draw, so max itself can come up.
    double unit = static_cast<double>(Next()) / 4294967295.0;
    return static_cast<float>(min + (static_cast<double>(max) - min) * unit);
}

} // namespace Engine

int RandomInt(int min, int max) {
    return Engine::World::Current().random().Int(min, max);
}
float RandomFloat(float min, float max) {
    return Engine::World::Current().random().Float(min, max);
}
