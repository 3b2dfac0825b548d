#pragma once

#include "platform/core/Component.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/Rgba.h"
#include "platform/core/Weak.h"

namespace Engine {
class Button;
class Image;
struct MixerSnapshot;
} // namespace Engine

namespace UI {

// Toggles the game's sound by fading the mix to the muted or the normal snapshot, and shows the
// state in its image's colour (red while muted). It stops reacting once the level has ended. The
// mix lives on across levels, so each level's button starts from the mix's state. Needs a button
// and an image on its object.
class MuteButton : public Engine::Component {
public:
    const Engine::MixerSnapshot* normalSnapshot = nullptr;
    const Engine::MixerSnapshot* mutedSnapshot = nullptr;
    Engine::Weak<Engine::Button> _button;
    bool _isMuted = false;
    Engine::Weak<Engine::Image> _image;
    Rgba _offColor;
    Rgba _onColor{1, 0, 0, 1};

    static void Describe(Engine::FieldList<MuteButton>& f);

    void Start() override;

    void MuteSound();
    void ONLevelEnd(bool isSuccess);
};

} // namespace UI
