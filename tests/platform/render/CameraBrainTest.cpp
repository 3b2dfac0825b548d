/*
 * Runs small scenes frame by frame and checks which virtual camera steers the real one and where
 * the view then stands. The brain tests share a fixture: a test adds virtual cameras, changes
 * priorities, targets or enabled state, calls world.Frame, and reads the result from the real
 * camera. Changes reach the view in a Frame call, so each check of the view follows one. The last
 * two tests build their own worlds without a brain and check the choice of main camera and the
 * projection of points.
 */
#include "platform/render/CameraBrain.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/VirtualCamera.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Engine;

namespace {

// At this step a blend of 0.5 seconds takes 30 frames, which the loop counts below are built on.
constexpr float kFrame = 1.0f / 60;

void ExpectNear(Vec3 actual, Vec3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Moves its object in LateUpdate, as the racers' anchor snap does.
struct LateMover : Component {
    Vec3 step{0, 0, 1};
    void LateUpdate() override { transform().Translate(step); }
};

class CameraBrainTest : public ::testing::Test {
protected:
    CameraBrainTest() {
        Object& main = world.CreateObject("Main Camera");
        main.tag = "MainCamera";
        camera = &main.AddComponent<Camera>();
        brain = &main.AddComponent<CameraBrain>();
        // Zero makes a switch take the view at once, so a test can check the end position after
        // one frame. Tests about blending set their own time.
        brain->blendTime = 0;
    }

    // Cameras are enabled in the order of these calls, which matters when priorities tie.
    VirtualCamera& AddCamera(const char* name, int priority, Vec3 position) {
        Object& o = world.CreateObject(name);
        o.transform().SetPosition(position);
        auto& cam = o.AddComponent<VirtualCamera>();
        cam.priority = priority;
        return cam;
    }

    Vec3 view() { return camera->transform().position(); }

    World world;
    Camera* camera = nullptr;
    CameraBrain* brain = nullptr;
};

TEST_F(CameraBrainTest, HighestPriorityDrivesTheView) {
    AddCamera("Intro", 10, {0, 0, 0});
    auto& playing = AddCamera("Playing", 25, {0, 5, 0});
    AddCamera("Boost", 5, {0, 9, 0});
    playing.fieldOfView = 70;
    world.Frame(kFrame);
    EXPECT_EQ(brain->activeCamera(), &playing);
    ExpectNear(view(), {0, 5, 0});
    EXPECT_FLOAT_EQ(camera->fieldOfView, 70);
}

TEST_F(CameraBrainTest, PriorityChangesTakeTheViewInTheSameFrame) {
    auto& playing = AddCamera("Playing", 25, {0, 5, 0});
    auto& boost = AddCamera("Boost", 5, {0, 9, 0});
    world.Frame(kFrame);
    boost.priority = 25;
    playing.priority = 5;
    world.Frame(kFrame);
    EXPECT_EQ(brain->activeCamera(), &boost);
    boost.priority = 5;
    playing.priority = 25;
    world.Frame(kFrame);
    EXPECT_EQ(brain->activeCamera(), &playing);
    ExpectNear(view(), {0, 5, 0});
}

TEST_F(CameraBrainTest, TiesGoToTheCameraEnabledOrRaisedLast) {
    auto& first = AddCamera("First", 25, {1, 0, 0});
    auto& second = AddCamera("Second", 25, {2, 0, 0});
    world.Frame(kFrame);
    EXPECT_EQ(brain->activeCamera(), &second) << "enabled later";

    // First leaves the tie for one frame and then rejoins it at 25. Second has stood at 25 all
    // along, so the later raise decides.
    first.priority = 5;
    world.Frame(kFrame);
    first.priority = 25;
    world.Frame(kFrame);
    EXPECT_EQ(brain->activeCamera(), &first) << "raised to the tie later";

    second.priority = 20;
    world.Frame(kFrame);
    second.priority = 25;
    world.Frame(kFrame);
    EXPECT_EQ(brain->activeCamera(), &second);

    // No frame runs between off and on, so enabling by itself has to renew the camera's place
    // among equals; comparing the enabled state once per frame would miss it.
    first.SetEnabled(false);
    first.SetEnabled(true);
    world.Frame(kFrame);
    EXPECT_EQ(brain->activeCamera(), &first) << "enabled again later";
}

TEST_F(CameraBrainTest, DisabledInactiveOrDestroyedCamerasDropOut) {
    auto& low = AddCamera("Low", 5, {0, 1, 0});
    auto& mid = AddCamera("Mid", 25, {0, 2, 0});
    auto& high = AddCamera("High", 50, {0, 3, 0});
    world.Frame(kFrame);
    ASSERT_EQ(brain->activeCamera(), &high);

    high.SetEnabled(false);
    world.Frame(kFrame);
    EXPECT_EQ(brain->activeCamera(), &mid);

    mid.object().SetActive(false);
    world.Frame(kFrame);
    EXPECT_EQ(brain->activeCamera(), &low);

    world.Destroy(low.object());
    // Destroyed objects go at the end of a frame, so the second call is one that runs wholly
    // without the camera.
    world.Frame(kFrame);
    world.Frame(kFrame);
    EXPECT_EQ(brain->activeCamera(), nullptr);
    ExpectNear(view(), {0, 1, 0}); // with no camera left the view stays put

    high.SetEnabled(true);
    world.Frame(kFrame);
    EXPECT_EQ(brain->activeCamera(), &high);
}

TEST_F(CameraBrainTest, SwitchBlendsOverBlendTimeAndEndsOnTheNewCamera) {
    brain->blendTime = 0.5f;
    AddCamera("From", 25, {0, 0, 0});
    auto& to = AddCamera("To", 5, {0, 0, 10});
    world.Frame(kFrame);
    ExpectNear(view(), {0, 0, 0});

    to.priority = 50;
    world.Frame(kFrame);
    EXPECT_EQ(brain->activeCamera(), &to);
    EXPECT_TRUE(brain->isBlending());
    // One frame in, the view has covered less than a tenth of the 10 units. Fourteen more make 15
    // of 30 frames, the half time, where it should be near 5; the last 15 use up the blend.
    float previous = view().z;
    EXPECT_GT(previous, 0);
    EXPECT_LT(previous, 1);
    // Eases in, passes the middle at half time, and lands exactly.
    for (int i = 1; i < 15; ++i) {
        world.Frame(kFrame);
        EXPECT_GT(view().z, previous);
        previous = view().z;
    }
    EXPECT_NEAR(view().z, 5, 0.5f);
    for (int i = 0; i < 15; ++i)
        world.Frame(kFrame);
    EXPECT_FALSE(brain->isBlending());
    ExpectNear(view(), {0, 0, 10});
}

TEST_F(CameraBrainTest, BlendFollowsTheOldCameraWhileItMoves) {
    brain->blendTime = 0.5f;
    auto& from = AddCamera("From", 25, {0, 0, 0});
    auto& to = AddCamera("To", 5, {0, 0, 0});
    world.Frame(kFrame);
    to.priority = 50;
    world.Frame(kFrame);
    // Early in the blend the old camera still weighs most, wherever it has gone.
    from.transform().SetPosition({0, 10, 0});
    // This is the second of 30 blend frames. Both cameras began at the origin, so a blend from a
    // remembered start would leave y at 0; one that reads the old camera each frame stays above 9
    // of its 10.
    world.Frame(kFrame);
    EXPECT_GT(view().y, 9);
    for (int i = 0; i < 30; ++i)
        world.Frame(kFrame);
    ExpectNear(view(), {0, 0, 0});
}

TEST_F(CameraBrainTest, FollowSeesMovesMadeInLateUpdate) {
    Object& target = world.CreateObject("Skater");
    auto& mover = target.AddComponent<LateMover>();
    auto& cam = AddCamera("Follow", 25, {});
    cam.follow = target.weak();
    cam.followOffset = {0, 3, -6};
    // The target ends at z = 3 and the view at (0, 3, -3). A brain that placed the camera before
    // LateUpdate would be one step behind, at z = -4.
    for (int i = 0; i < 3; ++i)
        world.Frame(kFrame);
    ExpectNear(target.transform().position(), mover.step * 3);
    ExpectNear(view(), mover.step * 3 + Vec3(0, 3, -6));
}

TEST_F(CameraBrainTest, DampedFollowLagsThenSettlesAndLookAtFacesTheTarget) {
    Object& target = world.CreateObject("Target");
    auto& cam = AddCamera("Chase", 25, {});
    cam.follow = target.weak();
    cam.lookAt = target.weak();
    cam.followOffset = {0, 0, -10};
    cam.followDamping = {0.5f, 0.5f, 0.5f};
    world.Frame(kFrame);
    ExpectNear(view(), {0, 0, -10}); // the first placement snaps

    target.transform().SetPosition({0, 0, 5});
    world.Frame(kFrame);
    float lagging = view().z;
    EXPECT_GT(lagging, -10);
    EXPECT_LT(lagging, -5);
    for (int i = 0; i < 60; ++i)
        world.Frame(kFrame);
    // Sixty more frames are a second, twice the damping of 0.5. Less than 0.01 of the 5 units may
    // remain, where a plain time constant of 0.5 would leave about 0.65.
    EXPECT_NEAR(view().z, -5, 0.01f);
    ExpectNear(camera->transform().forward(), {0, 0, 1}, 1e-3f);

    target.transform().SetPosition({10, 0, -5});
    // Without damping the camera lands on target plus offset, (10, 0, -5) + (0, 0, -10). It faces
    // +z only if it aims after moving; aimed from its old place near z = -5 it would face +x.
    cam.followDamping = {};
    world.Frame(kFrame);
    ExpectNear(view(), {10, 0, -15});
    ExpectNear(camera->transform().forward(), {0, 0, 1}, 1e-3f);
}

// Each axis eases on its own damping, and a lag limit holds an axis within reach of the target
// however heavy its damping.
TEST_F(CameraBrainTest, EachAxisFollowsOnItsOwnDampingWithinItsLagLimit) {
    struct Case {
        const char* what;
        // A zero in maxLag means no limit on that axis, not a lag of zero.
        Vec3 damping, maxLag;
        Vec3 low, high; // where the view may stand one frame after the target jumps by (4, 4, 4)
    };
    // A limit that takes hold closes the range to a point: with the target at 4, a lag of 1 gives
    // 3, and lags of 2 and 0.5 give 2 and 3.5. In the last row z has no limit, so it lags freely.
    const Case cases[] = {
        {"snap", {}, {}, {4, 4, 4}, {4, 4, 4}},
        {"only height damped", {0, 0.5f, 0}, {}, {4, 0.1f, 4}, {4, 1, 4}},
        {"height damped, held within one unit", {0, 0.5f, 0}, {0, 1, 0}, {4, 3, 4}, {4, 3, 4}},
        {"all damped, lag limits of 2 and 0.5", {1, 1, 1}, {2, 0.5f, 0}, {2, 3.5f, 0.05f}, {2, 3.5f, 1}},
    };
    Object& target = world.CreateObject("Target");
    auto& cam = AddCamera("Chase", 25, {});
    cam.follow = target.weak();
    cam.followOffset = {};
    for (const Case& c : cases) {
        // Each case starts from the origin: with damping cleared the camera snaps there in one
        // frame, and the ranges count from there.
        target.transform().SetPosition({});
        cam.followDamping = {};
        world.Frame(kFrame);
        ASSERT_NEAR(view().SqrLength(), 0, 1e-8f) << c.what;
        cam.followDamping = c.damping;
        cam.followMaxLag = c.maxLag;
        target.transform().SetPosition({4, 4, 4});
        world.Frame(kFrame);
        Vec3 v = view();
        EXPECT_GE(v.x, c.low.x - 1e-4f) << c.what;
        EXPECT_LE(v.x, c.high.x + 1e-4f) << c.what;
        EXPECT_GE(v.y, c.low.y - 1e-4f) << c.what;
        EXPECT_LE(v.y, c.high.y + 1e-4f) << c.what;
        EXPECT_GE(v.z, c.low.z - 1e-4f) << c.what;
        EXPECT_LE(v.z, c.high.z + 1e-4f) << c.what;
    }
}

// From behind a subject to in front of it, looking back: a straight blend would pass through the
// subject and face away from it halfway. A blend to a camera that looks at it swings round it.
TEST_F(CameraBrainTest, ABlendToACameraWithALookAtTargetKeepsTheTargetInFrame) {
    brain->blendTime = 0.5f;
    Object& subject = world.CreateObject("Subject");
    subject.transform().SetPosition({0, 1, 20});
    auto& behind = AddCamera("Behind", 25, {0, 3, 12});
    behind.lookAt = subject.weak();
    auto& ahead = AddCamera("Ahead", 10, {2, 2, 26});
    ahead.lookAt = subject.weak();
    world.Frame(kFrame);
    ahead.priority = 30;
    int frames = 0;
    do {
        world.Frame(kFrame);
        ++frames;
        ViewportPoint p = camera->WorldToViewportPoint(subject.transform().position(), 540.0f / 960);
        EXPECT_NEAR(p.x, 0.5f, 1e-3f) << "frame " << frames;
        EXPECT_NEAR(p.y, 0.5f, 1e-3f) << "frame " << frames;
        // The two ends are about 8.25 and 6.40 units from the subject. Halfway along the straight
        // line, at (1, 2.5, 19), it would be about 2.06, so the lower bound rules that path out.
        float distance = Vec3::Distance(view(), subject.transform().position());
        EXPECT_GT(distance, 5.5f) << "frame " << frames; // never nearer than either end
        EXPECT_LT(distance, 8.6f) << "frame " << frames;
    } while (brain->isBlending() && frames < 60);
    // Half a second is 30 frames, less one for rounding. A switch without a blend would leave the
    // loop after one frame and fail here.
    EXPECT_GE(frames, 29);
    ExpectNear(view(), {2, 2, 26});
}

TEST_F(CameraBrainTest, OffsetInTargetSpaceTurnsWithTheTarget) {
    Object& target = world.CreateObject("Target");
    target.transform().SetEulerAngles({0, 90, 0}); // forward is now +x
    auto& cam = AddCamera("Behind", 25, {});
    cam.follow = target.weak();
    cam.followOffset = {0, 2, -4};
    cam.offsetInTargetSpace = true;
    world.Frame(kFrame);
    // Four behind a target that faces +x is x = -4. In world space the same offset would give (0,
    // 2, -4).
    ExpectNear(view(), {-4, 2, 0});
}

TEST(CameraMain, PrefersTheTaggedCameraAndSkipsDisabledOnes) {
    World world;
    EXPECT_EQ(Camera::Main(world), nullptr);
    auto& plain = world.CreateObject("Plain").AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(world), &plain);
    Object& tagged = world.CreateObject("Tagged");
    tagged.tag = "MainCamera";
    auto& main = tagged.AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(world), &main);
    main.SetEnabled(false);
    EXPECT_EQ(Camera::Main(world), &plain);
}

} // namespace

