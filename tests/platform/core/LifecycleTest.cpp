/*
 * Checks when a World calls its components' hooks and when its changes take effect. Most tests
 * build objects in the fixture's world, advance it with Frame, and compare the shared call log or
 * a counter with what is expected. Some changes act at once, such as activation and reparenting,
 * while destruction and LoadScene wait for the end of a frame. The last part checks frame systems,
 * including one created while the others are being run.
 */
#include "platform/core/World.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Engine;

namespace {

// Shared by every Recorder, so entries from different components keep their relative order. It
// outlives each test's world and has to be cleared between tests.
std::vector<std::string> gCalls;

struct Recorder : Component {
    // Awake runs inside AddComponent on an active object, before the caller can set an id, so such
    // entries are logged under "r".
    std::string id = "r";
    void Awake() override { gCalls.push_back(id + ".Awake"); }
    void OnEnable() override { gCalls.push_back(id + ".OnEnable"); }
    void Start() override { gCalls.push_back(id + ".Start"); }
    void FixedUpdate() override { gCalls.push_back(id + ".FixedUpdate"); }
    void Update() override { gCalls.push_back(id + ".Update"); }
    void LateUpdate() override { gCalls.push_back(id + ".LateUpdate"); }
    void OnDisable() override { gCalls.push_back(id + ".OnDisable"); }
    void OnDestroy() override { gCalls.push_back(id + ".OnDestroy"); }
};

struct UpdateOnly : Component {
    int updates = 0;
    void Update() override { ++updates; }
};

class LifecycleTest : public ::testing::Test {
protected:
    // The log is global, so entries left by an earlier test would otherwise show up in this one's
    // comparisons.
    void SetUp() override { gCalls.clear(); }
    World world;
};

TEST(HooksOf, DetectsOnlyOverriddenHooks) {
    EXPECT_EQ(HooksOf<UpdateOnly>(), kHookUpdate);
    // Recorder overrides eight hooks, but only the three that run as frame steps appear in the
    // mask. Awake, Start and the rest add no bits.
    EXPECT_EQ(HooksOf<Recorder>(), kHookFixedUpdate | kHookUpdate | kHookLateUpdate);
    EXPECT_EQ(HooksOf<Component>(), 0u);
}

TEST_F(LifecycleTest, FirstFrameRunsStartThenStepsInFrameOrder) {
    Object& o = world.CreateObject("o");
    o.AddComponent<Recorder>();
    // Both calls have happened by the time AddComponent returns; Start waits for the first frame.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    gCalls.clear();
    // 0.025 s: one physics step is due, with 0.005 s carried over.
    world.Frame(0.025f);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"r.Start", "r.FixedUpdate", "r.Update", "r.LateUpdate"}));
}

TEST_F(LifecycleTest, PhysicsStepsFollowGameTimeAndStopAtScaleZero) {
    world.CreateObject("o").AddComponent<Recorder>();
    for (int i = 0; i < 60; ++i)
        world.Frame(1.0f / 60);
    // Sixty frames of 1/60 s make one second of game time, and 50 steps in it means one step per
    // 0.02 s.
    EXPECT_EQ(world.time().physicsStepCount, 50);
    world.time().timeScale = 0;
    for (int i = 0; i < 60; ++i)
        world.Frame(1.0f / 60);
    EXPECT_EQ(world.time().physicsStepCount, 50);
    // Unscaled time runs on through the second batch to 2 s, while game time, and the steps that
    // follow it, stay at 1 s.
    EXPECT_NEAR(world.time().unscaledTime, 2.0, 1e-4);
    EXPECT_NEAR(world.time().time, 1.0, 1e-4);
}

TEST_F(LifecycleTest, DeactivationDisablesChildrenAndStopsTheirUpdates) {
    Object& parent = world.CreateObject("parent");
    Object& child = world.CreateObject("child", &parent.transform());
    auto& counter = child.AddComponent<UpdateOnly>();
    auto& rec = child.AddComponent<Recorder>();
    rec.id = "c";
    world.Frame(1.0f / 60);
    gCalls.clear();
    parent.SetActive(false);
    // The child hears of its parent's deactivation within the SetActive call, not at the next
    // frame.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"c.OnDisable"}));
    EXPECT_FALSE(child.activeInHierarchy());
    // The child's own flag is untouched, which is why activating the parent alone brings it back.
    EXPECT_TRUE(child.activeSelf());
    world.Frame(1.0f / 60);
    // Still the single update from before the deactivation; the frame just run added none.
    EXPECT_EQ(counter.updates, 1);
    parent.SetActive(true);
    world.Frame(1.0f / 60);
    EXPECT_EQ(counter.updates, 2);
}

TEST_F(LifecycleTest, ComponentOnInactiveObjectAwakesOnFirstActivation) {
    Object& o = world.CreateObject("o");
    o.SetActive(false);
    o.AddComponent<Recorder>();
    // Awake is held back as well as OnEnable while the object is inactive, and both then run
    // inside SetActive(true).
    EXPECT_TRUE(gCalls.empty());
    o.SetActive(true);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
}

