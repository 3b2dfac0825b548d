/*
 * Prepares the run and then leaves the loading scene. Awake applies the frame rate and saved
 * settings, starts or activates the social platform, and launches the routine that waits and loads
 * the level. The routine does not wait for the social platform, so a slow or failed initialisation
 * does not hold up the load.
 */
#include "core/LoadingManager.h"

#include "core/GameSettings.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/sequence/Sequencer.h"
#include "platform/services/AnalyticsService.h"
#include "platform/services/SocialPlatform.h"
#include "platform/storage/PreferenceStore.h"

namespace Managers {

void LoadingManager::Awake() {
    world().time().targetFrameRate = 60;
    GameSettings::Load().ApplyToRun(world());
    if (Engine::SocialPlatform::IsInitialized()) {
        Engine::SocialPlatform::ActivateApp();
    } else {
        // The callback may arrive after this component is gone, so it holds a weak reference and
        // then does nothing.
        Engine::SocialPlatform::Init([self = Engine::WeakRef(this)] {
            if (LoadingManager* manager = self.Get()) manager->InitCallback();
        });
    }
    Engine::StartSequence(*this, LoadingRoutine());
}

void LoadingManager::InitCallback() {
    if (Engine::SocialPlatform::IsInitialized()) {
        Engine::SocialPlatform::SetAdvertiserTrackingEnabled(true);
        Engine::SocialPlatform::ActivateApp();
    } else {
        Engine::Log("the social platform failed to initialise");
    }
}

Engine::Sequence LoadingManager::LoadingRoutine() {
    Engine::PreferenceStore& prefs = Engine::PreferenceStore::Shared();
    // Read before the wait, so a change to the stored level during those two seconds does not
    // affect this load.
    int index = StoredLevel(world());
    co_await Engine::WaitSeconds(2.0f);
    // The key's presence is the flag and its value is not read, so the first-open event is sent
    // once per preference store.
    if (!prefs.HasKey("FirstPlayStart")) {
        Engine::AnalyticsService::Shared().NewProgressionEvent(Engine::ProgressionStatus::Start,
                                                               "GameFirstOpen");
        prefs.SetInt("FirstPlayStart", 1);
    }
    world().LoadScene(index);
}

// With 5 scenes, stored values 1 to 4 are kept, while 0, 5 or -2 become 1.
int LoadingManager::StoredLevel(const Engine::World& world) {
    Engine::PreferenceStore& prefs = Engine::PreferenceStore::Shared();
    int index = prefs.HasKey("LastLevel") ? prefs.GetInt("LastLevel") : 1;
    // A stored level that the build no longer has (a shorter build, a damaged value) opens level 1
    // instead of a scene that does not exist.
    if (index < 1 || index >= world.sceneCount()) index = 1;
    return index;
}

} // namespace Managers
