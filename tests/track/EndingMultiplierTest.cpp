/*
 * Checks the wall at the end of the course, which turns the player's height at the crossing into a
 * multiplier and breaks the panel there. The fixture builds a wall of five panels and hands the
 * player over by event. After a win, a player at the wall's z sets off the hit, the multiplier and
 * the sound in that order, and the summary a second later. The remaining tests cover panel
 * colours, the fall of the fragments and when they are frozen to spare physics, and the cases in
 * which nothing may break.
 */
#include "track/EndingMultiplier.h"

#include "core/EventManager.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"

#include "TrackTesting.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

using Engine::Object;
using Managers::EventManager;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

constexpr float kFrame = 1.0f / 60;
constexpr float kWallZ = 20;
constexpr int kFragments = 3;
// Differs from every PanelColor, whose green is 1, so a renderer that was recoloured can be told
// from one that was not.
const Rgba kGlass{0.6f, 0.6f, 0.6f, 0.5f};

// The red part rises by 0.2 a panel, from 0 to 0.8, so a colour given to the wrong panel is
// noticed.
Rgba PanelColor(int i) {
    return {0.2f * static_cast<float>(i), 1, 0, 0.5f};
}

// A wall of five panels, each with a label and three fragments, and the player short of it.
class EndingMultiplierTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { TrackTesting::RegisterEverything(); }
    // The order matters: the colours are filled in before the first frame runs the starts, the
    // player is handed over after them, and the trace is cleared last so that tests see only their
    // own events.
    void SetUp() override {
        TrackTesting::AddAudioManager(world);
        // One material is shared by all panes and fragments, so a colour written into it would
        // show on every one of them.
        auto glass = std::make_shared<Engine::Material>();
        glass->color = kGlass;
        Object& root = world.CreateObject("Wall");
        root.transform().SetPosition({0, 0, kWallZ});
        for (int i = 0; i < 5; ++i) {
            Object& panel = world.CreateObject("Panel" + std::to_string(i), &root.transform());
            // Panels stand 3 apart with centres at 0, 3, 6, 9 and 12, which puts the limits
            // between them at 1.5, 4.5, 7.5 and 10.5.
            panel.transform().SetLocalPosition({0, 3.0f * static_cast<float>(i), 0});
            panel.AddComponent<Engine::MeshRenderer>().sharedMaterial = glass;
            // Label has to be the first child and Fragments the second, as Piece and Broken find
            // them by index.
            world.CreateObject("Label", &panel.transform());
            Object& group = world.CreateObject("Fragments", &panel.transform());
            for (int k = 0; k < kFragments; ++k) {
                Object& piece = world.CreateObject("Piece", &group.transform());
                piece.transform().SetLocalPosition({static_cast<float>(k) - 1, 0, 0});
                auto& r = piece.AddComponent<Engine::MeshRenderer>();
                r.sharedMaterial = glass;
                // Fragments begin hidden, without collision and kinematic. Breaking a panel has to
                // reverse all three, which Broken checks.
                r.SetEnabled(false);
                auto& box = piece.AddComponent<Engine::BoxCollider>();
                // Slightly smaller than the spacing of 1 across and 3 up, so neighbouring
                // fragments do not touch when they are let loose.
                box.SetSize({0.9f, 2.9f, 0.2f});
                box.SetEnabled(false);
                piece.AddComponent<Engine::Rigidbody>().SetKinematic(true);
            }
        }
        wall = &root.AddComponent<EndingMultiplier>();
        for (int i = 0; i < 5; ++i)
            wall->colors.push_back(PanelColor(i));
        player = &world.CreateObject("Player");
        player->transform().SetPosition({0, 1, 0});
        world.Frame(kFrame); // the starts
        EventManager::Instance().ONOnSetPlayerTransform(*player);
        trace.Clear();
    }
    void Run(float seconds) {
        // Adding a half rounds to the nearest frame, so 0.3 seconds gives 18 frames even if the
        // division lands just under 18.
        for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5f); ++i)
            world.Frame(kFrame);
    }
    // Puts the player at the wall at `height`, after a win, and lets a frame pass.
    void Cross(float height) {
        // The win has to come first, because the wall does not react to a player passing it
        // without one. Standing exactly at the wall's z already counts as crossing.
        EventManager::Instance().ONOnWinCondition();
        player->transform().SetPosition({0, height, kWallZ});
        world.Frame(kFrame);
    }
    Object& Panel(int i) const { return wall->transform().GetChild(i)->object(); }
    Object& Piece(int panel, int k) const {
        return Panel(panel).transform().GetChild(1)->GetChild(k)->object();
    }
    // Judges by the pane and also fails the test if the label or a fragment disagrees with it. Use
    // it on a broken panel only before its fragments freeze: a frozen one is kinematic again and
    // would no longer count as loose.
    bool Broken(int i) const {
        bool pane = Panel(i).GetComponent<Engine::Renderer>()->enabled();
        bool label = Panel(i).transform().GetChild(0)->object().activeSelf();
        for (int k = 0; k < kFragments; ++k) {
            Object& piece = Piece(i, k);
            bool loose = piece.GetComponent<Engine::Renderer>()->enabled() &&
                         piece.GetComponent<Engine::Collider>()->enabled() &&
                         !piece.GetComponent<Engine::Rigidbody>()->isKinematic();
            EXPECT_EQ(loose, !pane) << "panel " << i << " fragment " << k;
        }
        EXPECT_EQ(pane, label) << "panel " << i;
        return !pane;
    }

    Engine::World world;
    // Must be declared after the world, which it is built from and which has to outlive it.
    TrackTesting::TraceLog trace{world};
    EndingMultiplier* wall = nullptr;
    Object* player = nullptr;
};

