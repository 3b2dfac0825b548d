#include "platform/physics/internal/ScenePoses.h"

#include "platform/physics/CharacterJoint.h"
#include "platform/physics/HingeJoint.h"

#include <algorithm>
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

// Between bodies that cannot move a constraint does nothing: Bullet leaves it out of every island.
bool Holds(const JointRecord& joint) {
    return !joint.a->kinematic || (joint.b && !joint.b->kinematic);
}

} // namespace

void PhysicsScene::BuildJoint(JointRecord& record) {
    Joint& joint = *record.joint;
    BodyRecord* a = BodyOn(joint.object());
    Rigidbody* connected = joint.connectedBody();
    BodyRecord* b = connected ? connected->record_ : nullptr;
    auto built = [](const BodyRecord* body) { return body->inWorld || body->parked; };
    if (!a || !built(a) || (connected && (!b || !built(b))) || a == b) {
        pendingJoints_ = true; // tried again at the next sync
        return;
    }
    // The frames are taken from the poses now, parked or not, so a joint is the same whenever
    // its constraint enters the simulation.
    for (BodyRecord* body : {a, b})
        if (body && body->parked && body->transform->changeCount() != body->syncedChanges) PushBody(*body);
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
    record.a = a;
    record.b = b;
    record.dirty = false;
    SetSolverIterations(joint);
    PlaceJoint(record);
}

void PhysicsScene::SetSolverIterations(Joint& joint) {
    JointRecord* record = joint.record_;
    if (!record || !record->constraint) return;
    // Bullet reads -1 as the world's number.
    record->constraint->setOverrideNumSolverIterations(joint.solverIterations() > 0 ? joint.solverIterations()
                                                                                    : -1);
}

bool PhysicsScene::Held(const BodyRecord& body) const {
    return std::any_of(joints_.begin(), joints_.end(), [&](const auto& j) {
        return j->constraint && (j->a == &body || j->b == &body) && Holds(*j);
    });
}

// A constraint that holds nothing waits outside the world, as do the bare bones only it joined.
void PhysicsScene::PlaceJoint(JointRecord& record) {
    bool holds = Holds(record);
    if (holds == record.inWorld) return;
    if (holds) {
        for (BodyRecord* body : {record.a, record.b})
            if (body && body->parked) EnterWorld(*body);
        dynamics_->addConstraint(record.constraint.get(), !record.joint->enableCollision());
        record.inWorld = true;
        return;
    }
    dynamics_->removeConstraint(record.constraint.get());
    record.inWorld = false;
    // A bare bone rebuilt before its partner turned kinematic too saw the joint still holding.
    for (BodyRecord* body : {record.a, record.b})
        if (body && body->inWorld && body->kinematic && body->children.empty() && !Held(*body)) {
            dynamics_->removeRigidBody(body->body.get());
            body->inWorld = false;
            body->parked = true;
        }
}

// A constraint entering the simulation lists itself, and the body it keeps from touching, on both
// its bodies, which for bones parked until a fall happens in play: linking the joints built
// outside, all at once, and unlinking them again leaves those lists their room.
void PhysicsScene::ReserveJointLinks() {
    auto waiting = [](const JointRecord& j) {
        return j.constraint && !j.inWorld && j.b && !j.joint->enableCollision();
    };
    for (auto& j : joints_)
        if (waiting(*j)) {
            j->a->body->addConstraintRef(j->constraint.get());
            j->b->body->addConstraintRef(j->constraint.get());
        }
    for (auto& j : joints_)
        if (waiting(*j)) {
            j->a->body->removeConstraintRef(j->constraint.get());
            j->b->body->removeConstraintRef(j->constraint.get());
        }
}

void PhysicsScene::ReleaseJoint(JointRecord& record) {
    if (record.constraint) {
        if (record.inWorld) dynamics_->removeConstraint(record.constraint.get());
        record.constraint.reset();
    }
    record.inWorld = false;
    record.a = nullptr;
    record.b = nullptr;
    record.dirty = true;
    pendingJoints_ = true;
}

} // namespace Engine::internal
