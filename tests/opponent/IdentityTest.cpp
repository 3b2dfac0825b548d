/*
 * Tests how names and flags get from the generator's lists to the labels over the two racers. The
 * generator splits and shuffles its lists, the static name and flag databases share those arrays,
 * and the opponent's label draws from them when the level starts. Randomness is checked by
 * replaying the same seed in a twin generator, so the order and number of draws are part of what
 * is tested. The label tests then raise events on the bus or run frames and look at the labels'
 * text, visibility, facing and scale.
 */
#include "app/GameComponents.h"
#include "core/EventManager.h"
#include "opponent/FlagDatabase.h"
#include "opponent/NameDatabase.h"
#include "opponent/NameGenerator.h"
#include "opponent/OpponentInfoSetter.h"
#include "opponent/PlayerInfoController.h"
#include "opponent/RacerLabel.h"
#include "opponent/Shuffle.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextMesh3D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using Engine::World;
using Strings = std::vector<std::string>;

constexpr float kFrame = 1.0f / 60;

// The array is held by shared pointer so that a test, the generator and the databases can hold the
// very same one.
SharedArray<std::string> Share(Strings items) {
    return std::make_shared<Strings>(std::move(items));
}

// A second generator seeded like the world's, to tell which draws the game made.
struct Twin {
    Engine::Random random;
    explicit Twin(uint64_t seed) { random.Seed(seed); }
    // Swaps slot i with a slot from i to n - 1 and spends one draw on each, even the last, which
    // can only pick itself. For three entries the ranges are 0 to 2, 1 to 2 and 2 to 2. The order
    // of draws must match the game's, or all later predictions drift.
    template <class T> void Shuffle(std::vector<T>& items) {
        int n = static_cast<int>(items.size());
        for (int i = 0; i < n; ++i)
            std::swap(items[static_cast<size_t>(i)], items[static_cast<size_t>(random.Int(i, n))]);
    }
};

// The bus, a name generator with the given list and flags, and whatever the test adds.
struct Level {
    World world;
    // Null until AddGenerator is called, so a test can choose whether labels or generator are
    // created first.
    NameGenerator* generator = nullptr;

    // Seeds the world before creating any object, so that the game's first draw is also the first
    // draw of a Twin with the same seed.
    explicit Level(uint64_t seed = 1) {
        RegisterAllComponents(Engine::ComponentRegistry::Instance());
        world.random().Seed(seed);
        world.CreateObject("EventManager").AddComponent<Managers::EventManager>();
    }
    // The list and flags are filled in after the component is added, so call this before the first
    // Frames, when the generator does its splitting and shuffling.
    void AddGenerator(const std::string& names, Strings flags) {
        generator = &world.CreateObject("NameGenerator").AddComponent<NameGenerator>();
        generator->namesListTextAsset.content = std::make_shared<const std::string>(names);
        generator->flagsArray = Share(std::move(flags));
    }
    // The name must be created before the place, because Text finds them as child 0 and child 1.
    // The label's own component goes on last, when its children and the opponent's sprite renderer
    // are already there.
    Engine::Object& AddLabel(bool opponent) {
        Engine::Object& label = world.CreateObject(opponent ? "OpponentLabel" : "PlayerLabel");
        if (opponent) label.AddComponent<Engine::SpriteRenderer>();
        world.CreateObject("Name", &label.transform()).AddComponent<Engine::TextMesh3D>().text = "You";
        world.CreateObject("Place", &label.transform()).AddComponent<Engine::TextMesh3D>().text = "-";
        if (opponent)
            label.AddComponent<OpponentInfoSetter>();
        else
            label.AddComponent<PlayerInfoController>();
        return label;
    }
    void Frames(int count = 1) {
        for (int i = 0; i < count; ++i)
            world.Frame(kFrame);
    }
};

std::string Text(const Engine::Object& label, int child) {
    return label.transform().GetChild(child)->object().GetComponent<Engine::TextMesh3D>()->text;
}

