#pragma once

#include "platform/core/Component.h"
#include "platform/render/Material.h"

// Scrolls the player's road texture: still before the level starts, 3 uv units a second while
// racing, 4.5 during a boost, stopped by a game over. Content: a MeshRenderer on this object
// whose material has "_ScrollSpeed"; the component works on the renderer's own copy of it.
class RoadVisualizer : public Engine::Component {
public:
    void Start() override;

    void OnLevelStart();
    void ChangeSpeed(bool b);
    void OnGameOver();
    void SetSpeed(float f);

private:
    Engine::Material* mat = nullptr; // owned by the renderer on this object
    int scrollSpeedHash = Engine::Material::PropertyToID("_ScrollSpeed");
};
