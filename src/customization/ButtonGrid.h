#pragma once

#include "platform/core/Component.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/Vec2.h"

#include <vector>

namespace Engine {
class RectTransform;
}

// Lays out the menu buttons made at run time: its active children in rows of `columns` cells from
// the top of its rectangle down, each row centred. Runs after the frame's updates, so buttons
// made in a frame are in place when it is drawn.
class ButtonGrid : public Engine::Component {
public:
    Vec2 cellSize{200, 200}; // canvas units
    Vec2 spacing{24, 24};
    int columns = 4;

    static void Describe(Engine::FieldList<ButtonGrid>& f);

    void LateUpdate() override;

private:
    std::vector<Engine::RectTransform*> cells_; // reused, so a settled menu allocates nothing
};