TEST(Shuffle, TakesOneDrawPerEntryAndSwapsEachSlotWithItselfOrALaterOne) {
    for (int n : {1, 2, 7}) {
        World world;
        world.random().Seed(42);
        Strings items, expected;
        for (int i = 0; i < n; ++i)
            items.push_back(std::to_string(i));
        expected = items;
        ShuffleInPlace(items);
        Twin twin(42);
        twin.Shuffle(expected);
        EXPECT_EQ(items, expected) << n;
        // If both generators give the same next value, the shuffle took exactly n draws, counting
        // the last slot's swap with itself.
        EXPECT_EQ(world.random().Next(), twin.random.Next()) << n << " entries, " << n << " draws";
    }
    World world;
    Strings one{"only"};
    ShuffleInPlace(one);
    EXPECT_EQ(one, Strings{"only"});
}

TEST(NameGenerator, SplitsOnNewlinesAloneKeepingEmptyEntriesAndCarriageReturns) {
    struct Case {
        std::string text;
        Strings names;
    };
    // A newline separates entries and does not end them: "Ana\nBo\n" gives three entries and an
    // empty text gives one empty name.
    for (const Case& c : {Case{"Ana\nBo\n", {"Ana", "Bo", ""}}, Case{"Ana\r\nBo", {"Ana\r", "Bo"}},
                          Case{"", {""}}, Case{"Solo", {"Solo"}}}) {
        Level level;
        level.AddGenerator(c.text, {"flags/a"});
        level.Frames();
        Strings got = *level.generator->namesArray;
        // The generator has shuffled the names, so both sides are sorted and only their contents
        // are compared.
        std::sort(got.begin(), got.end());
        Strings want = c.names;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want) << c.text;
    }
}

TEST(NameGenerator, ShuffledArraysBecomeTheTablesThemselves) {
    Level level(7);
    level.AddGenerator("A\nB\nC\nD", {"f1", "f2", "f3"});
    level.Frames();
    Twin twin(7);
    Strings names{"A", "B", "C", "D"}, flags{"f1", "f2", "f3"};
    // Names are shuffled before flags, taking four draws and then three. Turning the two around
    // would give both lists other orders.
    twin.Shuffle(names);
    twin.Shuffle(flags);
    EXPECT_EQ(*level.generator->namesArray, names);
    EXPECT_EQ(*level.generator->flagsArray, flags);
    // Compares pointers, not contents, so a copy with equal names would fail.
    EXPECT_EQ(NameDatabase::table(), level.generator->namesArray); // shared, not copied
    EXPECT_EQ(FlagDatabase::table(), level.generator->flagsArray);
    EXPECT_EQ(NameDatabase::pool(), names);
    // -1 stands for no flag drawn since the tables were set.
    EXPECT_EQ(FlagDatabase::previousFlagIndex(), -1);
}

TEST(NameDatabase, ANamesTextEndingInANewlineGivesAnEmptyNameThatCanBeDrawn) {
    Level level;
    level.AddGenerator("Ana\nBo\n", {"flags/a"});
    level.Frames();
    std::set<std::string> drawn;
    // The seed is fixed, so the outcome is the same on each run, and 200 draws from three entries
    // leave next to no chance of missing one.
    for (int i = 0; i < 200; ++i)
        drawn.insert(NameDatabase::GetRandomName());
    EXPECT_EQ(drawn, (std::set<std::string>{"Ana", "Bo", ""}));
}

TEST(NameDatabase, AListOfTwoIsReshuffledAndRefilledOnEveryDraw) {
    Level level(3);
    level.AddGenerator("Ana\nBo", {"flags/a"});
    level.Frames();
    Twin twin(3);
    Strings table{"Ana", "Bo"}, flags{"flags/a"};
    twin.Shuffle(table);
    // A list of one flag still costs one draw, which the twin has to spend as well to stay in
    // step.
    twin.Shuffle(flags);
    for (int draw = 0; draw < 20; ++draw) {
        // Each name therefore costs three draws here: two for the shuffle and one for the pick.
        twin.Shuffle(table); // a pool under three names: reshuffle, refill, then draw
        std::string expected = table[static_cast<size_t>(twin.random.Int(0, 2))];
        EXPECT_EQ(NameDatabase::GetRandomName(), expected) << draw;
        EXPECT_EQ(*level.generator->namesArray, table) << "the generator's array is the table";
    }
}

