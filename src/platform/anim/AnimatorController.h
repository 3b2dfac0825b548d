#pragma once

#include "platform/anim/FigurePose.h"
#include "platform/core/FieldCodec.h"

#include <memory>
#include <string>
#include <vector>

namespace Engine {

// A call to a receiver's member function, by name, when a clip's playback passes `time` seconds.
struct AnimationEvent {
    float time = 0;
    std::string function;

    static void Describe(FieldList<AnimationEvent>& f) {
        f.Add("time", &AnimationEvent::time).Add("function", &AnimationEvent::function);
    }
};

// One state of an animator: a procedural clip and the events along it.
struct AnimatorState {
    std::string name;
    ClipPose pose = ClipPose::Idle;
    float length = 1; // seconds of one cycle at speed 1
    bool loop = true;
    float amplitude = 1;
    std::vector<AnimationEvent> events;

    static void Describe(FieldList<AnimatorState>& f) {
        f.Add("name", &AnimatorState::name)
            .Add("pose", &AnimatorState::pose)
            .Add("length", &AnimatorState::length)
            .Add("loop", &AnimatorState::loop)
            .Add("amplitude", &AnimatorState::amplitude)
            .Add("events", &AnimatorState::events);
    }
};

// Holds when the bool parameter equals `value`, or when the trigger is set (`value` unused).
struct AnimatorCondition {
    std::string parameter;
    bool value = true;

    static void Describe(FieldList<AnimatorCondition>& f) {
        f.Add("parameter", &AnimatorCondition::parameter).Add("value", &AnimatorCondition::value);
    }
};

// From state `from` ("Any" for every other state) to `to` once every condition holds, and with
// `atEnd` not before the current clip has played through once. Taking it consumes its triggers.
struct AnimatorTransition {
    std::string from = "Any";
    std::string to;
    std::vector<AnimatorCondition> conditions;
    bool atEnd = false;
    float duration = 0.15f; // seconds the two poses are blended

    static void Describe(FieldList<AnimatorTransition>& f) {
        f.Add("from", &AnimatorTransition::from)
            .Add("to", &AnimatorTransition::to)
            .Add("conditions", &AnimatorTransition::conditions)
            .Add("atEnd", &AnimatorTransition::atEnd)
            .Add("duration", &AnimatorTransition::duration);
    }
};

// The states, parameters and transitions that animators share; the first state is the entry
// state. Transitions are tried in order each frame and at most one is taken.
struct AnimatorController {
    std::vector<std::string> bools;
    std::vector<std::string> triggers;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    std::string path; // the file it was read from, not a setting; empty when inline

    static void Describe(FieldList<AnimatorController>& f) {
        f.Add("bools", &AnimatorController::bools)
            .Add("triggers", &AnimatorController::triggers)
            .Add("states", &AnimatorController::states)
            .Add("transitions", &AnimatorController::transitions);
    }

    // Index of the state, or -1.
    [[nodiscard]] int FindState(std::string_view name) const;
    // False with `error` set when a transition names a missing state or parameter.
    [[nodiscard]] bool Check(std::string& error) const;

    // Reads and caches a controller file ("animators/skater.json"); one instance per path.
    static bool Load(const std::string& path, std::shared_ptr<const AnimatorController>& out,
                     std::string& error);
};

// A controller setting: a file path, an inline object, or null.
template <> struct FieldCodec<std::shared_ptr<const AnimatorController>> {
    static bool Read(const Json& j, std::shared_ptr<const AnimatorController>& v, LoadContext& ctx);
    static Json Write(const std::shared_ptr<const AnimatorController>& v, const SaveContext& save);
    static void Copy(std::shared_ptr<const AnimatorController>& d,
                     const std::shared_ptr<const AnimatorController>& s, const CloneContext&) {
        d = s;
    }
};

} // namespace Engine