namespace {

// A camera at (0, 1, 0) looking along +z with a vertical field of view of 60 degrees, on a screen
// twice as tall as it is wide: where points land, from the bottom left corner.
TEST(CameraProjection, PointsLandWhereTheViewPutsThem) {
    World world;
    Object& o = world.CreateObject("Camera");
    o.transform().SetPosition({0, 1, 0});
    auto& camera = o.AddComponent<Camera>();
    camera.fieldOfView = 60;
    const float aspect = 0.5f;
    const float edge = 10 * std::tan(30 * 3.14159265f / 180); // half the height seen at 10 units
    struct Case {
        const char* what;
        Vec3 point;
        float x, y, depth;
    };
    // Half the height seen is about 5.77 at 10 units and 11.55 at 20, so the same drop of 5.77
    // goes half way to the edge there: 0.5 - 0.25 = 0.25. The point behind differs from the one
    // ahead by its negative depth alone.
    const Case cases[] = {
        {"straight ahead", {0, 1, 10}, 0.5f, 0.5f, 10},
        {"top edge", {0, 1 + edge, 10}, 0.5f, 1, 10},
        {"bottom edge", {0, 1 - edge, 10}, 0.5f, 0, 10},
        {"right edge", {edge * aspect, 1, 10}, 1, 0.5f, 10},
        {"a quarter down, twice as far", {0, 1 - edge, 20}, 0.5f, 0.25f, 20},
        {"behind", {0, 1, -5}, 0.5f, 0.5f, -5},
    };
    for (const Case& c : cases) {
        ViewportPoint p = camera.WorldToViewportPoint(c.point, aspect);
        EXPECT_NEAR(p.x, c.x, 1e-4f) << c.what;
        EXPECT_NEAR(p.y, c.y, 1e-4f) << c.what;
        EXPECT_NEAR(p.depth, c.depth, 1e-3f) << c.what;
    }
    EXPECT_TRUE(camera.WorldToViewportPoint({0, 1, 10}, aspect).OnScreen(0.3f, 1000));
    EXPECT_FALSE(camera.WorldToViewportPoint({0, 1, -5}, aspect).OnScreen(0.3f, 1000));
    EXPECT_FALSE(camera.WorldToViewportPoint({0, 1, 0.1f}, aspect).OnScreen(0.3f, 1000));

    o.transform().SetEulerAngles({0, 90, 0}); // now looking along +x
    ViewportPoint turned = camera.WorldToViewportPoint({10, 1, 0}, aspect);
    EXPECT_NEAR(turned.x, 0.5f, 1e-4f);
    EXPECT_NEAR(turned.depth, 10, 1e-3f);

    camera.nearCullDistance = 4;
    // The camera now looks along +x and these points lie to its side, so the distance is measured
    // straight from the camera, not as depth. The radius is added: 2 + 1.5 = 3.5 is under 4, 3 +
    // 1.5 = 4.5 is not.
    EXPECT_TRUE(camera.CullsNear({0, 1, 2}, 1.5f));
    EXPECT_FALSE(camera.CullsNear({0, 1, 3}, 1.5f)); // it reaches out past the distance
    camera.nearCullDistance = 0;
    EXPECT_FALSE(camera.CullsNear({0, 1, 0}, 0.1f));
}

} // namespace