TEST(NameDatabase, DrawsFromThreeOrMoreWithReplacementAndOneDrawEach) {
    Level level(5);
    level.AddGenerator("A\nB\nC", {"flags/a"});
    level.Frames();
    // Copied before any name is drawn, so the check after the loop can show that drawing left the
    // order alone.
    Strings table = *NameDatabase::table();
    Twin twin(5);
    // These lists are shuffled only to move the twin past the four draws that the game spent at
    // the start, three on names and one on the flag.
    Strings skip{"A", "B", "C"}, flags{"flags/a"};
    twin.Shuffle(skip);
    twin.Shuffle(flags);
    for (int draw = 0; draw < 30; ++draw)
        EXPECT_EQ(NameDatabase::GetRandomName(), table[static_cast<size_t>(twin.random.Int(0, 3))]);
    EXPECT_EQ(*NameDatabase::table(), table);
    // The pool keeps its size after 30 draws, so a drawn name goes back and can come up again.
    EXPECT_EQ(NameDatabase::pool().size(), 3u);
}

// Finds a seed whose draws after the two of the flags' shuffle are the ones asked for.
uint64_t SeedDrawing(std::vector<int> wanted, int count) {
    // There is no upper limit: the search ends only when a seed fits, so ask for few values, each
    // from 0 to count - 1. Three values out of two options fit about one seed in eight.
    for (uint64_t seed = 1;; ++seed) {
        Engine::Random r;
        r.Seed(seed);
        // Spends the draws of the shuffle with the same ranges, so that the next ones line up with
        // the flag draws.
        for (int i = 0; i < count; ++i)
            (void)r.Int(i, count);
        // Each comparison moves the generator on, and the first mismatch rejects the seed. The
        // next seed starts with a new generator.
        if (std::all_of(wanted.begin(), wanted.end(), [&](int w) { return r.Int(0, count) == w; }))
            return seed;
    }
}

TEST(FlagDatabase, AfterAResetADrawOnTheFirstFlagWrapsToTheNext) {
    World world;
    // Seed before SetFlags, because its shuffle takes the first two draws; the three flag draws
    // after it are then all 1.
    world.random().Seed(SeedDrawing({1, 1, 1}, 2));
    SharedArray<std::string> flags = Share({"A", "B"});
    FlagDatabase::SetFlags(flags);
    // Read after SetFlags, which shuffles the shared array in place, so the indexes below refer to
    // the new order.
    Strings table = *flags;
    // With -1 stored, the draw of 1 is taken as it is and stored. The next two draws also give 1,
    // equal the stored index and move one slot on, from 1 round to 0.
    EXPECT_EQ(FlagDatabase::GetRandomFlag(), table[1]);
    EXPECT_EQ(FlagDatabase::previousFlagIndex(), 1);
    EXPECT_EQ(FlagDatabase::GetRandomFlag(), table[0]); // 1 again: wraps to index 0
    EXPECT_EQ(FlagDatabase::GetRandomFlag(), table[0]);
    EXPECT_EQ(FlagDatabase::previousFlagIndex(), 1); // later draws leave it alone

    // The same rule from the other end: 0 is taken and stored, then the second 0 moves on to index
    // 1.
    world.random().Seed(SeedDrawing({0, 0}, 2));
    FlagDatabase::SetFlags(flags); // a new shuffle and a reset
    table = *flags;
    EXPECT_EQ(FlagDatabase::previousFlagIndex(), -1);
    EXPECT_EQ(FlagDatabase::GetRandomFlag(), table[0]);
    EXPECT_EQ(FlagDatabase::GetRandomFlag(), table[1]);
}

TEST(RacerLabels, OnPlayerLeadGivesThePlayerFirstAndTheOpponentSecond) {
    Level level;
    level.AddGenerator("Ana\nBo\nCy", {"flags/a", "flags/b"});
    Engine::Object& player = level.AddLabel(false);
    Engine::Object& opponent = level.AddLabel(true);
    level.Frames();
    EXPECT_EQ(Text(player, 1), "-"); // the content's text until the first lead event
    EXPECT_EQ(Text(opponent, 1), "-");
    struct Case {
        bool playerLeads;
        const char* player;
        const char* opponent;
    };
    // The last case repeats the first to show that the labels follow each event and do not keep
    // their first result.
    for (Case c : {Case{true, "1st", "2nd"}, Case{false, "2nd", "1st"}, Case{true, "1st", "2nd"}}) {
        // No frame runs between the event and the checks, so the handlers must set the text during
        // the call itself.
        Managers::EventManager::Instance().ONOnPlayerLead(c.playerLeads);
        EXPECT_EQ(Text(player, 1), c.player) << c.playerLeads;
        EXPECT_EQ(Text(opponent, 1), c.opponent) << c.playerLeads;
    }
    EXPECT_EQ(Text(player, 0), "You"); // the player's name is the content's
}

