#pragma once

#include "platform/physics/Joint.h"

namespace Engine {

// A ball and socket for ragdoll limbs: it twists about `axis` within [lowTwistLimit,
// highTwistLimit] degrees and swings the twist axis within a cone, up to `swing1Limit` degrees
// about `swingAxis` and `swing2Limit` degrees about the axis square to both.
class CharacterJoint : public Joint {
public:
    CharacterJoint() : Joint(JointKind::Character) {}

    static void Describe(FieldList<CharacterJoint>& f) {
        f.Add("connectedBody", &CharacterJoint::connectedBody_)
            .Add("anchor", &CharacterJoint::anchor_)
            .Add("axis", &CharacterJoint::axis_)
            .Add("enableCollision", &CharacterJoint::enableCollision_)
            .Add("swingAxis", &CharacterJoint::swingAxis_)
            .Add("lowTwistLimit", &CharacterJoint::lowTwistLimit_)
            .Add("highTwistLimit", &CharacterJoint::highTwistLimit_)
            .Add("swing1Limit", &CharacterJoint::swing1Limit_)
            .Add("swing2Limit", &CharacterJoint::swing2Limit_);
    }

    [[nodiscard]] Vec3 swingAxis() const { return swingAxis_; }
    [[nodiscard]] float lowTwistLimit() const { return lowTwistLimit_; }
    [[nodiscard]] float highTwistLimit() const { return highTwistLimit_; }
    [[nodiscard]] float swing1Limit() const { return swing1Limit_; }
    [[nodiscard]] float swing2Limit() const { return swing2Limit_; }
    void SetLimits(float lowTwist, float highTwist, float swing1, float swing2) {
        lowTwistLimit_ = lowTwist;
        highTwistLimit_ = highTwist;
        swing1Limit_ = swing1;
        swing2Limit_ = swing2;
        SettingsChanged();
    }

private:
    Vec3 swingAxis_ = Vec3::Up(); // in this object's local space
    float lowTwistLimit_ = -20;   // degrees
    float highTwistLimit_ = 70;   // degrees
    float swing1Limit_ = 40;      // degrees
    float swing2Limit_ = 40;      // degrees
};

} // namespace Engine
