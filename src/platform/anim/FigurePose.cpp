/*
 * Computes procedural poses as offsets from a figure's rest pose, one turn and one shift for each
 * part. EvaluatePose gives a clip's offsets at a phase, where 1 is a full cycle, and BlendPoses
 * mixes two such sets. Neither touches the figure or keeps state.
 */
#include "platform/anim/FigurePose.h"

#include <cmath>
#include <numbers>

namespace Engine {

namespace {

// Indexed by FigurePart, so the order must match that enum.
constexpr std::array<const char*, kFigurePartCount> kPartNames{
    "Body", "Head", "LeftArm", "RightArm", "LeftLeg", "RightLeg", "LeftSkate", "RightSkate"};
// Indexed by ClipPose in both reading and writing, so the order must match that enum.
constexpr std::array<const char*, 4> kPoseNames{"idle", "stride", "jump", "wave"};

PartOffset& At(FigureOffsets& o, FigurePart part) {
    return o[static_cast<size_t>(part)];
}

} // namespace

const char* FigurePartName(FigurePart part) {
    return kPartNames[static_cast<size_t>(part)];
}

void EvaluatePose(ClipPose pose, float phase, float amplitude, FigureOffsets& out) {
    // Parts that a clip does not mention stay at rest.
    out.fill({});
    // Sine and cosine return to their start at phase 1, so idle, stride and wave loop without a
    // jump.
    float turn = 2 * std::numbers::pi_v<float> * phase;
    float s = std::sin(turn), c = std::cos(turn);
    // A positive x turn tips a part's +z downwards: forward lean for the body, a forward swing
    // for limbs hanging along -y.
    switch (pose) {
    case ClipPose::Idle:
        At(out, FigurePart::Body).shift = {0, 0.01f * s, 0};
        At(out, FigurePart::LeftArm).euler = {0, 0, 4 + 2 * s};
        At(out, FigurePart::RightArm).euler = {0, 0, -4 - 2 * s};
        break;
    case ClipPose::Stride: {
        // Weight over the pushing leg: the body sways and rolls towards it, the arms swing
        // against the legs, and the pushing leg sweeps out and back.
        float left = std::max(s, 0.0f), right = std::max(-s, 0.0f);
        At(out, FigurePart::Body).euler = {18, 8 * s, -6 * s};
        At(out, FigurePart::Body).shift = {-0.06f * s, -0.04f + 0.03f * std::fabs(c), 0};
        At(out, FigurePart::Head).euler = {-12, -6 * s, 4 * s};
        // At phase 0.25 `s` is 1: the left leg turns to -25 and out to -22, the right leg to 10,
        // and the left arm swings to 30. Phase 0.75 mirrors this.
        At(out, FigurePart::LeftLeg).euler = {-25 * left + 10 * right, 0, -22 * left};
        At(out, FigurePart::RightLeg).euler = {-25 * right + 10 * left, 0, 22 * right};
        At(out, FigurePart::LeftArm).euler = {30 * s, 0, 12};
        At(out, FigurePart::RightArm).euler = {-30 * s, 0, -12};
        At(out, FigurePart::LeftSkate).euler = {0, -10 * left, 0};
        At(out, FigurePart::RightSkate).euler = {0, 10 * right, 0};
        break;
    }
    case ClipPose::Jump: {
        // Tucks in during the first quarter and holds.
        float tuck = std::min(phase * 4, 1.0f);
        // Phase 0.125 gives a tuck of 0.5 and leg turns of 22.5; from 0.25 on they hold at 45.
        At(out, FigurePart::Body).euler = {12 * tuck, 0, 0};
        At(out, FigurePart::Body).shift = {0, -0.08f * tuck, 0};
        At(out, FigurePart::LeftLeg).euler = {45 * tuck, 0, -6 * tuck};
        At(out, FigurePart::RightLeg).euler = {45 * tuck, 0, 6 * tuck};
        At(out, FigurePart::LeftArm).euler = {-20 * tuck, 0, 55 * tuck};
        At(out, FigurePart::RightArm).euler = {-20 * tuck, 0, -55 * tuck};
        break;
    }
    case ClipPose::Wave:
        At(out, FigurePart::Body).euler = {0, 10 * s, 0};
        // The doubled angle waves the arm twice a cycle, between -170 and -130, while the body and
        // head turn once.
        At(out, FigurePart::RightArm).euler = {0, 0, -150 + 20 * std::sin(2 * turn)};
        At(out, FigurePart::LeftArm).euler = {0, 0, 8};
        At(out, FigurePart::Head).euler = {0, 8 * s, 0};
        break;
    }
    for (PartOffset& o : out) {
        // Scales the constant parts too, so amplitude 0 gives the rest pose.
        o.euler *= amplitude;
        o.shift *= amplitude;
    }
}

// Weight 0 gives `from` and 1 gives `to`. Angles are mixed component by component: an arm going
// from -12 to -150 stands at -81 halfway. `out` may be one of the inputs, as each entry depends
// only on the same entry.
void BlendPoses(const FigureOffsets& from, const FigureOffsets& to, float weight, FigureOffsets& out) {
    for (size_t i = 0; i < out.size(); ++i) {
        out[i].euler = Vec3::Lerp(from[i].euler, to[i].euler, weight);
        out[i].shift = Vec3::Lerp(from[i].shift, to[i].shift, weight);
    }
}

// The match is exact, and on failure `v` keeps its value.
bool FieldCodec<ClipPose>::Read(const Json& j, ClipPose& v, LoadContext& ctx) {
    if (j.is_string())
        for (size_t i = 0; i < kPoseNames.size(); ++i)
            if (j.get<std::string>() == kPoseNames[i]) {
                v = static_cast<ClipPose>(i);
                return true;
            }
    return ctx.Fail("expected one of idle, stride, jump, wave");
}

Json FieldCodec<ClipPose>::Write(ClipPose v, const SaveContext&) {
    return kPoseNames[static_cast<size_t>(v)];
}

} // namespace Engine