// On the last stretch and once the race is decided, the labels would only cover the ending wall.
TEST(RacerLabels, BothLabelsGoOnTheLastStretchOrWhenTheRaceIsDecided) {
    struct Case {
        const char* what;
        std::function<void()> raise;
        bool hidden;
    };
    // Refers to the function, not to a bus. The cases are built before any level exists, so each
    // one has to look up the bus when it is raised.
    auto& bus = Managers::EventManager::Instance;
    const Case cases[] = {
        {"the opponent near the end", [&] { bus().ONOnSetProgress(1, 0.99f); }, false},
        {"the player before the last stretch", [&] { bus().ONOnSetProgress(0, 0.9f); }, false},
        {"the player on the last stretch",
         [&] { bus().ONOnSetProgress(0, RacerLabel::kHideAtPlayerProgress); }, true},
        {"a win", [&] { bus().ONOnWinCondition(); }, true},
        {"the opponent's win", [&] { bus().ONOnOpponentWin(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new level for each case, so that labels hidden by one do not affect the next.
        Level level;
        level.AddGenerator("Ana\nBo", {"flags/a"});
        Engine::Object& player = level.AddLabel(false);
        Engine::Object& opponent = level.AddLabel(true);
        level.Frames();
        c.raise();
        EXPECT_EQ(player.activeSelf(), !c.hidden);
        EXPECT_EQ(opponent.activeSelf(), !c.hidden);
    }
}

TEST(RacerLabels, TheOpponentDrawsItsFlagThenItsNameFromThisLevelsTables) {
    Level level(11);
    level.AddGenerator("A\nB\nC\nD", {"f1", "f2", "f3"});
    Engine::Object& opponent = level.AddLabel(true);
    level.Frames();
    Twin twin(11);
    Strings names{"A", "B", "C", "D"}, flags{"f1", "f2", "f3"};
    twin.Shuffle(names);
    twin.Shuffle(flags);
    // After the seven draws of the two shuffles the flag comes first and the name second. Swapping
    // them in the game would change both results.
    std::string flag = flags[static_cast<size_t>(twin.random.Int(0, 3))];
    std::string name = names[static_cast<size_t>(twin.random.Int(0, 4))];
    EXPECT_EQ(opponent.GetComponent<Engine::SpriteRenderer>()->sprite, flag);
    EXPECT_EQ(Text(opponent, 0), name);
}

// Labels placed before the generator start before it in the engine's order; they must still
// see this level's tables, not the last level's.
TEST(RacerLabels, LabelsThatStartFirstStillDrawFromThisLevelsTables) {
    {
        // Fills the databases with other entries first, so a label drawing from a leftover table
        // would show "Old" and fail the prefix checks below.
        Level previous;
        previous.AddGenerator("Old", {"flags/old"});
        previous.Frames();
    }
    Level level;
    Engine::Object& opponent = level.AddLabel(true);
    Engine::Object& player = level.AddLabel(false);
    level.AddGenerator("New1\nNew2\nNew3", {"flags/new1", "flags/new2"});
    level.Frames();
    EXPECT_EQ(Text(opponent, 0).rfind("New", 0), 0u) << Text(opponent, 0);
    EXPECT_EQ(opponent.GetComponent<Engine::SpriteRenderer>()->sprite.rfind("flags/new", 0), 0u);
    EXPECT_EQ(NameDatabase::table(), level.generator->namesArray);
    EXPECT_EQ(Text(player, 0), "You");
    // A copy, not the shared pointer; otherwise a second shuffle would change both sides and go
    // unnoticed.
    Strings names = *level.generator->namesArray;
    level.Frames(5); // the generator's own start finds the work done: no second shuffle
    EXPECT_EQ(*level.generator->namesArray, names);
}

TEST(RacerLabels, EachFrameTheLabelsTurnTheirForwardAxisToTheCamera) {
    Level level;
    level.AddGenerator("Ana\nBo\nCy", {"flags/a"});
    Engine::Object& camera = level.world.CreateObject("Main Camera");
    camera.tag = "MainCamera";
    camera.AddComponent<Engine::Camera>();
    camera.transform().SetPosition({3, 6, -10});
    Engine::Object& player = level.AddLabel(false);
    Engine::Object& opponent = level.AddLabel(true);
    player.transform().SetPosition({0, 2, 5});
    opponent.transform().SetPosition({-7, 2, 8});
    for (int frame = 0; frame < 3; ++frame) {
        // The camera moves sideways each frame, from x 3 to 4 to 5, so a label that turned only
        // once would fail on the second pass.
        camera.transform().SetPosition({3.0f + static_cast<float>(frame), 6, -10});
        level.Frames();
        for (Engine::Object* label : {&player, &opponent}) {
            Vec3 toCamera = (camera.transform().position() - label->transform().position()).Normalized();
            // The dot product of two unit vectors reaches 1 only when they point the same way.
            EXPECT_NEAR(Vec3::Dot(label->transform().forward(), toCamera), 1, 1e-5f) << label->name;
            EXPECT_NEAR(label->transform().right().y, 0, 1e-5f) << "world up stays up";
        }
    }
}

// A label that the camera would draw in the heads-up display's band, or behind itself, is hidden.
TEST(RacerLabels, ALabelInTheDisplaysBandOrBehindTheCameraIsHidden) {
    Level level;
    level.AddGenerator("Ana\nBo", {"flags/a"});
    Engine::Object& camera = level.world.CreateObject("Main Camera");
    camera.tag = "MainCamera";
    camera.AddComponent<Engine::Camera>().fieldOfView = 60;
    Engine::Object& player = level.AddLabel(false);
    Engine::Object& opponent = level.AddLabel(true);
    // Half of the 60 degree view is 30 degrees, so the top edge lies 10 * tan(30), about 5.77,
    // above the centre.
    const float edge = 10 * std::tan(30 * 3.14159265f / 180); // the top of the view 10 ahead
    struct Case {
        Vec3 at;
        bool hidden;
    };
    // The band is a share of the full screen height, while edge is half of that height, hence the
    // factor 2. A band of 0.1 would begin at 0.8 * 5.77, about 4.62. The 0.1 on either side keeps
    // rounding from deciding the case.
    const Case cases[] = {
        {{0, 0, 10}, false},                                            // the middle of the screen
        {{0, edge * (1 - 2 * RacerLabel::kHudBand) - 0.1f, 10}, false}, // just below the band
        {{0, edge * (1 - 2 * RacerLabel::kHudBand) + 0.1f, 10}, true},  // just inside it
        {{0, 0, -5}, true},                                             // behind the camera
    };
    for (const Case& c : cases) {
        for (Engine::Object* label : {&player, &opponent})
            label->transform().SetPosition(c.at);
        level.Frames();
        // Hiding here means a scale of zero, not switching the object off, unlike at the end of
        // the race.
        for (Engine::Object* label : {&player, &opponent})
            EXPECT_FLOAT_EQ(label->transform().localScale().x, c.hidden ? 0 : RacerLabel::kFullScale)
                << label->name << " at y " << c.at.y << " z " << c.at.z;
    }
}

TEST(RacerLabels, ScaleUpGrowsFromNothingAndEndsJustShortOfFullSize) {
    Level level;
    level.AddGenerator("Ana\nBo\nCy", {"flags/a"});
    Engine::Object& opponent = level.AddLabel(true);
    Engine::Object& player = level.AddLabel(false);
    level.Frames();
    opponent.GetComponent<OpponentInfoSetter>()->ScaleUp();
    player.GetComponent<PlayerInfoController>()->ScaleUp();
    EXPECT_EQ(opponent.transform().localScale(), Vec3::Zero()); // the first step runs at once
    EXPECT_EQ(player.transform().localScale(), Vec3::Zero());
    float last = 0;
    // Thirty frames are half a second. The scale may never shrink on the way, and both labels must
    // grow in step.
    for (int frame = 0; frame < 30; ++frame) {
        level.Frames();
        float s = opponent.transform().localScale().x;
        EXPECT_GE(s, last);
        EXPECT_EQ(player.transform().localScale().x, s);
        last = s;
    }
    // The growth ends between 0.119 and 0.12 and does not reach the upper value.
    EXPECT_LT(last, 0.12f);
    EXPECT_GT(last, 0.119f);
}

} // namespace
