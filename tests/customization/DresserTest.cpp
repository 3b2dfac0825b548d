/*
 * Drives the character dresser the way a player does: it clicks menu buttons, steps the world and
 * checks which models are active, which buttons exist and what was stored. The fixture builds a
 * canvas with two menus and a character whose manager holds the categories, then runs one frame so
 * the components start. Selections pass through the process-wide PreferenceStore under the key
 * "CharacterCustomization", so the order of storing, closing and building a world matters. Later
 * cases load the real dresser scene and test the saved record by itself.
 */
#include "app/GameComponents.h"
#include "customization/CharacterCustomization.h"
#include "customization/CharacterCustomizationManager.h"
#include "customization/UI_CategoryButton.h"
#include "customization/UI_CusomizationManager.h"
#include "customization/UI_OptionButton.h"
#include "customization/UI_OptionsPanel.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Content.h"
#include "platform/core/Prefab.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/World.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

using Engine::Object;
using Engine::PreferenceStore;
using Engine::World;

namespace {

// A button template as the content writes one: the root takes the click, "Label" or "Icon" shows.
Engine::Prefab Template(const char* path, const char* component, const char* shown, const char* shownType,
                        const char* field) {
    auto data = std::make_shared<Engine::PrefabData>();
    data->path = path;
    // In nlohmann's braced form a list made up of pairs that each begin with a string becomes an
    // object, and other lists become arrays. The extra braces around the component entries
    // therefore matter. The "ref" values are names relative to the button: "." is the root and
    // `shown` is its child.
    data->root = {
        {"name", "Button"},
        {"components",
         {{{"type", "RectTransform"}},
          {{"type", "Image"}},
          {{"type", "Button"}},
          {{"type", component}, {field, {{"ref", shown}}}, {"selectButton", {{"ref", "."}}}}}},
        {"children",
         {{{"name", shown}, {"components", {{{"type", "RectTransform"}}, {{"type", shownType}}}}}}}};
    // Only the option button has a background to mark as worn. Index 3 is the custom component,
    // after RectTransform, Image and Button, so an entry put in before it would shift this number.
    if (std::string(component) == "UI_OptionButton")
        data->root["components"][3]["background"] = {{"ref", "."}};
    return Engine::Prefab(data);
}

// Three categories of two options each on a character, and the two menus.
class DresserTest : public ::testing::Test {
protected:
    // Builds everything before the single frame at the end. The templates, containers and
    // categories have to be set by then, because the components read them when they start.
    void SetUp() override {
        PreferenceStore::CloseShared();
        RegisterAllComponents(Engine::ComponentRegistry::Instance()); // the templates name them
        Object& canvas = world.CreateObject("Canvas");
        canvas.AddComponent<Engine::Canvas>();
        canvas.AddComponent<Engine::RectTransform>();
        Object& menu = world.CreateObject("Categories", &canvas.transform());
        menu.AddComponent<Engine::RectTransform>();
        categoryMenu = &menu.AddComponent<UI_CusomizationManager>();
        categoryMenu->categoryButtonTemplate = Template("prefabs/customization/CategoryButton.json",
                                                        "UI_CategoryButton", "Label", "Text", "categoryName");
        // The menu is its own container, so the buttons it makes become its direct children.
        // Buttons() depends on that.
        categoryMenu->categoryButtonContainer = menu.weak();
        Object& options = world.CreateObject("Options", &canvas.transform());
        options.AddComponent<Engine::RectTransform>();
        panel = &options.AddComponent<UI_OptionsPanel>();
        panel->optionButtonTemplate =
            Template("prefabs/customization/OptionButton.json", "UI_OptionButton", "Icon", "Image", "icon");
        panel->optionButtonContainer = options.weak();

        Object& character = world.CreateObject("Character");
        manager = &character.AddComponent<CharacterCustomizationManager>();
        for (const char* name : {"Hat", "Jacket", "Scarf"}) {
            Character::CharacterCustomizationCategory category;
            category.name = category.id = name;
            for (int i = 1; i <= 2; ++i) {
                Character::CharacterCustomizationOption option;
                // For "Hat" and i = 2 this gives the model "Hat_Model_2", the id "Hat_2" and the
                // icon "Sprites/Hat_Model_2.png". Model name and id differ on purpose of the
                // checks: Shown() looks for the first, selections hold the second.
                std::string model = std::string(name) + "_Model_" + std::to_string(i);
                option.id = std::string(name) + "_" + std::to_string(i);
                option.icon = "Sprites/" + model + ".png";
                option.model = world.CreateObject(model, &character.transform()).weak();
                category.options.push_back(option);
            }
            manager->categories.push_back(category);
        }
        // Runs the start steps, so each test begins with the first options worn and the category
        // menu filled.
        world.Frame(1.0f / 60);
    }
    // Reads the model's own active flag. Options count from 1 here, unlike the indexes into the
    // button lists, and the model must exist under the character because the result of Find is
    // used directly.
    [[nodiscard]] bool Shown(const char* category, int option) const {
        std::string name = std::string(category) + "_Model_" + std::to_string(option);
        return manager->transform().Find(name)->object().activeSelf();
    }
    // The live buttons under a menu's container, in order.
    template <class T> std::vector<T*> Buttons(Engine::Component& menu) {
        std::vector<T*> out;
        // Buttons that were replaced stay among the children until the world removes them, so
        // those already marked for destruction are passed over.
        for (Engine::Transform* child : menu.transform().children())
            if (!child->object().destroyPending()) out.push_back(child->object().GetComponent<T>());
        return out;
    }

