/*
 * Hides the panel in Awake and from then on uses the panel's own active flag as the open state, so
 * no separate flag is kept.
 */
#include "ui/PauseOverlay.h"

#include "platform/core/Object.h"
#include "platform/ui/Graphic.h"

namespace UI {

void PauseOverlay::Awake() {
    Engine::Object& panel = transform().GetChild(0)->object();
    panel_ = panel.weak();
    button_ = Engine::WeakRef(panel.GetComponent<Engine::Button>());
    panel.SetActive(false);
}

void PauseOverlay::Show(bool open) {
    panel_->SetActive(open);
}

bool PauseOverlay::isOpen() const {
    return panel_->activeSelf();
}

} // namespace UI
