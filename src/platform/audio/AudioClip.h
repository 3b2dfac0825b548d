#pragma once

#include "platform/core/FieldCodec.h"

#include <memory>
#include <string>
#include <vector>

namespace Engine {

// Mono PCM samples in -1..1. Clips are made once by the synthesiser and shared.
struct AudioClip {
    std::string name;
    int sampleRate = 44100;
    std::vector<float> samples;
    [[nodiscard]] double length() const { return static_cast<double>(samples.size()) / sampleRate; }
};

using ClipRef = std::shared_ptr<const AudioClip>;

// The game's clips by name ("music", "win", "fail", "coin", "click", "splash", "finish", "hit",
// "stride", "speedup", "glass", "fall"); made on first use.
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
