#pragma once

#include "platform/core/FieldCodec.h"

#include <memory>
#include <string>
#include <vector>

namespace Engine {

class Synth;

// How a clip is made: its length, the notes written into the synthesiser and its peak.
struct ClipRecipe {
    const char* name;
    double seconds;
    float peak;
    void (*compose)(Synth&);
};

// Mono PCM samples in -1..1, shared. A clip knows its length from the start; its samples are
// made when first read, so a run that renders no sound never synthesises them, and they can be
// let go once a sound device holds its copy: read again, they are made again, the same.
class AudioClip {
public:
    AudioClip(const ClipRecipe& recipe, int sampleRate);

    const std::string name;
    const int sampleRate;

    [[nodiscard]] size_t frames() const { return frames_; }
    [[nodiscard]] double length() const { return static_cast<double>(frames_) / sampleRate; }
    [[nodiscard]] const std::vector<float>& samples() const;
    void ReleaseSamples() const;
    [[nodiscard]] bool holdsSamples() const { return samples_.capacity() > 0; }

private:
    const ClipRecipe& recipe_;
    size_t frames_;
    mutable std::vector<float> samples_;
    mutable bool made_ = false;
};

using ClipRef = std::shared_ptr<const AudioClip>;

// The game's clips by name ("music", "win", "fail", "coin", "click", "splash", "finish", "hit",
// "stride", "speedup", "glass", "fall"); a clip is made on first use, its samples on first read.
class ClipLibrary {
public:
    [[nodiscard]] static ClipRef Get(const std::string& name);
    [[nodiscard]] static bool Has(const std::string& name);
    [[nodiscard]] static const std::vector<std::string>& Names();
};

// A clip setting names a clip of the library.
template <> struct FieldCodec<ClipRef> {
    static bool Read(const Json& j, ClipRef& v, LoadContext& ctx) {
        if (j.is_null()) {
            v.reset();
            return true;
        }
        if (!j.is_string()) return ctx.Fail("expected a clip name");
        if (!ClipLibrary::Has(j.get<std::string>()))
            return ctx.Fail("no clip named '" + j.get<std::string>() + "'");
        v = ClipLibrary::Get(j.get<std::string>());
        return true;
    }
    static Json Write(const ClipRef& v, const SaveContext&) { return v ? Json(v->name) : Json(nullptr); }
    static void Copy(ClipRef& d, const ClipRef& s, const CloneContext&) { d = s; }
};

} // namespace Engine
