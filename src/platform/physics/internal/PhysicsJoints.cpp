#include "platform/physics/internal/ScenePoses.h"

#include "platform/physics/CharacterJoint.h"
#include "platform/physics/HingeJoint.h"

#include <cmath>

namespace Engine::internal {

namespace {

constexpr float kRadians = 3.14159265358979f / 180.0f;

Vec3 Perpendicular(Vec3 v) {
    Vec3 p = Vec3::Cross(v, std::fabs(v.y) < 0.9f ? Vec3::Up() : Vec3::Right());
    return p.Normalized();
}

btMatrix3x3 Basis(Vec3 x, Vec3 y, Vec3 z) {
    return btMatrix3x3(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
}

} // namespace

void PhysicsScene::BuildJoint(JointRecord& record) {
    Joint& joint = *record.joint;
    BodyRecord* a = BodyOn(joint.object());
    Rigidbody* connected = joint.connectedBody();
    BodyRecord* b = connected ? connected->record_ : nullptr;
    for (BodyRecord* body : {a, b})
        if (body && body->parked) EnterWorld(*body);
    if (!a || !a->inWorld || (connected && (!b || !b->inWorld)) || a == b) {
        pendingJoints_ = true; // tried again at the next sync
        return;
    }
    const Transform& t = joint.transform();
    Quat rotation = t.rotation();
    Vec3 axis = (rotation * joint.axis()).Normalized();
    if (axis.SqrLength() == 0) axis = rotation * Vec3::Right();
    btTransform frame;
    frame.setOrigin(ToBullet(t.TransformPoint(joint.anchor())));
    btTransform twist = btTransform::getIdentity();

    if (joint.kind() == JointKind::Hinge) {
        // Bullet turns a hinge about its frame's z axis.
        Vec3 x = Perpendicular(axis);
        frame.setBasis(Basis(x, Vec3::Cross(axis, x), axis));
    } else {
        // Bullet twists a cone about its frame's x axis, within a range centred on the rest pose;
        // centring it on the middle of ours turns the first frame by that middle.
        const auto& character = static_cast<const CharacterJoint&>(joint);
        Vec3 swing = rotation * character.swingAxis();
        Vec3 y = (swing - axis * Vec3::Dot(swing, axis)).Normalized();
        if (y.SqrLength() == 0) y = Perpendicular(axis);
        frame.setBasis(Basis(axis, y, Vec3::Cross(axis, y)));
        float middle = (character.lowTwistLimit() + character.highTwistLimit()) * 0.5f * kRadians;
        twist.setRotation(btQuaternion(btVector3(1, 0, 0), middle));
    }
    btTransform inA = a->body->getWorldTransform().inverse() * frame * twist;
    btTransform inB = b ? b->body->getWorldTransform().inverse() * frame : frame;

    if (joint.kind() == JointKind::Hinge) {
        const auto& hinge = static_cast<const HingeJoint&>(joint);
        auto constraint = b ? std::make_unique<btHingeConstraint>(*a->body, *b->body, inA, inB)
                            : std::make_unique<btHingeConstraint>(*a->body, inA);
        if (hinge.useLimits()) constraint->setLimit(hinge.minLimit() * kRadians, hinge.maxLimit() * kRadians);
        record.constraint = std::move(constraint);
    } else {
        const auto& character = static_cast<const CharacterJoint&>(joint);
        auto constraint = b ? std::make_unique<btConeTwistConstraint>(*a->body, *b->body, inA, inB)
                            : std::make_unique<btConeTwistConstraint>(*a->body, inA);
        float twistSpan = std::max(character.highTwistLimit() - character.lowTwistLimit(), 0.0f) * 0.5f;
        // Bullet's first swing span is about the frame's z axis, the second about its y axis.
        constraint->setLimit(character.swing2Limit() * kRadians, character.swing1Limit() * kRadians,
                             twistSpan * kRadians);
        record.constraint = std::move(constraint);
    }
    dynamics_->addConstraint(record.constraint.get(), !joint.enableCollision());
    record.a = a;
    record.b = b;
    record.dirty = false;
}

void PhysicsScene::ReleaseJoint(JointRecord& record) {
    if (record.constraint) {
        dynamics_->removeConstraint(record.constraint.get());
        record.constraint.reset();
    }
    record.a = nullptr;
    record.b = nullptr;
    record.dirty = true;
    pendingJoints_ = true;
}

} // namespace Engine::internal
