#include "platform/audio/AudioClip.h"

#include "platform/audio/Synth.h"

#include <map>

namespace Engine {

namespace {

// A bright loop in C major: I - V - vi - IV, a bass on each bar and an arpeggio above.
std::vector<float> MakeMusic(int rate) {
    const double beat = 60.0 / 132.0;
    const int chords[4][3] = {{60, 64, 67}, {67, 71, 74}, {69, 72, 76}, {65, 69, 72}};
    Synth s(beat * 16, rate);
    for (int bar = 0; bar < 4; ++bar) {
        double barStart = bar * 4 * beat;
        s.Note(barStart, beat * 4, NoteFrequency(chords[bar][0] - 24), 0.35f, 1.2, 0.5);
        for (int step = 0; step < 8; ++step) {
            int note = chords[bar][step % 3] + (step >= 3 && step < 6 ? 12 : 0);
            s.Note(barStart + step * beat / 2, beat / 2, NoteFrequency(note), 0.18f, 6.0, 0.2);
        }
        s.Noise(barStart + beat, 0.08, 0.08f, 0.9);
        s.Noise(barStart + 3 * beat, 0.08, 0.08f, 0.9);
    }
    return s.Finish(0.6f);
}

std::vector<float> MakeJingle(int rate, bool win) {
    Synth s(win ? 1.6 : 1.5, rate);
    const int up[] = {72, 76, 79, 84};
    const int down[] = {67, 66, 65, 60};
    for (int i = 0; i < 4; ++i) {
        int note = win ? up[i] : down[i];
        double length = i == 3 ? 0.9 : 0.2;
        s.Note(i * 0.16, length, NoteFrequency(note), 0.5f, win ? 2.5 : 3.5, win ? 0.35 : 0.15);
        if (win && i == 3) s.Bell(i * 0.16, 1.0, NoteFrequency(note + 12), 0.25f);
    }
    return s.Finish(0.7f);
}

std::vector<float> Make(const std::string& name, int rate) {
    if (name == "music") return MakeMusic(rate);
    if (name == "win") return MakeJingle(rate, true);
    if (name == "fail") return MakeJingle(rate, false);
    if (name == "coin") {
        Synth s(0.35, rate);
        s.Note(0, 0.08, NoteFrequency(83), 0.5f, 8.0, 0.1);
        s.Note(0.07, 0.28, NoteFrequency(88), 0.6f, 9.0, 0.1);
        return s.Finish(0.6f);
    }
    if (name == "click") {
        Synth s(0.06, rate);
        s.Note(0, 0.05, 1400, 0.5f, 60.0, 0.0);
        s.Noise(0, 0.02, 0.2f, 1.0, 0.001);
        return s.Finish(0.5f);
    }
    if (name == "splash") {
        Synth s(1.4, rate);
        s.Noise(0, 0.6, 0.3f, 0.5, 0.2);
        s.Bell(0.45, 0.95, NoteFrequency(79), 0.5f);
        s.Bell(0.6, 0.8, NoteFrequency(84), 0.4f);
        return s.Finish(0.6f);
    }
    if (name == "finish") {
        Synth s(1.2, rate);
        s.Bell(0, 1.2, NoteFrequency(76), 0.6f);
        s.Bell(0.12, 1.08, NoteFrequency(83), 0.5f);
        return s.Finish(0.7f);
    }
    if (name == "hit") {
        Synth s(0.45, rate);
        s.Sweep(0, 0.25, 160, 50, 0.7f);
        s.Noise(0, 0.3, 0.5f, 0.3, 0.002);
        return s.Finish(0.8f);
    }
    if (name == "stride") {
        Synth s(0.22, rate);
        s.Noise(0, 0.22, 0.5f, 0.85, 0.06);
        return s.Finish(0.35f);
    }
    if (name == "speedup") {
        Synth s(0.6, rate);
        s.Sweep(0, 0.55, 300, 1200, 0.5f);
        s.Noise(0, 0.5, 0.15f, 0.7, 0.1);
        return s.Finish(0.6f);
    }
    if (name == "glass") {
        Synth s(0.9, rate);
        s.Noise(0, 0.5, 0.5f, 1.0, 0.001);
        for (int i = 0; i < 6; ++i)
            s.Bell(0.02 * i, 0.8 - 0.02 * i, 1800 + 730.0 * i, 0.15f);
        return s.Finish(0.7f);
    }
    if (name == "fall") {
        Synth s(0.5, rate);
        s.Sweep(0, 0.2, 110, 45, 0.8f);
        s.Noise(0, 0.25, 0.4f, 0.15, 0.002);
        return s.Finish(0.8f);
    }
    return {};
}

std::map<std::string, ClipRef>& Cache() {
    static std::map<std::string, ClipRef> cache;
    return cache;
}

} // namespace

const std::vector<std::string>& ClipLibrary::Names() {
    static const std::vector<std::string> names = {"music",  "win", "fail",   "coin",    "click", "splash",
                                                   "finish", "hit", "stride", "speedup", "glass", "fall"};
    return names;
}

bool ClipLibrary::Has(const std::string& name) {
    const auto& names = Names();
    return std::find(names.begin(), names.end(), name) != names.end();
}

ClipRef ClipLibrary::Get(const std::string& name) {
    auto& cache = Cache();
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    if (!Has(name)) return nullptr;
    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    clip->samples = Make(name, clip->sampleRate);
    cache[name] = clip;
    return clip;
}

} // namespace Engine
