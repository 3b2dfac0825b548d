#pragma once

#include "platform/core/Component.h"

class ContentReport;

// The floor beyond the finish. The first limb of a ragdoll that lands on it (a body held by a
// joint) plays the thud; nothing else ever does, so a whole ragdoll landing thuds once.
class EndPlatform : public Engine::Component {
public:
    static void Validate(const EndPlatform& platform, ContentReport& report);

    void OnCollisionEnter(const Engine::Collision& collision) override;

private:
    bool _hasPlayed = false;
};
