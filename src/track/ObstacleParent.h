#pragma once

#include "platform/core/Component.h"
#include "platform/core/FieldCodec.h"
#include "track/ObstacleType.h"

// Sits on the root of every obstacle template and says which kind the template is. The level
// generator reads it to cap the kinds in a course; the obstacles on the template's children read
// their kind from it.
class ObstacleParent : public Engine::Component {
public:
    ObstacleType type = ObstacleType::stable;

    static void Describe(Engine::FieldList<ObstacleParent>& f) { f.Add("type", &ObstacleParent::type); }

    [[nodiscard]] ObstacleType Type() const { return type; }
};
