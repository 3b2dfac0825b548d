/*
 * Checks how the player's settings travel through the preference store into a running level. Raw
 * values or a saved GameSettings are read back through Load, which clamps them, and the last test
 * opens a level to see them arrive. The store is shared by the whole process, so a test closes it
 * before writing its own values.
 */
#include "app/GameComponents.h"
#include "core/GameSettings.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/World.h"
#include "platform/services/Haptics.h"
#include "platform/storage/PreferenceStore.h"
#include "road/RoadHandler.h"

#include <gtest/gtest.h>

#include <optional>

using Engine::PreferenceStore;

namespace {

TEST(GameSettings, StoredValuesAreReadBackClampedAndDefaultWhenMissing) {
    struct Case {
        const char* key;
        // Empty means the key is not written for this case, so Load has to fall back to its
        // default.
        std::optional<int> stored;
        int GameSettings::*field;
        int expected;
    };
    // Drag sensitivity is held to 50 to 200 and the volumes to 0 to 100, so 9000 comes back as 200
    // and -20 as 0.
    const Case cases[] = {
        {GameSettings::kDragSensitivityKey, std::nullopt, &GameSettings::dragSensitivity, 100},
        {GameSettings::kDragSensitivityKey, 150, &GameSettings::dragSensitivity, 150},
        {GameSettings::kDragSensitivityKey, 0, &GameSettings::dragSensitivity, 50},
        {GameSettings::kDragSensitivityKey, 9000, &GameSettings::dragSensitivity, 200},
        {GameSettings::kMusicVolumeKey, std::nullopt, &GameSettings::musicVolume, 100},
        {GameSettings::kMusicVolumeKey, 35, &GameSettings::musicVolume, 35},
        {GameSettings::kMusicVolumeKey, -20, &GameSettings::musicVolume, 0},
        {GameSettings::kEffectsVolumeKey, 140, &GameSettings::effectsVolume, 100},
    };
    for (const Case& c : cases) {
        PreferenceStore::CloseShared();
        if (c.stored) PreferenceStore::Shared().SetInt(c.key, *c.stored);
        EXPECT_EQ(GameSettings::Load().*c.field, c.expected) << c.key << " " << c.stored.value_or(-1);
    }
    PreferenceStore::CloseShared();
    PreferenceStore::Shared().SetInt(GameSettings::kVibrationKey, 7);
    EXPECT_TRUE(GameSettings::Load().vibration);
    PreferenceStore::Shared().SetInt(GameSettings::kVibrationKey, 0);
    EXPECT_FALSE(GameSettings::Load().vibration);
}

TEST(GameSettings, SaveWritesEachValueUnderItsKeyAndReadsBackTheSame) {
    PreferenceStore::CloseShared();
    GameSettings chosen;
    // The three numbers differ, so a value saved under another setting's key would not read back
    // equal.
    chosen.dragSensitivity = 175;
    chosen.musicVolume = 20;
    chosen.effectsVolume = 65;
    chosen.vibration = false;
    chosen.Save();
    EXPECT_EQ(PreferenceStore::Shared().GetInt(GameSettings::kMusicVolumeKey), 20);
    EXPECT_EQ(PreferenceStore::Shared().GetInt(GameSettings::kVibrationKey), 0);
    EXPECT_EQ(GameSettings::Load(), chosen);
}

TEST(GameSettings, AKeenerDragIsASmallerRoadDivisorNeverBelowOne) {
    struct Case {
        int percent, content, expected;
    };
    // The divisor is content x 100 / percent: 80 at 150% is 53.3 and gives 53, while 1 at 200% is
    // 0.5 and still gives 1, so the divisor does not reach 0.
    for (Case c :
         {Case{100, 80, 80}, Case{200, 80, 40}, Case{50, 80, 160}, Case{150, 80, 53}, Case{200, 1, 1}}) {
        GameSettings s;
        s.dragSensitivity = c.percent;
        EXPECT_EQ(s.RoadSensitivity(c.content), c.expected) << c.percent << "% of " << c.content;
    }
}

// The stored settings reach a level as it opens: its road, the mix and the haptics.
TEST(GameSettings, ALevelOpensWithTheStoredSettingsApplied) {
    PreferenceStore::CloseShared();
    RegisterAllComponents(Engine::ComponentRegistry::Instance());
    // This world opens before the test saves anything, so its road shows the sensitivity of the
    // scene itself; the default of 100% leaves that number unchanged.
    Engine::World plain;
    std::string error;
    ASSERT_TRUE(Engine::SceneLoader::UseBuildList(plain, error)) << error;
    ASSERT_TRUE(plain.LoadSceneNow(1, error)) << error;
    plain.Frame(1.0f / 60);
    int contentSensitivity = plain.FindObjectOfType<RoadHandler>()->sensitivity;

    GameSettings chosen;
    chosen.dragSensitivity = 200;
    chosen.musicVolume = 40;
    chosen.effectsVolume = 70;
    chosen.vibration = false;
    // Has to come before the second world loads its scene, because the settings are applied as a
    // level opens.
    chosen.Save();
    Engine::World world;
    ASSERT_TRUE(Engine::SceneLoader::UseBuildList(world, error)) << error;
    ASSERT_TRUE(world.LoadSceneNow(1, error)) << error;
    world.Frame(1.0f / 60);
    EXPECT_EQ(world.FindObjectOfType<RoadHandler>()->sensitivity, chosen.RoadSensitivity(contentSensitivity));
    const Engine::AudioMixer& mixer = world.System<Engine::AudioSystem>().mixer();
    EXPECT_FLOAT_EQ(mixer.Volume(Engine::MixGroup::Music), 0.4f);
    EXPECT_FLOAT_EQ(mixer.Gain(Engine::MixGroup::Sfx), 0.7f);
    EXPECT_FALSE(Engine::Haptics::enabled());
    // The haptics switch is static and outlives both worlds, so it is turned back on for the tests
    // that follow.
    Engine::Haptics::SetEnabled(true);
}

} // namespace
