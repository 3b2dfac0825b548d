#pragma once

#include "core/EventManager.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"

#include <cstdio>

// A small behaviour that exercises the engine and the command line without the game's
// content: its object wanders on the run's generator, a vertical drag lifts it, a touch starts a
// level on the bus as the play area will and its release ends it, and now and then it logs where
// it is. A run with the same seed and input traces the same lines; another seed or drag, others.
class DemoMover : public Engine::Component {
public:
    float wander = 1;      // units per second of random drift on each axis, at most
    float lift = 0.05f;    // units per unit of the vertical pointer axis
    float logInterval = 5; // game seconds between position lines

    static void Describe(Engine::FieldList<DemoMover>& f) {
        f.Add("wander", &DemoMover::wander);
        f.Add("lift", &DemoMover::lift);
        f.Add("logInterval", &DemoMover::logInterval);
    }

    void Update() override {
        Engine::World& w = world();
        Engine::Input& input = w.System<Engine::Input>();
        if (input.wentDown() && !inLevel_) {
            inLevel_ = true;
            Managers::EventManager::Instance().OnONLevelStart();
        }
        if (input.wentUp() && inLevel_) {
            inLevel_ = false;
            Managers::EventManager::Instance().OnONLevelEnd(true);
        }
        float dt = w.time().deltaTime;
        // One draw a statement: the order of a call's arguments is not fixed, the run's must be.
        float dx = RandomFloat(-wander, wander);
        float dy = RandomFloat(-wander, wander);
        float dz = RandomFloat(-wander, wander);
        transform().Translate(Vec3(dx, dy, dz) * dt + Vec3(0, input.VerticalAxis() * lift, 0));

        sinceLog_ += dt;
        if (logInterval > 0 && sinceLog_ >= logInterval) {
            sinceLog_ -= logInterval;
            Vec3 p = transform().position();
            char text[160];
            std::snprintf(text, sizeof text, "%s at %.3f %.3f %.3f", object().name.c_str(), p.x, p.y, p.z);
            Engine::Log(text);
        }
    }

private:
    bool inLevel_ = false;
    float sinceLog_ = 0;
};
