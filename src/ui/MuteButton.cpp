/*
 * Keeps a muted flag, the button's colour and the audio mix in step. Start derives the flag from
 * the mix's target snapshot, each click flips it and starts a fade, and the level's end drops the
 * click listener.
 */
#include "ui/MuteButton.h"

#include "core/AudioManager.h"
#include "core/EventManager.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/services/Haptics.h"
#include "platform/ui/Graphic.h"

namespace UI {

void MuteButton::Describe(Engine::FieldList<MuteButton>& f) {
    f.Add("normalSnapshot", &MuteButton::normalSnapshot).Add("mutedSnapshot", &MuteButton::mutedSnapshot);
}

void MuteButton::Start() {
    _button = Engine::WeakRef(object().GetComponent<Engine::Button>());
    _image = Engine::WeakRef(object().GetComponent<Engine::Image>());
    // Read before the recolouring below, so a button that starts muted still knows the colour to
    // return to.
    _offColor = _image->color;
    // The mix outlives the scene, so a level opened after a mute starts muted and says so.
    _isMuted = mutedSnapshot && world().System<Engine::AudioSystem>().mixer().target() == mutedSnapshot->name;
    _image->color = _isMuted ? _onColor : _offColor;
    _button->onClick.AddListener(this, &MuteButton::MuteSound);
    Managers::EventManager::Instance().ONLevelEnd.Subscribe(this, &MuteButton::ONLevelEnd);
}

void MuteButton::MuteSound() {
    _isMuted = !_isMuted;
    _image->color = _isMuted ? _onColor : _offColor;
    world().System<Engine::AudioSystem>().mixer().TransitionTo(_isMuted ? *mutedSnapshot : *normalSnapshot,
                                                               0.2f);
    Managers::AudioManager::Instance().PlayButtonClick();
    Engine::Haptics::Pop();
}

// Only the click listener goes: the flag, the colour and the mix stay as they were.
void MuteButton::ONLevelEnd(bool) {
    _button->onClick.RemoveListener(this, &MuteButton::MuteSound);
}

} // namespace UI