TEST_F(LifecycleTest, DestroyHappensAtEndOfFrameAndWeakRefsExpire) {
    Object& o = world.CreateObject("o");
    Object& child = world.CreateObject("child", &o.transform());
    auto& rec = child.AddComponent<Recorder>();
    Weak<Object> weakObject = o.weak();
    Weak<Recorder> weakComponent = WeakRef(&rec);
    world.Frame(1.0f / 60);
    gCalls.clear();
    // Only the parent is destroyed here. The child and its recorder must go with it, which the
    // component's weak reference and the log confirm.
    world.Destroy(o);
    EXPECT_TRUE(weakObject); // still there until the frame ends
    world.Frame(1.0f / 60);
    EXPECT_FALSE(weakObject);
    EXPECT_FALSE(weakComponent);
    // The doomed component still gets a full last frame. FixedUpdate is in it because the first
    // frame's 0.0167 s was short of a 0.02 s step, and the second brings the total to 0.0333 s.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"r.FixedUpdate", "r.Update", "r.LateUpdate", "r.OnDisable",
                                                "r.OnDestroy"}));
    EXPECT_TRUE(world.SceneRoots().empty());
}

TEST_F(LifecycleTest, StartOrderFollowsCreationOrder) {
    for (const char* id : {"a", "b", "c"})
        world.CreateObject(id).AddComponent<Recorder>().id = id;
    // Drops the Awake and OnEnable entries, so the first three left are the Start calls.
    gCalls.clear();
    world.Frame(1.0f / 60);
    // Must be an ASSERT: the range below reaches begin() + 3, which would run past the end of a
    // shorter log.
    ASSERT_GE(gCalls.size(), 3u);
    EXPECT_EQ((std::vector<std::string>(gCalls.begin(), gCalls.begin() + 3)),
              (std::vector<std::string>{"a.Start", "b.Start", "c.Start"}));
}

struct SpawnsInUpdate : Component {
    Recorder* spawned = nullptr;
    void Update() override {
        // Spawns once only; later updates find the pointer set.
        if (!spawned) {
            spawned = &object().world().CreateObject("late").AddComponent<Recorder>();
            spawned->id = "late";
        }
    }
};

TEST_F(LifecycleTest, ComponentAddedDuringUpdateStartsNextFrame) {
    world.CreateObject("spawner").AddComponent<SpawnsInUpdate>();
    world.Frame(1.0f / 60);
    // The new component is awake and enabled at once, but gets no Start, Update or LateUpdate in
    // the frame that made it.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"r.Awake", "r.OnEnable"})); // named after Awake
    gCalls.clear();
    world.Frame(1.0f / 60);
    EXPECT_EQ(gCalls.front(), "late.Start");
}

TEST_F(LifecycleTest, SelfDestroyInsideUpdateIsSafe) {
    struct Suicide : Component {
        // The object is destroyed from inside its own Update, while the world is still going
        // through that frame's updates.
        void Update() override { world().Destroy(object()); }
    };
    world.CreateObject("a").AddComponent<Suicide>();
    Object& b = world.CreateObject("b");
    auto& counter = b.AddComponent<UpdateOnly>();
    world.Frame(1.0f / 60);
    world.Frame(1.0f / 60);
    // b comes after the destroyed object and must be neither skipped nor run twice: one update in
    // each of the two frames.
    EXPECT_EQ(counter.updates, 2);
    EXPECT_EQ(world.SceneRoots().size(), 1u);
}

TEST_F(LifecycleTest, PersistentObjectsSurviveSceneLoads) {
    int builds = 0;
    world.SetSceneSource(2, [&](World& w, int index, std::string&) {
        ++builds;
        w.CreateObject("scene" + std::to_string(index));
        return true;
    });
    std::string error;
    ASSERT_TRUE(world.LoadSceneNow(0, error));
    Object& keeper = world.CreateObject("keeper");
    // Marks the object to be kept when the scene changes. scene0, which is not marked, goes.
    world.DontDestroyOnLoad(keeper);
    world.LoadScene(1);
    EXPECT_NE(world.Find("scene0"), nullptr); // loads happen at the end of the frame
    world.Frame(1.0f / 60);
    EXPECT_EQ(world.Find("scene0"), nullptr);
    EXPECT_NE(world.Find("scene1"), nullptr);
    EXPECT_EQ(world.Find("keeper"), &keeper);
    EXPECT_EQ(world.activeSceneIndex(), 1);
    // One build for LoadSceneNow(0) and one for the deferred load of scene 1.
    EXPECT_EQ(builds, 2);
    // The source has two scenes, so index 5 is out of range and the load reports failure.
    EXPECT_FALSE(world.LoadSceneNow(5, error));
}