struct HeightCase {
    const char* name;
    float height;
    int panel;
    int multiplier;
};

class PanelHeightTest : public EndingMultiplierTest, public ::testing::WithParamInterface<HeightCase> {};

TEST_P(PanelHeightTest, ThePanelAtThePlayersHeightSetsTheMultiplierAndBreaksAlone) {
    Cross(GetParam().height);
    // ElementsAre compares the whole list, so an extra or reordered event fails as well.
    EXPECT_THAT(trace.Lines(),
                ElementsAre("event OnWinCondition", "event OnMultiplierHit",
                            "event OnSendMultiplierInfo [" + std::to_string(GetParam().multiplier) + "]",
                            "audio PlayGlassShatter"));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Broken(i), i == GetParam().panel) << "panel " << i;
}

// A height exactly on a limit belongs to the panel above it: 4.5 gives panel 2 and 10, not panel 1
// and 5. Heights beyond either end of the wall take the nearest panel, so -2 gives the first and
// 40 the last.
INSTANTIATE_TEST_SUITE_P(Heights, PanelHeightTest,
                         ::testing::Values(HeightCase{"BelowTheGround", -2, 0, 2},
                                           HeightCase{"JustUnderTheFirstThreshold", 1.49f, 0, 2},
                                           HeightCase{"OnTheFirstThreshold", 1.5f, 1, 5},
                                           HeightCase{"OnTheMiddleThreshold", 4.5f, 2, 10},
                                           HeightCase{"OnTheThirdThreshold", 7.5f, 3, 25},
                                           HeightCase{"JustUnderTheTopThreshold", 10.49f, 3, 25},
                                           HeightCase{"OnTheTopThreshold", 10.5f, 4, 50},
                                           HeightCase{"FarAbove", 40, 4, 50}),
                         [](const auto& info) { return info.param.name; });

TEST_F(EndingMultiplierTest, HitAndMultiplierGoOutInTheCrossingFrameAndTheSummaryOneSecondLater) {
    // Height 5 lies between 4.5 and 7.5, so panel 2 breaks and the multiplier is 10.
    Cross(5);
    Run(1.5f);
    std::vector<TrackTesting::TraceLog::Entry> entries = trace.Entries();
    // Entry 0 is the win that Cross sends, so the wall's own entries begin at 1.
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[1].text, "event OnMultiplierHit");
    EXPECT_EQ(entries[2].text, "event OnSendMultiplierInfo [10]");
    EXPECT_EQ(entries[3].text, "audio PlayGlassShatter");
    EXPECT_EQ(entries[4].text, "event OnShowSummary");
    EXPECT_EQ(entries[2].frame, entries[1].frame);
    EXPECT_NEAR(entries[4].time - entries[1].time, 1.0, kFrame);
    // The summary may come up to a frame late but not early; the small allowance is only for
    // rounding.
    EXPECT_GE(entries[4].time - entries[1].time, 1.0 - 1e-5);
}

TEST_F(EndingMultiplierTest, PanesTakeTheirColourAndEachPanelsFirstFragmentKeepsItsMaterials) {
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Panel(i).GetComponent<Engine::Renderer>()->EffectiveColor(), PanelColor(i));
        EXPECT_EQ(Piece(i, 0).GetComponent<Engine::Renderer>()->EffectiveColor(), kGlass);
        for (int k = 1; k < kFragments; ++k)
            EXPECT_EQ(Piece(i, k).GetComponent<Engine::Renderer>()->EffectiveColor(), PanelColor(i));
    }
    Engine::Material* shared = Panel(0).GetComponent<Engine::Renderer>()->sharedMaterial.get();
    EXPECT_EQ(shared->color, kGlass); // the colours live in the overrides, not in the material
    // The renderer must not have cloned the material either, so the panes go on sharing one.
    EXPECT_FALSE(Panel(0).GetComponent<Engine::Renderer>()->hasOwnMaterial());
}

