#pragma once

#include "platform/core/FieldCodec.h"

#include <string>

namespace Engine {

enum class MixGroup { Music = 0, Sfx = 1 };

// A named set of group gains that the mix moves to.
struct MixerSnapshot {
    std::string name;
    float music = 1;
    float sfx = 1;
};

// The game's mix: a music and an effects group, and the snapshots "Normal" and "Muted". A
// transition moves every group gain linearly to the snapshot over unscaled seconds, so it also
// runs while the game is paused.
class AudioMixer {
public:
    [[nodiscard]] static const MixerSnapshot* FindSnapshot(const std::string& name);

    void TransitionTo(const MixerSnapshot& snapshot, float seconds);
    void Advance(float unscaledSeconds);
    [[nodiscard]] float Gain(MixGroup group) const {
        return group == MixGroup::Music ? music_ * musicVolume_ : sfx_ * sfxVolume_;
    }
    // The player's own level for a group, 0 to 1, kept under every snapshot: muting and unmuting
    // come back to it.
    void SetVolume(MixGroup group, float volume);
    [[nodiscard]] float Volume(MixGroup group) const {
        return group == MixGroup::Music ? musicVolume_ : sfxVolume_;
    }
    [[nodiscard]] const std::string& target() const { return target_; }

private:
    float music_ = 1, sfx_ = 1;
    float fromMusic_ = 1, fromSfx_ = 1;
    float toMusic_ = 1, toSfx_ = 1;
    float duration_ = 0, elapsed_ = 0;
    float musicVolume_ = 1, sfxVolume_ = 1;
    std::string target_ = "Normal";
};

// A snapshot setting is its name.
template <> struct FieldCodec<const MixerSnapshot*> {
    static bool Read(const Json& j, const MixerSnapshot*& v, LoadContext& ctx) {
        if (!j.is_string()) return ctx.Fail("expected a mixer snapshot name");
        v = AudioMixer::FindSnapshot(j.get<std::string>());
        if (!v) return ctx.Fail("no mixer snapshot named '" + j.get<std::string>() + "'");
        return true;
    }
    static Json Write(const MixerSnapshot* v, const SaveContext&) {
        return v ? Json(v->name) : Json(nullptr);
    }
    static void Copy(const MixerSnapshot*& d, const MixerSnapshot* const& s, const CloneContext&) { d = s; }
};

template <> struct FieldCodec<MixGroup> {
    static bool Read(const Json& j, MixGroup& v, LoadContext& ctx) {
        if (j == "music")
            v = MixGroup::Music;
        else if (j == "sfx")
            v = MixGroup::Sfx;
        else
            return ctx.Fail("expected \"music\" or \"sfx\"");
        return true;
    }
    static Json Write(MixGroup v, const SaveContext&) { return v == MixGroup::Music ? "music" : "sfx"; }
    static void Copy(MixGroup& d, const MixGroup& s, const CloneContext&) { d = s; }
};

} // namespace Engine