TEST_F(LifecycleTest, AMenuSceneLoadsByNameOutsideTheLevelOrder) {
    world.SetSceneSource(2,
                         [&](World& w, int index, std::string&) {
                             w.CreateObject("scene" + std::to_string(index));
                             return true;
                         },
                         {"loading", "level01", "dresser"});
    // The count stays at the 2 passed in although three names are given, so "dresser", at index 2,
    // lies outside the numbered scenes and is reached by name.
    EXPECT_EQ(world.sceneCount(), 2);
    // An unknown name is refused by the call itself, without waiting for the end of the frame.
    EXPECT_FALSE(world.LoadScene("nowhere"));
    ASSERT_TRUE(world.LoadScene("dresser"));
    world.Frame(1.0f / 60);
    EXPECT_NE(world.Find("scene2"), nullptr);
    EXPECT_EQ(world.activeSceneName(), "dresser");
    ASSERT_TRUE(world.LoadScene("level01"));
    world.Frame(1.0f / 60);
    EXPECT_EQ(world.activeSceneIndex(), 1);
}

TEST_F(LifecycleTest, TransformsCompose) {
    Object& parent = world.CreateObject("parent");
    parent.transform().SetLocalPosition({1, 2, 3});
    parent.transform().SetLocalRotation(Quat::Euler(0, 90, 0));
    parent.transform().SetLocalScale({2, 2, 2});
    Object& child = world.CreateObject("child", &parent.transform());
    child.transform().SetLocalPosition({0, 0, 1});
    Vec3 p = child.transform().position();
    // +z rotated 90 degrees about y is +x, scaled by 2.
    EXPECT_NEAR(p.x, 3, 1e-5);
    EXPECT_NEAR(p.y, 2, 1e-5);
    // The child's offset becomes (2, 0, 0) after scale and rotation; adding the parent's (1, 2, 3)
    // gives (3, 2, 3).
    EXPECT_NEAR(p.z, 3, 1e-5);
    // Sets a world position, which has to be turned back through the parent's scale, rotation and
    // offset to be stored locally. Reading it again checks both directions.
    child.transform().SetPosition({5, 5, 5});
    Vec3 back = child.transform().position();
    EXPECT_NEAR(back.x, 5, 1e-4);
    EXPECT_NEAR(back.z, 5, 1e-4);

    // With true the world position is kept. No parent is left, so the local position becomes that
    // same 5, and the child now counts as a second root.
    child.transform().SetParent(nullptr, true);
    EXPECT_NEAR(child.transform().localPosition().x, 5, 1e-4);
    EXPECT_EQ(world.SceneRoots().size(), 2u);
    child.transform().SetParent(&parent.transform(), false);
    EXPECT_EQ(parent.transform().GetChild(0), &child.transform());
    EXPECT_EQ(world.SceneRoots().size(), 1u);
}

TEST_F(LifecycleTest, SiblingIndexReorders) {
    Object& parent = world.CreateObject("parent");
    Object& a = world.CreateObject("a", &parent.transform());
    Object& b = world.CreateObject("b", &parent.transform());
    Object& c = world.CreateObject("c", &parent.transform());
    // Order goes from a, b, c to c, a, b, which puts a at index 1. Moving a to the end then gives
    // c, b, a, with b at index 1.
    c.transform().SetSiblingIndex(0);
    EXPECT_EQ(parent.transform().GetChild(0), &c.transform());
    EXPECT_EQ(a.transform().GetSiblingIndex(), 1);
    a.transform().SetAsLastSibling();
    EXPECT_EQ(b.transform().GetSiblingIndex(), 1);
    EXPECT_EQ(parent.transform().Find("a"), &a.transform());
}

TEST_F(LifecycleTest, QuitReachesEveryComponentThatAskedForIt) {
    struct Quitter : Component {
        int* count;
        void OnApplicationQuit() override { ++*count; }
    };
    int count = 0;
    world.CreateObject("q").AddComponent<Quitter>().count = &count;
    world.Quit();
    // A second request must not call the hook again, so the count stays at 1.
    world.Quit();
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(world.quitRequested());
}

} // namespace

namespace {

struct EarlySystem : Engine::FrameSystem {
    explicit EarlySystem(Engine::World&) {}
    // Lower orders run first, so this sorts ahead of LateSystem, which keeps the default.
    int Order() const override { return -10; }
    int begins = 0;
    void BeginFrame() override { ++begins; }
};

struct LateSystem : Engine::FrameSystem {
    explicit LateSystem(Engine::World& w) : world(w) {}
    Engine::World& world;
    int begins = 0;
    void BeginFrame() override {
        ++begins;
        // The first call creates the system; later calls return the same one, so its count of
        // begins is kept.
        world.System<EarlySystem>(); // made mid-walk, sorted in before this one
    }
};

TEST(FrameSystems, OneMadeDuringAWalkDoesNotMakeAnotherRunTwice) {
    Engine::World world;
    auto& late = world.System<LateSystem>();
    world.Frame(1.0f / 60);
    world.Frame(1.0f / 60);
    // Inserting the early system moves this one along by a place during the walk. A walk by plain
    // index would meet it again and count 3.
    EXPECT_EQ(late.begins, 2);
    EXPECT_EQ(world.System<EarlySystem>().begins, 1); // from the second frame on
}

} // namespace
