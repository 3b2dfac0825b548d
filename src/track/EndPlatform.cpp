/*
 * Plays one thud for a falling ragdoll, using a Joint on the touching collider's object to tell a
 * limb from other bodies. The flag is not reset, so the sound plays once per platform.
 */
#include "track/EndPlatform.h"

#include "core/AudioManager.h"
#include "platform/core/Object.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Joint.h"
#include "track/ContentValidator.h"

void EndPlatform::Validate(const EndPlatform& platform, ContentReport& report) {
    const Engine::Collider* collider = platform.object().GetComponent<Engine::Collider>();
    if (!collider || collider->isTrigger())
        report.Breach(
            platform.object(),
            "an ending platform needs a solid collider on its own object for the ragdoll to land on");
}

void EndPlatform::OnCollisionEnter(const Engine::Collision& collision) {
    if (_hasPlayed || !collision.collider) return;
    if (!collision.collider->object().GetComponent<Engine::Joint>()) return;
    // Set only after the joint test, so something else landing earlier does not use up the thud.
    _hasPlayed = true;
    Managers::AudioManager::Instance().PlayBodyFallSound();
}
