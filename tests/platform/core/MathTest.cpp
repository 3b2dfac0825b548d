#include "platform/core/DampTowards.h"
#include "platform/core/Quat.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <set>

namespace {

TEST(Quat, PositiveRotationAboutXTurnsForwardDown) {
    Vec3 f = Quat::Euler(90, 0, 0) * Vec3::Forward();
    EXPECT_NEAR(f.y, -1, 1e-6);
    EXPECT_NEAR(f.z, 0, 1e-6);
    Vec3 pitched = Quat::Euler(25, 0, 0) * Vec3::Forward();
    EXPECT_LT(pitched.y, 0);
}

TEST(Quat, EulerRoundTripsInZThenXThenYOrder) {
    for (Vec3 e : {Vec3{10, 20, 30}, Vec3{350, 45, 5}, Vec3{0, 270, 120}, Vec3{80, 10, 200}}) {
        Quat q = Quat::Euler(e);
        Vec3 back = q.EulerAngles();
        Quat again = Quat::Euler(back);
        EXPECT_NEAR(std::fabs(Quat::Dot(q, again)), 1.0f, 1e-5) << e.x << " " << e.y << " " << e.z;
    }
    // Applied z first, then x, then y.
    Quat composed = Quat::Euler(0, 30, 0) * Quat::Euler(20, 0, 0) * Quat::Euler(0, 0, 10);
    EXPECT_NEAR(std::fabs(Quat::Dot(composed, Quat::Euler(20, 30, 10))), 1.0f, 1e-6);
}

// Poses turn about one or two axes, so zero angles skip their sine: the result must stay glm's to
// the bit, a zero's sign included, since it reaches the transforms the physics reads.
TEST(Quat, EulerIsGlmsProductOfTurnsToTheBitWithZeroAnglesOfEitherSign) {
    const Vec3 cases[] = {{0, 0, 0},  {-0.0f, 0, 0},    {0, -0.0f, -0.0f}, {18, 0, -0.0f}, {0, -6, 0},
                          {0, 0, 12}, {-25, -0.0f, 22}, {1e-44f, 0, -3},   {30, 200, -35}, {-0.0f, 90, 0}};
    constexpr float radians = 3.14159265358979f / 180.0f;
    for (Vec3 d : cases) {
        glm::quat q = glm::angleAxis(d.y * radians, glm::vec3(0, 1, 0)) *
                      glm::angleAxis(d.x * radians, glm::vec3(1, 0, 0)) *
                      glm::angleAxis(d.z * radians, glm::vec3(0, 0, 1));
        Quat e = Quat::Euler(d);
        const float got[] = {e.x, e.y, e.z, e.w}, want[] = {q.x, q.y, q.z, q.w};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(std::bit_cast<uint32_t>(got[i]), std::bit_cast<uint32_t>(want[i]))
                << d.x << " " << d.y << " " << d.z << " component " << i;
    }
}

// A memo sees the angles of one part frame after frame: some held, some changed, a zero's sign
// flipped, the same again after a change. Each answer must be Euler's to the bit.
TEST(Quat, EulerMemoGivesEulersBitsWhateverRepeats) {
    const Vec3 frames[] = {{18, 8, -6},    {18, 8, -6},      {18, 7.5f, -5.5f}, {18, 7.5f, -0.0f},
                           {18, 7.5f, 0},  {-0.0f, 7.5f, 0}, {0, 0, 0},         {0, 0, 0},
                           {30, 200, -35}, {18, 8, -6},      {1e-44f, 0, -3},   {1e-44f, 0, -3}};
    EulerMemo memo;
    for (int pass = 0; pass < 2; ++pass) {
        for (Vec3 d : frames) {
            Quat want = Quat::Euler(d);
            EXPECT_TRUE(SameBits(memo(d), want)) << d.x << " " << d.y << " " << d.z;
        }
        memo.Forget();
    }
}

TEST(Quat, InterpolationAndRotateTowards) {
    Quat a = Quat::Identity(), b = Quat::Euler(0, 90, 0);
    EXPECT_NEAR(Quat::Angle(a, Quat::Slerp(a, b, 0.5f)), 45, 1e-3);
    EXPECT_NEAR(Quat::Angle(a, Quat::Nlerp(a, b, 1.0f)), 90, 1e-3);
    EXPECT_NEAR(Quat::Angle(a, Quat::RotateTowards(a, b, 30)), 30, 1e-3);
    EXPECT_NEAR(Quat::Angle(b, Quat::RotateTowards(a, b, 200)), 0, 1e-3);
    Vec3 look = Quat::LookRotation({1, 0, 0}) * Vec3::Forward();
    EXPECT_NEAR(look.x, 1, 1e-6);
}

// Expected values worked by hand from the formulas: c=0, T=1, v=0, s=0.3, dt=0.02.
// omega = 6.6667, x = 0.13333, e = 1/(1 + 0.13333 + 0.0085333 + 0.00055704) = 0.87533
// change = -1, temp = (0 + 6.6667 * -1) * 0.02 = -0.13333
// v' = (0 - 6.6667 * -0.13333) * e = 0.77807; r = 1 + (-1 - 0.13333) * e = 0.0079571
TEST(DampTowards, MatchesTheFormulaByHand) {
    float v = 0;
    float r = DampTowards(0.0f, 1.0f, v, 0.3f, std::numeric_limits<float>::infinity(), 0.02f);
    EXPECT_NEAR(r, 0.0079571f, 2e-6);
    EXPECT_NEAR(v, 0.77807f, 2e-5);
}

TEST(DampTowards, MaxSpeedClampsTheChange) {
    // m = 1, s = 0.5: change clamped to -0.5 so the moved target is 0.5.
    // omega = 4, x = 0.08, e = 1/(1.08 + 0.003072 + 0.00012032) = 0.92319
    // temp = (0 + 4 * -0.5) * 0.02 = -0.04; r = 0.5 + (-0.54) * e = 0.0014736
    float v = 0;
    float r = DampTowards(0.0f, 10.0f, v, 0.5f, 1.0f, 0.02f);
    EXPECT_NEAR(r, 0.0014736f, 2e-6);
}

TEST(DampTowards, NeverOvershootsTheTarget) {
    // A large velocity towards the target would carry past it; the guard lands on the target.
    float v = 100;
    float r = DampTowards(0.9f, 1.0f, v, 0.3f, std::numeric_limits<float>::infinity(), 0.02f);
    EXPECT_EQ(r, 1.0f);
    EXPECT_EQ(v, 0.0f);
    // Falling towards a lower target.
    v = -100;
    r = DampTowards(0.3f, 0.25f, v, 0.3f, std::numeric_limits<float>::infinity(), 0.02f);
    EXPECT_EQ(r, 0.25f);
    EXPECT_EQ(v, 0.0f);
}

TEST(DampTowards, VectorFormAppliesPerComponentAndGuards) {
    Vec3 v{};
    Vec3 r =
        DampTowards(Vec3{0, 0, 0}, Vec3{1, 0, 0}, v, 0.3f, std::numeric_limits<float>::infinity(), 0.02f);
    EXPECT_NEAR(r.x, 0.0079571f, 2e-6);
    EXPECT_NEAR(v.x, 0.77807f, 2e-5);
    EXPECT_EQ(r.y, 0.0f);
    Vec3 fast{100, 0, 0};
    r = DampTowards(Vec3{0.9f, 0, 0}, Vec3{1, 0, 0}, fast, 0.3f, std::numeric_limits<float>::infinity(),
                    0.02f);
    EXPECT_EQ(r, (Vec3{1, 0, 0}));
    EXPECT_EQ(fast, Vec3::Zero());
}

TEST(Random, BoundsAndRepeatability) {
    Engine::Random a(7), b(7);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        int n = a.Int(0, 3);
        EXPECT_EQ(n, b.Int(0, 3));
        seen.insert(n);
        float f = a.Float(-0.3f, 0.3f);
        EXPECT_EQ(f, b.Float(-0.3f, 0.3f));
        EXPECT_GE(f, -0.3f);
        EXPECT_LE(f, 0.3f);
    }
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2})); // upper bound excluded
    EXPECT_EQ(a.Int(5, 5), 5);
    EXPECT_EQ(a.Float(2, 2), 2.0f);
}

TEST(Random, FreeFunctionsDrawFromTheRunningWorld) {
    Engine::World world;
    world.random().Seed(3);
    Engine::Random same(3);
    EXPECT_EQ(RandomInt(0, 1000), same.Int(0, 1000));
    EXPECT_EQ(RandomFloat(0, 1), same.Float(0, 1));
}

} // namespace
