#pragma once

#include "platform/physics/Joint.h"

namespace Engine {

// Turns about `axis` through `anchor` only, within [minLimit, maxLimit] degrees of the rest pose
// when `useLimits` is set.
class HingeJoint : public Joint {
public:
    HingeJoint() : Joint(JointKind::Hinge) {}

    static void Describe(FieldList<HingeJoint>& f) {
        f.Add("connectedBody", &HingeJoint::connectedBody_)
            .Add("anchor", &HingeJoint::anchor_)
            .Add("axis", &HingeJoint::axis_)
            .Add("enableCollision", &HingeJoint::enableCollision_)
            .Add("useLimits", &HingeJoint::useLimits_)
            .Add("minLimit", &HingeJoint::minLimit_)
            .Add("maxLimit", &HingeJoint::maxLimit_);
    }

    [[nodiscard]] bool useLimits() const { return useLimits_; }
    [[nodiscard]] float minLimit() const { return minLimit_; }
    [[nodiscard]] float maxLimit() const { return maxLimit_; }
    void SetLimits(bool use, float minDegrees, float maxDegrees) {
        useLimits_ = use;
        minLimit_ = minDegrees;
        maxLimit_ = maxDegrees;
        SettingsChanged();
    }

private:
    bool useLimits_ = false;
    float minLimit_ = -90; // degrees
    float maxLimit_ = 90;  // degrees
};

} // namespace Engine