TEST_F(EndingMultiplierTest, TheBrokenPanelsFragmentsAllFallTheFirstOneIncluded) {
    // Height 2 lies between 1.5 and 4.5, so panel 1 is the one that breaks.
    Cross(2);
    std::vector<float> before;
    for (int k = 0; k < kFragments; ++k)
        before.push_back(Piece(1, k).transform().position().y);
    Run(0.5f);
    for (int k = 0; k < kFragments; ++k)
        EXPECT_LT(Piece(1, k).transform().position().y, before[static_cast<size_t>(k)] - 0.5f) << k;
    // Panel 2 has its centre at 2 * 3 = 6, and the exact comparison shows its fragment has not
    // moved at all.
    EXPECT_EQ(Piece(2, 0).transform().position().y, 6.0f); // a whole panel stays put
}

TEST_F(EndingMultiplierTest, FragmentsComingToRestOnTheGroundFreezeWhereTheyLieAndFallingOnesDoNot) {
    Object& floor = world.CreateObject("Floor");
    floor.transform().SetPosition({0, -4, kWallZ});
    floor.AddComponent<Engine::BoxCollider>().SetSize({20, 2, 20}); // its top at -3
    Cross(2);                                                       // panel 1 over the floor
    // The floor reaches from z 10 to z 30, so a piece at z 60 has nothing below it and keeps
    // falling.
    Piece(1, 2).transform().SetPosition({0, 3, kWallZ + 40});       // one piece off its edge
    // Early in the fall no fragment may be frozen yet, or the later check would pass without any
    // of them having landed.
    Run(0.3f);
    for (int k = 0; k < kFragments; ++k)
        EXPECT_FALSE(Piece(1, k).GetComponent<Engine::Rigidbody>()->isKinematic()) << k;
    Run(4);
    std::vector<float> rest;
    for (int k = 0; k < kFragments - 1; ++k) {
        EXPECT_TRUE(Piece(1, k).GetComponent<Engine::Rigidbody>()->isKinematic()) << k;
        rest.push_back(Piece(1, k).transform().position().y);
        // A fragment standing upright has its centre at -3 + 1.45 = -1.55, and one lying down is
        // lower but still above the floor's top at -3. The two bounds therefore accept either way
        // of landing.
        EXPECT_GT(rest.back(), -3.0f) << k;
        EXPECT_LT(rest.back(), -1.4f) << k; // on the floor, not frozen in the air
    }
    EXPECT_FALSE(Piece(1, 2).GetComponent<Engine::Rigidbody>()->isKinematic());
    float falling = Piece(1, 2).transform().position().y;
    Run(1);
    // Exact equality, since a frozen fragment must not creep or settle any further.
    for (int k = 0; k < kFragments - 1; ++k)
        EXPECT_EQ(Piece(1, k).transform().position().y, rest[static_cast<size_t>(k)]) << k;
    EXPECT_LT(Piece(1, 2).transform().position().y, falling - 10);
    EXPECT_FALSE(Piece(1, 2).GetComponent<Engine::Rigidbody>()->isKinematic());
}

struct CameraCase {
    const char* name;
    float z;
    float yaw; // degrees; 0 looks along +z, the way the skater goes
    bool frozen;
};

void PrintTo(const CameraCase& c, std::ostream* os) {
    *os << c.name;
}

class BehindCameraTest : public EndingMultiplierTest, public ::testing::WithParamInterface<CameraCase> {};

