#pragma once

#include "platform/core/Component.h"
#include "platform/render/Material.h"

// Scrolls the opponent's road texture: still until the level starts, 3 uv units a second while
// racing, 12 times the spacing on each boost switch, stopped by the opponent's death (the road
// calls SetSpeed for both). A game over or a win leaves it running. Content: a MeshRenderer on
// this object whose material has "_ScrollSpeed"; the component works on the renderer's own copy.
class OpponentRoadVisualizer : public Engine::Component {
public:
    void Start() override;

    void OnLevelStart();
    void SetSpeed(float f);
    // Nothing calls these two; the road sets the speed itself.
    void OnSpeedChange(float target);
    void OnDeath();

    [[nodiscard]] float speed() const;

private:
    Engine::Material* mat = nullptr; // owned by the renderer on this object
    int scrollSpeedHash = Engine::Material::PropertyToID("_ScrollSpeed");
};
