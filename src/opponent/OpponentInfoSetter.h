#pragma once

#include "platform/core/Component.h"
#include "platform/core/Weak.h"
#include "platform/sequence/Sequence.h"

namespace Engine {
class Camera;
class SpriteRenderer;
class TextMesh3D;
} // namespace Engine

// The opponent's floating label: its flag, a made-up name and its place. The flag and the name
// are drawn once on start, flag first, from the level's tables (see NameGenerator); the place
// follows OnPlayerLead, "2nd" while the player leads, and shows the content's text until then.
// Content: a SpriteRenderer on this object, the name's TextMesh3D on child 0, the place's on
// child 1; the scene's main camera.
class OpponentInfoSetter : public Engine::Component {
public:
    void Start() override;
    void Update() override;

    void CacheComponents();
    void SetInfo();
    void OnPlayerLead(bool b);
    // Once the race is decided the places mean nothing, and the label would sit on the wall.
    void HideLabel();
    void OnSetProgress(int racer, float progress);
    // Pops the label in from nothing; nothing in the game calls it yet.
    void ScaleUp();

private:
    Engine::Sequence ScaleUpRoutine(float duration);

    Engine::Weak<Engine::SpriteRenderer> _flagSprite;
    Engine::Weak<Engine::TextMesh3D> _nameLabel;
    Engine::Weak<Engine::TextMesh3D> placement;
    Engine::Weak<Engine::Camera> cam;
};
