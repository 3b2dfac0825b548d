#pragma once

#include "platform/anim/AnimatorController.h"
#include "platform/anim/FigurePose.h"
#include "platform/core/Component.h"
#include "platform/core/Quat.h"
#include "platform/render/NameId.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// Plays the states of a controller on a figure: each frame (while enabled) it takes the first
// transition whose conditions hold, advances the current clip by the frame's game time times
// `speed`, fires the clip's events that the playback passed, and poses the figure's parts (see
// FigurePart) from their rest poses, blending over a transition's duration. A disabled animator
// leaves the figure in its last pose.
//
// Events call member functions registered by name with AddEventReceiver, normally by components
// of the same object in their Start. An event with no receiver is skipped; a receiver whose
// component is gone is skipped too. Parameters are bools and triggers, by name or by the id that
// StringToHash gives; a trigger stays set until a transition consumes it or it is reset.
class Animator : public Component {
public:
    std::shared_ptr<const AnimatorController> controller;
    float speed = 1; // playback rate; 0 holds the pose

    static void Describe(FieldList<Animator>& f) {
        f.Add("controller", &Animator::controller).Add("speed", &Animator::speed);
    }

    void Awake() override;
    void Update() override;

    [[nodiscard]] static int StringToHash(std::string_view name) { return NameId(name); }

    void SetBool(int id, bool value);
    void SetBool(std::string_view name, bool value) { SetBool(StringToHash(name), value); }
    [[nodiscard]] bool GetBool(int id) const;
    [[nodiscard]] bool GetBool(std::string_view name) const { return GetBool(StringToHash(name)); }
    void SetTrigger(int id);
    void SetTrigger(std::string_view name) { SetTrigger(StringToHash(name)); }
    void ResetTrigger(int id);
    void ResetTrigger(std::string_view name) { ResetTrigger(StringToHash(name)); }
    [[nodiscard]] bool IsTriggerSet(int id) const;

    template <class T>
    requires std::is_base_of_v<Component, T>
    void AddEventReceiver(std::string_view function, T* receiver, void (T::*method)()) {
        receivers_.push_back({NameId(function), [target = WeakRef(receiver), method] {
                                  if (T* t = target.Get()) (t->*method)();
                              }});
    }

    // Finds the figure's parts again and takes their current poses as rest poses; for figures
    // whose parts change after Awake.
    void Rebind();
    // Jumps to a state at its start, without a blend; false when there is no such state.
    bool Play(std::string_view state);
    // Moves the animation by `dt` seconds of playback, as Update does with the frame time.
    void Advance(float dt);

    [[nodiscard]] const AnimatorState* currentState() const;
    [[nodiscard]] bool IsInState(std::string_view state) const;
    // Seconds into the current state's clip (wrapped for a looping clip).
    [[nodiscard]] float stateTime() const { return time_; }
    [[nodiscard]] bool isInTransition() const { return fadeLeft_ > 0; }

private:
    struct Parameter {
        int id;
        bool trigger;
        bool value;
    };
    struct Receiver {
        int function;
        std::function<void()> call;
    };
    struct Bound {
        Weak<Object> part;
        Vec3 restPosition;
        Quat restRotation;
        // The turn last written and what it made, so a part whose pose holds is not written again.
        EulerMemo turn;
        Vec3 euler;
        Quat rotation;
        bool posed = false;
    };

    Parameter* Find(int id);
    [[nodiscard]] const Parameter* Find(int id) const;
    void TakeTransition();
    void FireEvents(const AnimatorState& state, float from, float to);
    void Fire(const std::string& function);
    void ApplyPose();

    struct Condition {
        int parameter;
        bool trigger;
        bool value;
    };
    struct Transition {
        int from; // -1 for any state
        int to;
        std::vector<Condition> conditions;
        bool atEnd;
        float duration;
    };

    void Resolve();

    std::vector<Parameter> parameters_;
    std::vector<Transition> transitions_;
    const AnimatorController* resolvedFor_ = nullptr;
    std::deque<Receiver> receivers_; // a deque, so a receiver added from an event leaves the others in place
    std::vector<Bound> parts_;       // one per FigurePart, unbound when the figure lacks it
    int state_ = -1;
    float time_ = 0;
    float played_ = 0; // seconds played in this state, unwrapped
    int previous_ = -1;
    float previousTime_ = 0;
    float fadeLeft_ = 0;
    float fadeLength_ = 0;
    FigureOffsets scratchA_{}, scratchB_{};
};

} // namespace Engine
