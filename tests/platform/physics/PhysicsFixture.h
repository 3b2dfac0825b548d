/*
 * Shared pieces for the physics tests: a fixture that owns a world and adds objects, colliders and
 * bodies in one call, a component that logs contacts, a strip-shaped road and a three-part
 * ragdoll. Tests make their objects first, then call Step so that the world runs the physics and
 * the logs fill up. The objects belong to the world; the helpers hand out references and pointers
 * into it, which must not outlive it.
 */
#pragma once

#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace PhysicsTesting {

// Records the contacts its object is told about.
struct ContactLog : Engine::Component {
    std::vector<std::string> triggers; // the other colliders' object names
    std::vector<Engine::Collision> collisions;
    // Stores the name, not the collider, so the entry stays readable after the other object is
    // gone.
    void OnTriggerEnter(Engine::Collider& other) override { triggers.push_back(other.object().name); }
    void OnCollisionEnter(const Engine::Collision& c) override { collisions.push_back(c); }
};

class PhysicsTest : public ::testing::Test {
protected:
    Engine::Object& Make(const std::string& name, Vec3 position, int layer = 0,
                         Engine::Object* parent = nullptr) {
        Engine::Object& o = world.CreateObject(name, parent ? &parent->transform() : nullptr);
        o.layer = layer;
        o.transform().SetPosition(position);
        return o;
    }
    Engine::BoxCollider& Box(Engine::Object& o, Vec3 size, bool trigger = false) {
        auto& box = o.AddComponent<Engine::BoxCollider>();
        box.SetSize(size);
        box.SetTrigger(trigger);
        return box;
    }
    Engine::SphereCollider& Ball(Engine::Object& o, float radius, bool trigger = false) {
        auto& ball = o.AddComponent<Engine::SphereCollider>();
        ball.SetRadius(radius);
        ball.SetTrigger(trigger);
        return ball;
    }
    Engine::Rigidbody& Body(Engine::Object& o, bool kinematic = false, bool gravity = true) {
        auto& rb = o.AddComponent<Engine::Rigidbody>();
        rb.SetKinematic(kinematic);
        rb.SetUseGravity(gravity);
        return rb;
    }
    // One frame of exactly one physics step each.
    void Step(int steps = 1) {
        for (int i = 0; i < steps; ++i)
            world.Frame(world.time().fixedDeltaTime);
    }

    // Declared before physics, whose initialiser calls into it; members are initialised in the
    // order they are declared.
    Engine::World world;
    Engine::PhysicsWorld& physics = world.System<Engine::PhysicsWorld>();
};

} // namespace PhysicsTesting

namespace PhysicsTesting {

// A flat strip 4 wide along z, two triangles a segment, facing up; `height` may vary along it.
template <class Height>
void Strip(std::vector<Vec3>& vertices, std::vector<uint32_t>& triangles, float z0, float length,
           int segments, Height height) {
    vertices.clear();
    triangles.clear();
    for (int i = 0; i <= segments; ++i) {
        // Worked out from i rather than summed step by step, so rounding does not build up along
        // the strip. segments must be at least 1, or this divides zero by zero.
        float z = z0 + length * static_cast<float>(i) / static_cast<float>(segments);
        vertices.push_back({-2, height(z), z});
        vertices.push_back({2, height(z), z});
    }
    for (uint32_t i = 0; i < static_cast<uint32_t>(segments); ++i) {
        uint32_t a = 2 * i;
        // Row i holds vertices 2i (left) and 2i + 1 (right). Segment 1 gives (2, 4, 3) and (3, 4,
        // 5); this winding makes the normals point up, and swapping two indices would turn the
        // triangle over.
        triangles.insert(triangles.end(), {a, a + 2, a + 1, a + 1, a + 2, a + 3});
    }
}

} // namespace PhysicsTesting

#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/HingeJoint.h"

namespace PhysicsTesting {

// Hips, chest and head, each a child of the one before, held kinematic with trigger colliders as
// they are during a race. The chest swings on the hips, the head nods on the chest.
struct Ragdoll {
    Engine::Object* hips;
    Engine::Object* chest;
    Engine::Object* head;

    static Ragdoll Build(Engine::World& world, Vec3 at, Engine::Transform* parent = nullptr) {
        // Every offset is counted from `at`, not from the part above, so the head's 0.95 is 0.45
        // above the chest's 0.5.
        auto part = [&](const char* name, Vec3 offset, Engine::Transform* under) -> Engine::Object& {
            Engine::Object& o = world.CreateObject(name, under);
            o.transform().SetPosition(at + offset);
            o.AddComponent<Engine::Rigidbody>().SetKinematic(true);
            return o;
        };
        Ragdoll r;
        r.hips = &part("hips", {}, parent);
        r.chest = &part("chest", {0, 0.5f, 0}, &r.hips->transform());
        r.head = &part("head", {0, 0.95f, 0}, &r.chest->transform());
        for (Engine::Object* o : {r.hips, r.chest}) {
            auto& capsule = o->AddComponent<Engine::CapsuleCollider>();
            capsule.SetRadius(0.15f);
            capsule.SetHeight(0.5f);
            capsule.SetTrigger(true);
        }
        auto& skull = r.head->AddComponent<Engine::SphereCollider>();
        skull.SetRadius(0.15f);
        skull.SetTrigger(true);
        auto& spine = r.chest->AddComponent<Engine::CharacterJoint>();
        spine.SetConnectedBody(r.hips->GetComponent<Engine::Rigidbody>());
        // 0.25 below the chest's origin at 0.5, so the spine pivots midway between hips and chest.
        spine.SetAnchor({0, -0.25f, 0});
        spine.SetAxis(Vec3::Up());
        auto& neck = r.head->AddComponent<Engine::HingeJoint>();
        neck.SetConnectedBody(r.chest->GetComponent<Engine::Rigidbody>());
        // 0.95 - 0.2 puts the neck's pivot 0.75 above the hips.
        neck.SetAnchor({0, -0.2f, 0});
        neck.SetLimits(true, -40, 40);
        return r;
    }

    [[nodiscard]] std::vector<Engine::Object*> parts() const { return {hips, chest, head}; }

    // What the game does when the skater falls: every body live, every collider solid.
    void MakeLive() const {
        // Each part has one collider, so asking for the base type finds its capsule or sphere. The
        // method can be const because it changes the objects pointed to, not the pointers.
        for (Engine::Object* o : parts()) {
            o->GetComponent<Engine::Rigidbody>()->SetKinematic(false);
            o->GetComponent<Engine::Collider>()->SetTrigger(false);
        }
    }
};

} // namespace PhysicsTesting
