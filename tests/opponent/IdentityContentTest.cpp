/*
 * Checks the data that gives the opponent its identity: the names file, the flag pictures and the
 * outfit variants. The content tests read names.txt, the generator's flag list and the raw prefab
 * JSON, then compare them with what the picture library and the outfit component hold. The last
 * test builds the road prefab under six seeds and predicts each choice with a second world on the
 * same seed. That prediction holds only while creation makes the same draws in the same order.
 */
#include "OpponentRig.h"

#include "opponent/FlagPictures.h"
#include "opponent/NameGenerator.h"
#include "opponent/OpponentRandomizer.h"
#include "opponent/OutfitPart.h"
#include "opponent/TextAsset.h"
#include "platform/core/Content.h"
#include "platform/render/PictureLibrary.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using namespace OpponentTesting;

TEST(IdentityContent, TheNamesListHoldsOverAHundredDistinctNamesOnePerLine) {
    TextAsset names;
    std::string error;
    ASSERT_TRUE(TextAsset::Load("names.txt", names, error)) << error;
    const std::string& text = names.text();
    EXPECT_EQ(text.find('\r'), std::string::npos);
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text.back(), '\n') << "a newline at the end would add an empty name to draw";
    std::set<std::string> distinct;
    size_t lines = 0;
    // The bound is <= so that a newline at the very end would still yield one more, empty, entry.
    // With "A\nB" the starts are 0 and 2; the second find gives npos, min cuts it to 3, and start
    // becomes 4, past the size of 3, which ends the loop.
    for (size_t start = 0, end; start <= text.size(); start = end + 1) {
        end = std::min(text.find('\n', start), text.size());
        std::string name = text.substr(start, end - start);
        EXPECT_FALSE(name.empty()) << "line " << lines + 1;
        EXPECT_EQ(name, name.substr(name.find_first_not_of(' '))) << "line " << lines + 1;
        distinct.insert(name);
        ++lines;
    }
    EXPECT_GE(lines, 100u);
    EXPECT_EQ(distinct.size(), lines);
}

TEST(IdentityContent, TheGeneratorNamesTheListAndOnlyFlagsThePainterKnows) {
    OpponentRig rig;
    NameGenerator* generator = rig.world.FindObjectOfType<NameGenerator>();
    ASSERT_NE(generator, nullptr);
    EXPECT_EQ(generator->namesListTextAsset.path, "names.txt");
    ASSERT_GE(generator->flagsArray->size(), 20u);
    // A set drops duplicates, so equal sizes mean that no flag is listed twice.
    std::set<std::string> distinct(generator->flagsArray->begin(), generator->flagsArray->end());
    EXPECT_EQ(distinct.size(), generator->flagsArray->size());
    for (const std::string& flag : *generator->flagsArray)
        EXPECT_TRUE(Engine::PictureLibrary::Has(flag)) << flag;
}

TEST(IdentityContent, EveryFlagIsAPictureOfItsOwn) {
    FlagPictures::Register();
    ASSERT_GE(FlagPictures::Names().size(), 20u);
    std::set<std::vector<uint8_t>> pictures;
    for (const std::string& name : FlagPictures::Names()) {
        const Engine::Bitmap* picture = Engine::PictureLibrary::Find(name);
        ASSERT_NE(picture, nullptr) << name;
        EXPECT_EQ(picture->width, FlagPictures::kWidth);
        EXPECT_EQ(picture->height, FlagPictures::kHeight);
        std::set<uint32_t> colours;
        // Every fourth pixel in both directions is enough to tell a design from a plain fill.
        for (int y = 0; y < picture->height; y += 4)
            for (int x = 0; x < picture->width; x += 4) {
                Engine::Rgba8 c = picture->At(x, y);
                EXPECT_EQ(c.a, 255) << name << " is opaque";
                // Packs the colour into one integer so the set can compare it: 1, 2, 3 becomes
                // 0x010203. Alpha is left out because it was just checked to be 255.
                colours.insert(static_cast<uint32_t>(c.r) << 16 | static_cast<uint32_t>(c.g) << 8 | c.b);
            }
        EXPECT_GE(colours.size(), 2u) << name << " has a design, not one colour";
        // The whole pixel buffer is the key, so two names painted alike would collapse into one
        // entry and fail the count below.
        pictures.insert(picture->rgba);
    }
    EXPECT_EQ(pictures.size(), FlagPictures::Names().size());
    Engine::Bitmap unknown;
    EXPECT_FALSE(FlagPictures::Paint("flags/none", unknown));
}

// How many of a list of variants are switched on.
int ActiveCount(const std::vector<Engine::Weak<Engine::Object>>& variants) {
    // Reads each variant's own switch, whatever its parents' state. The weak references are
    // followed without a check, so the listed objects must still exist.
    int count = 0;
    for (const auto& v : variants)
        count += v->activeSelf() ? 1 : 0;
    return count;
}