    World world;
    // Plain pointers into objects that `world` owns; they are good only while those objects live.
    UI_CusomizationManager* categoryMenu = nullptr;
    UI_OptionsPanel* panel = nullptr;
    CharacterCustomizationManager* manager = nullptr;
};

TEST_F(DresserTest, StartShowsTheFirstOptionOfEachCategoryAndListsTheCategories) {
    for (const char* category : {"Hat", "Jacket", "Scarf"}) {
        EXPECT_TRUE(Shown(category, 1)) << category;
        EXPECT_FALSE(Shown(category, 2)) << category;
    }
    auto categories = Buttons<UI_CategoryButton>(*categoryMenu);
    ASSERT_EQ(categories.size(), 3u);
    EXPECT_EQ(categories[1]->categoryName->text, "Jacket");
    // The option panel stays empty until a category is chosen.
    EXPECT_TRUE(Buttons<UI_OptionButton>(*panel).empty());
    EXPECT_EQ(categoryMenu->selectedCategory, nullptr);
}

TEST_F(DresserTest, ChoosingAnOptionChangesOnlyItsCategory) {
    Buttons<Engine::Button>(*categoryMenu)[0]->Click();
    // Lets the new option buttons start before the test reads or clicks them.
    world.Frame(1.0f / 60);
    auto options = Buttons<UI_OptionButton>(*panel);
    ASSERT_EQ(options.size(), 2u);
    EXPECT_EQ(options[1]->icon->sprite, "Sprites/Hat_Model_2.png");
    // No frame follows this click: the models and the stored choice must have changed by the time
    // Click returns.
    options[1]->selectButton->Click();
    EXPECT_FALSE(Shown("Hat", 1));
    EXPECT_TRUE(Shown("Hat", 2));
    EXPECT_TRUE(Shown("Jacket", 1));
    EXPECT_TRUE(Shown("Scarf", 1));
    EXPECT_EQ(manager->customization.selectedOptions.at("Hat"), "Hat_2");
}

TEST_F(DresserTest, ASecondCategoryReplacesTheOptionButtonsOfTheFirst) {
    auto categories = Buttons<Engine::Button>(*categoryMenu);
    categories[0]->Click();
    world.Frame(1.0f / 60);
    categories[2]->Click();
    world.Frame(1.0f / 60);
    auto options = Buttons<UI_OptionButton>(*panel);
    ASSERT_EQ(options.size(), 2u);
    // childCount also counts children waiting for destruction, which Buttons() hides. Two here
    // means the hat buttons have really left the panel, not just been marked.
    EXPECT_EQ(panel->transform().childCount(), 2);
    EXPECT_EQ(options[0]->icon->sprite, "Sprites/Scarf_Model_1.png");
    // Position 1 was a hat button before the switch. The click must now act on Scarf and leave Hat
    // on its first option.
    options[1]->selectButton->Click();
    EXPECT_TRUE(Shown("Scarf", 2));
    EXPECT_TRUE(Shown("Hat", 1));
}

TEST_F(DresserTest, OptionsSharingAnIdAreShownTogether) {
    // Both jackets now carry the id "Jacket_1". Options are matched by id and not by position, so
    // one selection turns on both models.
    manager->categories[1].options[1].id = manager->categories[1].options[0].id;
    manager->SelectOption("Jacket", "Jacket_1");
    EXPECT_TRUE(Shown("Jacket", 1));
    EXPECT_TRUE(Shown("Jacket", 2));
}

TEST_F(DresserTest, ACategoryWithoutASelectionShowsNone) {
    manager->customization.selectedOptions.erase("Scarf");
    // Erasing the entry does not touch the models by itself; applying compares them again, and
    // with no selected id neither scarf matches.
    manager->ApplyCustomization();
    EXPECT_FALSE(Shown("Scarf", 1));
    EXPECT_FALSE(Shown("Scarf", 2));
}

// The dresser opened again in a world of its own, with one category of hats.
struct ReopenedDresser {
    World world;
    Object* character = nullptr;

