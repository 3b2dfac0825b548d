#pragma once

#include "platform/core/Random.h"

#include <cstddef>
#include <vector>

namespace Engine {

// A tiny additive synthesiser for the game's own clips: notes with envelopes, noise bursts and
// sweeps mixed into a mono buffer. Deterministic: noise comes from a fixed seed.
class Synth {
public:
    explicit Synth(double seconds, int sampleRate = 44100);

    // How many samples a buffer of `seconds` holds.
    [[nodiscard]] static size_t Frames(double seconds, int sampleRate) {
        return static_cast<size_t>(seconds * sampleRate);
    }

    // A tone with a few harmonics, an attack and an exponential decay. Frequency in Hz.
    void Note(double start, double duration, double frequency, float gain, double decay = 4.0,
              double brightness = 0.3);
    // A bell: inharmonic partials, long decay.
    void Bell(double start, double duration, double frequency, float gain);
    // Filtered noise with an attack/decay envelope; `tone` 0 dark .. 1 bright.
    void Noise(double start, double duration, float gain, double tone, double attack = 0.005);
    // A sine sweep from f0 to f1.
    void Sweep(double start, double duration, double f0, double f1, float gain);
    // Scales the whole buffer so its peak is `peak`, then fades the last few milliseconds.
    std::vector<float> Finish(float peak = 0.8f);

    [[nodiscard]] int sampleRate() const { return rate_; }

private:
    int rate_;
    std::vector<float> buffer_;
    Random noise_{12345};
};

[[nodiscard]] double NoteFrequency(int midiNote);

} // namespace Engine
