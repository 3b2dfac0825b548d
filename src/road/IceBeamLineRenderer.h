#pragma once

#include "platform/core/Component.h"
#include "platform/core/Vec3.h"
#include "platform/core/Weak.h"

namespace Engine {
class LineRenderer;
}

// A two-point line from this object to a point the bus names through OnPointPositionChange.
// Nothing raises that event in the game today, so the line keeps the points its content gives.
class IceBeamLineRenderer : public Engine::Component {
public:
    void Start() override;

    void SetDirection(Vec3 pos);

private:
    Engine::Weak<Engine::LineRenderer> line;
};