    // Takes the button template from the fixture, so the reopened menu makes the same kind of
    // button. The world here is separate, and what carries over from the first dresser is the
    // preference store.
    explicit ReopenedDresser(const Engine::Prefab& categoryButton) {
        Object& menu = world.CreateObject("Categories");
        menu.AddComponent<Engine::RectTransform>();
        auto& again = menu.AddComponent<UI_CusomizationManager>();
        again.categoryButtonTemplate = categoryButton;
        again.categoryButtonContainer = menu.weak();
        character = &world.CreateObject("Character");
        auto& restarted = character->AddComponent<CharacterCustomizationManager>();
        Character::CharacterCustomizationCategory hats;
        hats.id = hats.name = "Hat";
        for (int i = 1; i <= 2; ++i) {
            Character::CharacterCustomizationOption option;
            option.id = "Hat_" + std::to_string(i);
            option.model =
                world.CreateObject("Hat_Model_" + std::to_string(i), &character->transform()).weak();
            hats.options.push_back(option);
        }
        restarted.categories.push_back(hats);
        // The manager starts in this frame and picks up the stored selection, so the store must
        // hold the wanted text before this object is constructed.
        world.Frame(1.0f / 60);
    }
    [[nodiscard]] bool Shown(int hat) const {
        return character->transform().Find("Hat_Model_" + std::to_string(hat))->object().activeSelf();
    }
};

TEST_F(DresserTest, DisablingStoresTheSelectionAndTheDresserReopensOnIt) {
    manager->SelectOption("Hat", "Hat_2");
    manager->SetEnabled(false);
    nlohmann::json stored =
        nlohmann::json::parse(PreferenceStore::Shared().GetString("CharacterCustomization"));
    EXPECT_EQ(stored["selectedOptions"]["Hat"], "Hat_2");
    // The test never chose a scarf. The value comes from the default picked at start, so defaults
    // are stored along with explicit choices.
    EXPECT_EQ(stored["selectedOptions"]["Scarf"], "Scarf_1");

    ReopenedDresser next(categoryMenu->categoryButtonTemplate);
    // The stored record also names Jacket and Scarf, which this dresser lacks; they must not
    // disturb the choice of Hat_2.
    EXPECT_FALSE(next.Shown(1));
    EXPECT_TRUE(next.Shown(2));
}

TEST_F(DresserTest, AStoredOptionTheDresserLacksReopensOnTheFirstOption) {
    // Three ways to have no usable hat: an id that no option has, a record without an entry for
    // Hat, and text that is not valid JSON. Each must end on Hat_1.
    for (const char* stored :
         {R"({"selectedOptions": {"Hat": "Hat_9"}})", R"({"selectedOptions": {}})", "[1"}) {
        PreferenceStore::Shared().SetString("CharacterCustomization", stored);
        // Keeps the messages about the damaged text out of the test output; what they say is not
        // checked here.
        testing::internal::CaptureStderr();
        ReopenedDresser next(categoryMenu->categoryButtonTemplate);
        testing::internal::GetCapturedStderr();
        EXPECT_TRUE(next.Shown(1)) << stored;
        EXPECT_FALSE(next.Shown(2)) << stored;
    }
}

TEST_F(DresserTest, TheWornOptionIsMarkedAndTheMarkFollowsTheChoice) {
    Buttons<Engine::Button>(*categoryMenu)[1]->Click();
    world.Frame(1.0f / 60);
    auto options = Buttons<UI_OptionButton>(*panel);
    ASSERT_EQ(options.size(), 2u);
    // Captures the list by reference and reads the colour at each call, so the same helper works
    // before and after the click. The background is the Image on the button's root, as the
    // template sets it.
    auto marked = [&](int i) { return options[i]->background->color == options[i]->_selectedColor; };
    EXPECT_TRUE(marked(0));
    EXPECT_FALSE(marked(1));
    // The panel is not rebuilt here and no frame runs, so the marks on the existing buttons must
    // move during the click.
    options[1]->selectButton->Click();
    EXPECT_FALSE(marked(0));
    EXPECT_TRUE(marked(1));
}

TEST_F(DresserTest, QuittingTheGameStoresTheSelectionToo) {
    manager->SelectOption("Scarf", "Scarf_2");
    // The component is not disabled by the test first, so the selection has to reach the store as
    // part of quitting.
    world.Quit();
    nlohmann::json stored =
        nlohmann::json::parse(PreferenceStore::Shared().GetString("CharacterCustomization"));
    EXPECT_EQ(stored["selectedOptions"]["Scarf"], "Scarf_2");
}

TEST_F(DresserTest, SetNamesAndSetIconsFillTheRecordsFromTheModels) {
    // Only the display name changes; the category's id stays "Hat". The ids expected below start
    // with "Hair", which shows that SetNames builds them from the name.
    manager->categories[0].name = "Hair";
    // The underscore becomes a space in the name and description, "Top Hat", but stays in the icon
    // path, "Sprites/Top_Hat.png".
    manager->categories[0].options[0].model->name = "Top_Hat";
    Character::CharacterCustomizationOption third;
    // Has nothing but a model, so the id, name and icon must all be derived. As the third in its
    // category it becomes "Hair_3".
    third.model = world.CreateObject("Long_Curly_Hair", &manager->transform()).weak();
    manager->categories[0].options.push_back(third);
    manager->SetNames();
    manager->SetIcons();
    // Bound after the push_back above, which may move the vector's elements.
    const auto& options = manager->categories[0].options;
    EXPECT_EQ(options[0].name, "Top Hat");
    EXPECT_EQ(options[0].description, "Top Hat");
    EXPECT_EQ(options[0].id, "Hair_1");
    EXPECT_EQ(options[2].id, "Hair_3");
    EXPECT_EQ(options[2].name, "Long Curly Hair");
    EXPECT_EQ(manager->categories[1].options[1].id, "Jacket_2") << "the count restarts in each category";
    EXPECT_EQ(options[0].icon, "Sprites/Top_Hat.png");
}

TEST(DresserScene, OpensWithEveryCategoryOnItsFirstOptionAndItsMenuFilled) {
    PreferenceStore::CloseShared();
    RegisterAllComponents(Engine::ComponentRegistry::Instance());
    World world;
    std::string error;
    ASSERT_TRUE(Engine::SceneLoader::BuildScene(world, Engine::Content::PathOf("scenes/dresser.json"), error))
        << error;
    world.Frame(1.0f / 60);
    ASSERT_EQ(world.failure(), "");
    auto* dresser = world.FindObjectOfType<CharacterCustomizationManager>();
    ASSERT_NE(dresser, nullptr);
    // Lower bounds rather than exact counts, so the scene can gain categories and options without
    // breaking this test.
    ASSERT_GE(dresser->categories.size(), 3u);
    for (const auto& category : dresser->categories) {
        ASSERT_GE(category.options.size(), 2u) << category.name;
        EXPECT_TRUE(category.options[0].model->activeSelf()) << category.name;
        // Starts at 1 because option 0 is the one worn at first; any other active model would
        // overlap it.
        for (size_t i = 1; i < category.options.size(); ++i)
            EXPECT_FALSE(category.options[i].model->activeSelf()) << category.options[i].name;
        for (const auto& option : category.options)
            EXPECT_TRUE(std::filesystem::exists(Engine::Content::PathOf(option.icon))) << option.icon;
    }
    // One button per category, counted on the raw children, so a leftover or doubled button would
    // show.
    EXPECT_EQ(world.Find("Canvas/Categories")->transform().childCount(),
              static_cast<int>(dresser->categories.size()));
}

TEST(CharacterCustomization, SavedSelectionReadsBack) {
    PreferenceStore::CloseShared();
    Character::CharacterCustomization saved;
    saved.selectedOptions = {{"Hat", "Hat_3"}, {"Scarf", "Scarf_1"}};
    saved.Save();
    // A fresh record, so the selections compared below can only have come from the store.
    Character::CharacterCustomization loaded;
    EXPECT_TRUE(loaded.Load());
    EXPECT_EQ(loaded.selectedOptions, saved.selectedOptions);
}

TEST(CharacterCustomization, DamagedJsonKeepsTheSelectionAndLogsOneLine) {
    PreferenceStore::CloseShared();
    // Text cut off in the middle, an array where an object belongs, and a number where an option
    // id should be. The last two parse as JSON and fail only on their shape.
    for (const char* damaged :
         {"{\"selectedOptions\": {\"Hat\": ", "[1, 2]", "{\"selectedOptions\": {\"Hat\": 3}}"}) {
        PreferenceStore::Shared().SetString("CharacterCustomization", damaged);
        Character::CharacterCustomization c;
        // Set beforehand to show that a failed Load leaves the existing selection in place instead
        // of clearing or half filling it.
        c.selectedOptions = {{"Hat", "Hat_1"}};
        testing::internal::CaptureStderr();
        EXPECT_FALSE(c.Load()) << damaged;
        std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(c.selectedOptions.at("Hat"), "Hat_1") << damaged;
        // Counts line ends, so both a silent failure and a repeated message fail the test.
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    }
}

} // namespace
