#pragma once

#include "platform/core/Component.h"
#include "platform/core/Weak.h"
#include "platform/sequence/Sequence.h"

namespace Engine {
class Camera;
class TextMesh3D;
} // namespace Engine

// The player's floating label: a name and a place. The name is the content's own text and is
// never written; the place follows OnPlayerLead, "1st" while the player leads, and shows the
// content's text until then. Content: the name's TextMesh3D on child 0, the place's on child 1;
// the scene's main camera.
class PlayerInfoController : public Engine::Component {
public:
    void Start() override;
    void Update() override;

    void CacheComponents();
    void OnPlayerLead(bool b);
    // Once the race is decided the places mean nothing, and the label would sit on the wall.
    void HideLabel();
    void OnSetProgress(int racer, float progress);
    // Pops the label in from nothing; nothing in the game calls it yet.
    void ScaleUp();

private:
    Engine::Sequence ScaleUpRoutine(float duration);

    Engine::Weak<Engine::TextMesh3D> _nameLabel;
    Engine::Weak<Engine::TextMesh3D> placement;
    Engine::Weak<Engine::Camera> cam;
};
