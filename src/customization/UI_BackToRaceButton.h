#pragma once

#include "platform/core/Component.h"

// Leaves the dresser for the level played last; the dresser stores the choice as it goes. When
// the dresser was opened on its own, with no levels in the run, it ends the run instead. Binds
// itself to the button on its object.
class UI_BackToRaceButton : public Engine::Component {
public:
    void Start() override;
    void BackToRace();
};