// Glass wholly behind the main camera cannot be seen, so it stops wherever it is, in the air too;
// glass before the camera, or reaching across its plane, falls on.
TEST_P(BehindCameraTest, FragmentsBehindTheCameraFreezeWhereTheyAreAndOnesItCanSeeFallOn) {
    const CameraCase& c = GetParam();
    Object& eye = world.CreateObject("Eye");
    // The wall is expected to find its camera by this tag. The other tests have no camera, so
    // there fragments freeze only by coming to rest.
    eye.tag = "MainCamera";
    eye.transform().SetPosition({0, 3, c.z});
    eye.transform().SetRotation(Quat::Euler(0, c.yaw, 0));
    eye.AddComponent<Engine::Camera>();
    // Panel 1 is centred at height 3, level with the camera, so only the camera's z and yaw decide
    // the outcome.
    Cross(2);
    std::vector<float> before;
    for (int k = 0; k < kFragments; ++k)
        before.push_back(Piece(1, k).transform().position().y);
    Run(0.5f);
    for (int k = 0; k < kFragments; ++k) {
        EXPECT_EQ(Piece(1, k).GetComponent<Engine::Rigidbody>()->isKinematic(), c.frozen) << k;
        float y = Piece(1, k).transform().position().y;
        if (c.frozen)
            EXPECT_NEAR(y, before[static_cast<size_t>(k)], 0.01f) << k; // stopped in the air
        else
            EXPECT_LT(y, before[static_cast<size_t>(k)] - 0.5f) << k;
    }
}

// At z 25 looking on, the camera has the glass 5 behind it, well past its reach of 1.5, and it
// freezes. At z 21 the centre is only 1 behind, so a corner may still reach across the plane and
// the glass falls on.
INSTANTIATE_TEST_SUITE_P(
    Views, BehindCameraTest,
    ::testing::Values(CameraCase{"BeforeTheWallLookingAtIt", kWallZ - 10, 0, false},
                      CameraCase{"PastTheWallLookingOn", kWallZ + 5, 0, true},
                      CameraCase{"PastTheWallLookingBack", kWallZ + 5, 180, false},
                      // the glass, 1.5 from its centre to a corner, reaches across the plane
                      CameraCase{"JustPastTheWall", kWallZ + 1, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A fragment is frozen once the camera has left it behind, wherever its fall has taken it by then.
TEST_F(EndingMultiplierTest, FragmentsTheCameraPassesLaterFreezeThenWhereTheyHaveFallen) {
    Object& eye = world.CreateObject("Eye");
    eye.tag = "MainCamera";
    eye.transform().SetPosition({0, 3, kWallZ - 10});
    eye.AddComponent<Engine::Camera>();
    Cross(2);
    float top = Piece(1, 0).transform().position().y;
    Run(0.3f);
    EXPECT_FALSE(Piece(1, 0).GetComponent<Engine::Rigidbody>()->isKinematic());
    eye.transform().SetPosition({0, 3, kWallZ + 5});
    // Gives the wall a little time to notice the camera has moved before the height is noted.
    Run(2 * kFrame);
    float fallen = Piece(1, 0).transform().position().y;
    EXPECT_LT(fallen, top - 0.3f);
    Run(1);
    for (int k = 0; k < kFragments; ++k)
        EXPECT_TRUE(Piece(1, k).GetComponent<Engine::Rigidbody>()->isKinematic()) << k;
    // The exact comparison after another second shows the fragment stopped where it was, neither
    // falling further nor jumping back to its place in the panel.
    EXPECT_EQ(Piece(1, 0).transform().position().y, fallen);
}

TEST_F(EndingMultiplierTest, NothingHappensWhileThePlayerIsShortOfTheWall) {
    EventManager::Instance().ONOnWinCondition();
    // Just short of the wall at a height that would break panel 2, and held there for five
    // seconds, so neither the win nor the passing of time is enough.
    player->transform().SetPosition({0, 5, kWallZ - 0.01f});
    Run(5);
    EXPECT_THAT(trace.Lines(), ElementsAre("event OnWinCondition"));
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(Broken(i));
}

TEST_F(EndingMultiplierTest, AfterTheOpponentsWinPassingTheWallBreaksNothing) {
    EventManager::Instance().ONOnOpponentWin();
    // Well past the wall, so only the lost race can be what keeps the panels whole.
    player->transform().SetPosition({0, 5, kWallZ + 3});
    Run(2);
    EXPECT_THAT(trace.Lines(), ElementsAre("event OnOpponentWin"));
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(Broken(i));
}

TEST_F(EndingMultiplierTest, TheCrossingIsHandledOnce) {
    // Height 8 breaks panel 3 for 25. The second pass is at height 1, which would break panel 0 if
    // the crossing were handled again.
    Cross(8);
    player->transform().SetPosition({0, 1, kWallZ - 5});
    world.Frame(kFrame);
    player->transform().SetPosition({0, 1, kWallZ + 5});
    // Two seconds leave room for the delayed summary, and for a second one should the later pass
    // have started it.
    Run(2);
    EXPECT_THAT(trace.Lines(), ElementsAre("event OnWinCondition", "event OnMultiplierHit",
                                           "event OnSendMultiplierInfo [25]", "audio PlayGlassShatter",
                                           "event OnShowSummary"));
    EXPECT_FALSE(Broken(0));
}

} // namespace
