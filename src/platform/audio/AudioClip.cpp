/*
 * Synthesises the built-in sounds from code instead of loading them. A table pairs each name with
 * a length, a peak and a function that writes notes into a Synth. ClipLibrary finds the recipe by
 * name and caches one AudioClip for it; the clip runs the recipe when its samples are read and can
 * drop and remake them.
 */
#include "platform/audio/AudioClip.h"

#include "platform/audio/Synth.h"

#include <map>

namespace Engine {

namespace {

// Seconds per beat at 132 beats a minute, about 0.4545.
constexpr double kBeat = 60.0 / 132.0;

// A bright loop in C major: I - V - vi - IV, a bass on each bar and an arpeggio above.
void Music(Synth& s) {
    // Note numbers count semitones, so adding or taking 12 shifts a note by an octave; the bass
    // below sits two octaves under the chord's root.
    const int chords[4][3] = {{60, 64, 67}, {67, 71, 74}, {69, 72, 76}, {65, 69, 72}};
    for (int bar = 0; bar < 4; ++bar) {
        double barStart = bar * 4 * kBeat;
        s.Note(barStart, kBeat * 4, NoteFrequency(chords[bar][0] - 24), 0.35f, 1.2, 0.5);
        for (int step = 0; step < 8; ++step) {
            // Steps 0-2 climb the chord, 3-5 repeat it an octave up, and 6-7 start over: the first
            // bar plays 60 64 67 72 76 79 60 64.
            int note = chords[bar][step % 3] + (step >= 3 && step < 6 ? 12 : 0);
            s.Note(barStart + step * kBeat / 2, kBeat / 2, NoteFrequency(note), 0.18f, 6.0, 0.2);
        }
        // Noise ticks on the second and fourth beats of the bar.
        s.Noise(barStart + kBeat, 0.08, 0.08f, 0.9);
        s.Noise(barStart + 3 * kBeat, 0.08, 0.08f, 0.9);
    }
}

// Notes start 0.16 s apart but last 0.2 s, so they overlap slightly. The last starts at 0.48 s and
// ends at 1.38 s, and the winning bell at 1.48 s, within the recipes' 1.6 s and 1.5 s.
void Jingle(Synth& s, bool win) {
    const int up[] = {72, 76, 79, 84};
    const int down[] = {67, 66, 65, 60};
    for (int i = 0; i < 4; ++i) {
        int note = win ? up[i] : down[i];
        double length = i == 3 ? 0.9 : 0.2;
        s.Note(i * 0.16, length, NoteFrequency(note), 0.5f, win ? 2.5 : 3.5, win ? 0.35 : 0.15);
        if (win && i == 3) s.Bell(i * 0.16, 1.0, NoteFrequency(note + 12), 0.25f);
    }
}

// Clips keep references to these entries, so the table must outlive every clip; lengths must cover
// the last note written.
const ClipRecipe kRecipes[] = {
    {"music", kBeat * 16, 0.6f, Music},
    {"win", 1.6, 0.7f, [](Synth& s) { Jingle(s, true); }},
    {"fail", 1.5, 0.7f, [](Synth& s) { Jingle(s, false); }},
    {"coin", 0.35, 0.6f,
     [](Synth& s) {
         s.Note(0, 0.08, NoteFrequency(83), 0.5f, 8.0, 0.1);
         s.Note(0.07, 0.28, NoteFrequency(88), 0.6f, 9.0, 0.1);
     }},
    {"click", 0.06, 0.5f,
     [](Synth& s) {
         s.Note(0, 0.05, 1400, 0.5f, 60.0, 0.0);
         s.Noise(0, 0.02, 0.2f, 1.0, 0.001);
     }},
    {"splash", 1.4, 0.6f,
     [](Synth& s) {
         s.Noise(0, 0.6, 0.3f, 0.5, 0.2);
         s.Bell(0.45, 0.95, NoteFrequency(79), 0.5f);
         s.Bell(0.6, 0.8, NoteFrequency(84), 0.4f);
     }},
    {"finish", 1.2, 0.7f,
     [](Synth& s) {
         s.Bell(0, 1.2, NoteFrequency(76), 0.6f);
         s.Bell(0.12, 1.08, NoteFrequency(83), 0.5f);
     }},
    {"hit", 0.45, 0.8f,
     [](Synth& s) {
         s.Sweep(0, 0.25, 160, 50, 0.7f);
         s.Noise(0, 0.3, 0.5f, 0.3, 0.002);
     }},
    {"stride", 0.22, 0.35f, [](Synth& s) { s.Noise(0, 0.22, 0.5f, 0.85, 0.06); }},
    {"speedup", 0.6, 0.6f,
     [](Synth& s) {
         s.Sweep(0, 0.55, 300, 1200, 0.5f);
         s.Noise(0, 0.5, 0.15f, 0.7, 0.1);
     }},
    {"glass", 0.9, 0.7f,
     [](Synth& s) {
         s.Noise(0, 0.5, 0.5f, 1.0, 0.001);
         // Six bells from 1800 to 5450 Hz start 20 ms apart, each shortened by its delay so that
         // they end together at 0.8 s.
         for (int i = 0; i < 6; ++i)
             s.Bell(0.02 * i, 0.8 - 0.02 * i, 1800 + 730.0 * i, 0.15f);
     }},
    {"fall", 0.5, 0.8f,
     [](Synth& s) {
         s.Sweep(0, 0.2, 110, 45, 0.8f);
         s.Noise(0, 0.25, 0.4f, 0.15, 0.002);
     }},
};

const ClipRecipe* FindRecipe(const std::string& name) {
    for (const ClipRecipe& recipe : kRecipes)
        if (name == recipe.name) return &recipe;
    return nullptr;
}

std::map<std::string, ClipRef>& Cache() {
    static std::map<std::string, ClipRef> cache;
    return cache;
}

} // namespace

// The frame count comes from the recipe's length alone, so length() and frames() work without any
// synthesis.
AudioClip::AudioClip(const ClipRecipe& recipe, int sampleRate)
    : name(recipe.name), sampleRate(sampleRate), recipe_(recipe),
      frames_(Synth::Frames(recipe.seconds, sampleRate)) {}

const std::vector<float>& AudioClip::samples() const {
    if (!made_) {
        Synth s(recipe_.seconds, sampleRate);
        recipe_.compose(s);
        samples_ = s.Finish(recipe_.peak);
        made_ = true;
    }
    return samples_;
}

void AudioClip::ReleaseSamples() const {
    // Swapping with a temporary gives the memory back, where clear() would keep the capacity that
    // holdsSamples() tests. A reference taken from samples() earlier now sees an empty vector.
    std::vector<float>().swap(samples_);
    made_ = false;
}

const std::vector<std::string>& ClipLibrary::Names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        for (const ClipRecipe& recipe : kRecipes)
            all.emplace_back(recipe.name);
        return all;
    }();
    return names;
}

bool ClipLibrary::Has(const std::string& name) {
    return FindRecipe(name) != nullptr;
}

// Repeated calls return the same object, which lets a device key its buffers by clip address. An
// unknown name gives null and is not cached.
ClipRef ClipLibrary::Get(const std::string& name) {
    auto& cache = Cache();
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    const ClipRecipe* recipe = FindRecipe(name);
    if (!recipe) return nullptr;
    auto clip = std::make_shared<const AudioClip>(*recipe, 44100);
    cache[name] = clip;
    return clip;
}

} // namespace Engine
