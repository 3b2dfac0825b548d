#pragma once

#include "platform/core/FieldCodec.h"
#include "platform/core/Vec3.h"

#include <array>

namespace Engine {

// The parts of a figure that procedural clips move, found among the animated object's
// descendants by these names: "Body", "Head", "LeftArm", "RightArm", "LeftLeg", "RightLeg",
// "LeftSkate", "RightSkate". A figure may lack any of them.
enum class FigurePart { Body, Head, LeftArm, RightArm, LeftLeg, RightLeg, LeftSkate, RightSkate, Count };
inline constexpr int kFigurePartCount = static_cast<int>(FigurePart::Count);
[[nodiscard]] const char* FigurePartName(FigurePart part);

// The built-in movements: a breathing stand, a skating stride (one left and one right push per
// cycle), a tucked jump, and a waving pose for previews. Content names them in lower case.
enum class ClipPose { Idle, Stride, Jump, Wave };

// How far each part is moved from its rest pose: a turn in Euler degrees and a shift in the
// parent's units, both applied on top of the rest pose.
struct PartOffset {
    Vec3 euler;
    Vec3 shift;
};
using FigureOffsets = std::array<PartOffset, kFigurePartCount>;

// The offsets of `pose` at `phase` (0..1 through the clip), scaled by `amplitude`.
void EvaluatePose(ClipPose pose, float phase, float amplitude, FigureOffsets& out);
void BlendPoses(const FigureOffsets& from, const FigureOffsets& to, float weight, FigureOffsets& out);

template <> struct FieldCodec<ClipPose> {
    static bool Read(const Json& j, ClipPose& v, LoadContext& ctx);
    static Json Write(ClipPose v, const SaveContext&);
    static void Copy(ClipPose& d, const ClipPose& s, const CloneContext&) { d = s; }
};

} // namespace Engine