TEST(IdentityContent, TheOutfitHasSeveralVariantsOfEachPartAndAllStartHidden) {
    Engine::Json rig;
    std::string error;
    ASSERT_TRUE(Engine::SceneLoader::ReadJsonFile(
        Engine::Content::PathOf("prefabs/opponent/OpponentRoad.json"), rig, error))
        << error;
    OpponentRig live;
    auto* outfit = live.skater->GetComponent<OpponentRandomizer>();
    ASSERT_NE(outfit, nullptr);
    for (const auto* part : {&outfit->hairs, &outfit->hands, &outfit->hats, &outfit->pants, &outfit->torsos})
        EXPECT_GE(part->size(), 3u);
    // In the template itself every variant is inactive.
    std::function<void(const Engine::Json&)> visit = [&](const Engine::Json& o) {
        std::string name = o.value("name", "");
        // A prefix match, so numbered or longer names count too. An object without an "active" key
        // reads as active and fails.
        for (const char* kind : {"Hair", "Hat", "Gloves", "Pants", "Torso", "Sleeve"})
            if (name.rfind(kind, 0) == 0) {
                EXPECT_FALSE(o.value("active", true)) << name;
            }
        // A leaf has no "children" key and gets an empty array, which ends the recursion.
        for (const auto& child : o.value("children", Engine::Json::array()))
            visit(child);
    };
    visit(rig);
}

TEST(OpponentRandomizer, OnCreationSwitchesOnAHatOrHairThenHandsPantsAndATorso) {
    for (uint64_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        Engine::World probe; // draws the twin of the rig's creation
        probe.random().Seed(seed);
        // RandomInt names no world, so these draws must come before the second world is built. The
        // upper bound is exclusive: this one gives 0 or 1.
        bool hat = RandomInt(0, 2) == 1;
        // The declarators run from left to right, which fixes the order as head, hands, pants,
        // torso. A hat narrows the head draw to three entries; hair has four.
        int head = RandomInt(0, hat ? 3 : 4), hands = RandomInt(0, 3), pants = RandomInt(0, 3),
            torso = RandomInt(0, 4);

        Engine::World world;
        world.random().Seed(seed);
        RegisterAllComponents(Engine::ComponentRegistry::Instance());
        world.CreateObject("EventManager").AddComponent<Managers::EventManager>();
        Engine::Prefab rigTemplate;
        std::string error;
        ASSERT_TRUE(Engine::Prefab::Load("prefabs/opponent/OpponentRoad.json", rigTemplate, error)) << error;
        Engine::Object* root = Engine::SceneLoader::Instantiate(world, rigTemplate, nullptr, error);
        ASSERT_NE(root, nullptr) << error;
        auto* outfit =
            root->transform().GetChild(2)->GetChild(0)->object().GetComponent<OpponentRandomizer>();
        // These sizes are the upper bounds of the draws above; adding a variant to the prefab
        // means changing both.
        ASSERT_EQ(outfit->hats.size(), 3u);
        ASSERT_EQ(outfit->hairs.size(), 4u);
        ASSERT_EQ(outfit->hands.size(), 3u);
        ASSERT_EQ(outfit->pants.size(), 3u);
        ASSERT_EQ(outfit->torsos.size(), 4u);

        EXPECT_EQ(outfit->hasHat, hat) << seed;
        // The sum covers both lists, so a hat worn over hair fails just as a bare head does.
        EXPECT_EQ(ActiveCount(outfit->hats) + ActiveCount(outfit->hairs), 1) << seed;
        EXPECT_TRUE((hat ? outfit->hats : outfit->hairs)[static_cast<size_t>(head)]->activeSelf()) << seed;
        for (auto [variants, chosen] : {std::pair{&outfit->hands, hands}, std::pair{&outfit->pants, pants},
                                        std::pair{&outfit->torsos, torso}}) {
            EXPECT_EQ(ActiveCount(*variants), 1) << seed;
            Engine::Object& on = *(*variants)[static_cast<size_t>(chosen)];
            EXPECT_TRUE(on.activeSelf()) << seed;
            // A pair of gloves, a pair of trouser legs, a torso and its sleeves come on together.
            if (auto* part = on.GetComponent<OutfitPart>()) {
                for (const auto& piece : part->pieces)
                    EXPECT_TRUE(piece->activeInHierarchy()) << piece->Path();
            }
        }
        // Equal next values show that both generators stand at the same place; one draw more or
        // less during creation would put them out of step.
        EXPECT_EQ(world.random().Next(), probe.random().Next()) << "exactly five draws on creation";
    }
}

} // namespace
