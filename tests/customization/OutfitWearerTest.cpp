/*
 * Checks that a racing figure wears what the dresser stored. The first test writes selections to
 * the PreferenceStore, builds a small figure in a fresh world and compares the names of its active
 * models. The second loads the real dresser scene and skater prefab and compares their option ids
 * category by category, since a stored id is the only link between the two.
 */
#include "customization/OutfitWearer.h"
#include "app/GameComponents.h"
#include "customization/CharacterCustomization.h"
#include "customization/CharacterCustomizationManager.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Content.h"
#include "platform/core/Prefab.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/World.h"
#include "platform/storage/PreferenceStore.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

using Engine::Object;
using Engine::PreferenceStore;
using Engine::World;

namespace {

// A racing figure with two hats and two jackets, dressed in a world of its own; the outfits it
// wears come back by name.
std::set<std::string> DressFigure() {
    World world;
    Object& figure = world.CreateObject("Skater");
    auto& wearer = figure.AddComponent<OutfitWearer>();
    for (const char* name : {"Hat", "Jacket"}) {
        Character::CharacterCustomizationCategory category;
        category.id = name;
        for (int i = 1; i <= 2; ++i) {
            Character::CharacterCustomizationOption option;
            option.id = std::string(name) + "_" + std::to_string(i);
            // The model is named after the option's id, so the names collected below can be
            // compared directly with stored ids.
            option.model = world.CreateObject(option.id, &figure.transform()).weak();
            category.options.push_back(option);
        }
        wearer.categories.push_back(category);
    }
    // The wearer reads the store and switches the models in this frame, after its categories are
    // complete.
    world.Frame(1.0f / 60);
    // Holds every active child, so two hats worn at once would appear as an extra name and fail
    // the comparison.
    std::set<std::string> worn;
    for (Engine::Transform* child : figure.transform().children())
        if (child->object().activeSelf()) worn.insert(child->object().name);
    return worn;
}

TEST(OutfitWearer, WearsTheStoredChoiceAndTheFirstOptionWhereThereIsNone) {
    struct Case {
        const char* stored; // nullptr: nothing stored
        std::set<std::string> worn;
    };
    // Each category falls back on its own: with "Hat_7" unknown and "Jacket_2" known, the figure
    // wears Hat_1 and Jacket_2. Text that cannot be parsed gives the first option in both.
    const Case cases[] = {
        {nullptr, {"Hat_1", "Jacket_1"}},
        {R"({"selectedOptions": {"Hat": "Hat_2", "Jacket": "Jacket_2"}})", {"Hat_2", "Jacket_2"}},
        {R"({"selectedOptions": {"Hat": "Hat_2"}})", {"Hat_2", "Jacket_1"}},
        {R"({"selectedOptions": {"Hat": "Hat_7", "Jacket": "Jacket_2"}})", {"Hat_1", "Jacket_2"}},
        {"not json", {"Hat_1", "Jacket_1"}},
    };
    for (const Case& c : cases) {
        // Closes the shared store before each case, ahead of the new value and of the figure that
        // reads it.
        PreferenceStore::CloseShared();
        if (c.stored) PreferenceStore::Shared().SetString("CharacterCustomization", c.stored);
        // Holds back messages about unusable text such as "not json"; only the outfit is compared.
        testing::internal::CaptureStderr();
        std::set<std::string> worn = DressFigure();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(worn, c.worn) << (c.stored ? c.stored : "nothing stored");
    }
}

// Every choice the dresser can store names an outfit the racing skater has.
TEST(OutfitContent, TheSkaterWearsEveryOptionOfTheDresser) {
    PreferenceStore::CloseShared();
    RegisterAllComponents(Engine::ComponentRegistry::Instance());
    World world;
    std::string error;
    ASSERT_TRUE(Engine::SceneLoader::BuildScene(world, Engine::Content::PathOf("scenes/dresser.json"), error))
        << error;
    Engine::Prefab skater;
    ASSERT_TRUE(Engine::Prefab::Load("prefabs/player/Skater.json", skater, error)) << error;
    // The skater joins the world that already holds the dresser scene, so one frame starts both.
    Object* figure = Engine::Instantiate(skater, nullptr);
    ASSERT_NE(figure, nullptr);
    world.Frame(1.0f / 60);
    auto* dresser = world.FindObjectOfType<CharacterCustomizationManager>();
    auto* wearer = figure->GetComponent<OutfitWearer>();
    ASSERT_NE(dresser, nullptr);
    ASSERT_NE(wearer, nullptr);
    // Keyed by category id, with sets as values, so the order of categories and options in the two
    // files does not matter.
    std::map<std::string, std::set<std::string>> offered, worn;
    for (const auto& category : dresser->categories)
        for (const auto& option : category.options)
            offered[category.id].insert(option.id);
    for (const auto& category : wearer->categories)
        for (const auto& option : category.options) {
            worn[category.id].insert(option.id);
            // An id alone is not enough: the option's model reference must also resolve, or
            // choosing it would show nothing.
            EXPECT_NE(option.model.Get(), nullptr) << option.id;
        }
    // Compares in both directions, so an outfit that only the skater has fails as well as one that
    // only the dresser offers.
    EXPECT_EQ(worn, offered);
}

} // namespace
