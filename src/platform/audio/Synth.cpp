/*
 * Mixes sounds by adding them into one mono float buffer whose length is fixed at construction.
 * Each voice turns its start and duration from seconds into sample positions, shapes a waveform
 * with an envelope and adds the result, so voices may overlap. Noise also advances the shared
 * random generator, so the order of noise calls changes their samples. Finish scales the mix and
 * gives the buffer away, so it comes last.
 */
#include "platform/audio/Synth.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {
constexpr double kTau = 6.283185307179586;
}

// Note 69 is 440 Hz and twelve steps double the pitch: 81 gives 880 Hz, 57 gives 220 Hz.
double NoteFrequency(int midiNote) {
    return 440.0 * std::pow(2.0, (midiNote - 69) / 12.0);
}

Synth::Synth(double seconds, int sampleRate)
    : rate_(sampleRate), buffer_(Frames(seconds, sampleRate), 0.0f) {}

void Synth::Note(double start, double duration, double frequency, float gain, double decay,
                 double brightness) {
    // Start and duration must not be negative, since both become unsigned counts.
    size_t from = static_cast<size_t>(start * rate_);
    size_t count = static_cast<size_t>(duration * rate_);
    // A sound that runs past the buffer is cut there: in a one-second buffer, a half-second note
    // starting at 0.9 keeps only its first tenth of a second.
    for (size_t i = 0; i < count && from + i < buffer_.size(); ++i) {
        double t = static_cast<double>(i) / rate_;
        // Ramps of 8 ms in and 20 ms out keep the wave from jumping, which would be heard as a
        // click.
        double attack = std::min(1.0, t / 0.008);
        double release = std::min(1.0, (duration - t) / 0.02);
        double env = attack * release * std::exp(-decay * t);
        double phase = kTau * frequency * t;
        double v = std::sin(phase) + brightness * std::sin(2 * phase) * 0.5 +
                   brightness * std::sin(3 * phase) * 0.25;
        buffer_[from + i] += static_cast<float>(gain * env * v);
    }
}

void Synth::Bell(double start, double duration, double frequency, float gain) {
    // Pairs of frequency ratio and loudness. The decay rate is 2.5 plus the ratio, so the high
    // partials die first: 11.43 per second for the last against 3.5 for the first.
    static const double kPartials[][2] = {{1.0, 1.0}, {2.76, 0.5}, {5.4, 0.25}, {8.93, 0.12}};
    size_t from = static_cast<size_t>(start * rate_);
    size_t count = static_cast<size_t>(duration * rate_);
    for (size_t i = 0; i < count && from + i < buffer_.size(); ++i) {
        double t = static_cast<double>(i) / rate_;
        double attack = std::min(1.0, t / 0.003);
        double v = 0;
        for (const auto& p : kPartials)
            v += p[1] * std::exp(-t * (2.5 + p[0])) * std::sin(kTau * frequency * p[0] * t);
        buffer_[from + i] += static_cast<float>(gain * attack * v);
    }
}

void Synth::Noise(double start, double duration, float gain, double tone, double attack) {
    size_t from = static_cast<size_t>(start * rate_);
    size_t count = static_cast<size_t>(duration * rate_);
    // Tone 0 gives 0.02 and tone 1 gives 0.92, the share of the gap to the new sample closed at
    // each step.
    double low = 0, alpha = 0.02 + 0.9 * tone;
    for (size_t i = 0; i < count && from + i < buffer_.size(); ++i) {
        double t = static_cast<double>(i) / rate_;
        double env = std::min(1.0, t / attack) * std::pow(1.0 - t / duration, 2.0);
        double white = noise_.Float(-1, 1);
        low += alpha * (white - low); // one-pole low-pass: darker for small tone
        buffer_[from + i] += static_cast<float>(gain * env * low);
    }
}

void Synth::Sweep(double start, double duration, double f0, double f1, float gain) {
    size_t from = static_cast<size_t>(start * rate_);
    size_t count = static_cast<size_t>(duration * rate_);
    double phase = 0;
    for (size_t i = 0; i < count && from + i < buffer_.size(); ++i) {
        double t = static_cast<double>(i) / rate_;
        double f = f0 + (f1 - f0) * (t / duration);
        // The phase is summed step by step because the frequency changes. Using f * t instead
        // would overshoot: a sweep from 200 to 400 Hz would end at 600.
        phase += kTau * f / rate_;
        double env = std::min(1.0, t / 0.01) * std::min(1.0, (duration - t) / 0.05);
        buffer_[from + i] += static_cast<float>(gain * env * (std::sin(phase) + 0.3 * std::sin(2 * phase)));
    }
}

std::vector<float> Synth::Finish(float peak) {
    float max = 0;
    for (float s : buffer_)
        max = std::max(max, std::fabs(s));
    // A silent buffer is left alone, as scaling it would divide by zero.
    if (max > 0)
        for (float& s : buffer_)
            s *= peak / max;
    size_t fade = std::min(buffer_.size(), static_cast<size_t>(rate_ * 0.005));
    // Runs backwards from the last sample, which becomes exactly zero; at 44100 Hz the fade covers
    // 220 samples.
    for (size_t i = 0; i < fade; ++i)
        buffer_[buffer_.size() - 1 - i] *= static_cast<float>(i) / fade;
    return std::move(buffer_);
}

} // namespace Engine
