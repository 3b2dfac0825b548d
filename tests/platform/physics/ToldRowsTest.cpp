#include "PhysicsFixture.h"

#include "platform/physics/LayerMask.h"
#include "platform/physics/MeshCollider.h"

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

using namespace Engine;
using namespace PhysicsTesting;

namespace {

constexpr int kTold = 8;     // told how its rows moved
constexpr int kCompared = 9; // compares every row
constexpr int kRows = 41;
constexpr uint32_t kEnd = 3; // rows at each end a road lays again at every step

// A road's top surface, rows 0.5 apart; the rows near both ends move with `wobble`.
std::vector<Vec3> Window(int first, float wobble) {
    std::vector<Vec3> v;
    for (int r = 0; r < kRows; ++r) {
        float a = static_cast<float>(first + r);
        Vec3 end = r < static_cast<int>(kEnd) || r >= kRows - static_cast<int>(kEnd) ? Vec3{7, 1, 2} * wobble
                                                                                     : Vec3{};
        Vec3 centre = end + Vec3{3 * std::sin(0.05f * a), 0.4f * std::sin(0.13f * a), 0.5f * a};
        Vec3 across{2 * std::cos(0.05f * a), 0.1f * std::sin(0.3f * a), 0};
        v.push_back(centre - across);
        v.push_back(centre + across);
    }
    return v;
}

std::vector<uint32_t> Strip() {
    std::vector<uint32_t> t;
    for (uint32_t r = 0; r + 1 < kRows; ++r)
        t.insert(t.end(), {2 * r, 2 * r + 1, 2 * r + 2, 2 * r + 1, 2 * r + 3, 2 * r + 2});
    return t;
}

template <typename T> void Append(std::vector<unsigned char>& bits, const T& value) {
    const auto* p = reinterpret_cast<const unsigned char*>(&value);
    bits.insert(bits.end(), p, p + sizeof(T));
}

class ToldRowsTest : public PhysicsTest {
protected:
    void SetUp() override {
        told = &Make("told", {}, kTold).AddComponent<MeshCollider>();
        compared = &Make("compared", {}, kCompared).AddComponent<MeshCollider>();
        Untold(Window(0, 0));
        Step();
    }
    // `shift` rows on: each row is the one that much further on, except the ends and the rows
    // past the old end.
    void Tell(const std::vector<Vec3>& v, uint32_t shift) {
        std::array<MeshCollider::RowRun, 2> fresh{{{0, kEnd}, {kRows - kEnd - shift, kEnd + shift}}};
        told->SetMesh(v, strip, 2, shift, fresh);
        compared->SetMesh(v, strip, 2);
    }
    void Untold(const std::vector<Vec3>& v) {
        told->SetMesh(v, strip, 2);
        compared->SetMesh(v, strip, 2);
    }
    // Everything the queries learn of one road, as raw bits: its bounds, and rays and box sweeps
    // along it, the tree's boxes and its triangles' order deciding what they meet first.
    std::vector<unsigned char> Look(int layer, int first) {
        std::vector<unsigned char> bits;
        Collider& c = layer == kTold ? *told : *compared;
        Append(bits, c.bounds());
        float z0 = 0.5f * static_cast<float>(first);
        for (float z = z0 - 1.1f; z < z0 + 22; z += 0.71f) {
            float x = 3 * std::sin(0.1f * z);
            for (float dx : {-2.3f, -1.f, 0.4f, 1.9f}) {
                RaycastHit hit;
                if (!physics.Raycast({x + dx, 10, z}, Vec3{0.2f, -1, 0.15f}.Normalized(), 30,
                                     LayerMask::Of(layer), hit))
                    continue;
                ++hits;
                Append(bits, hit.point);
                Append(bits, hit.normal);
                Append(bits, hit.distance);
                Append(bits, hit.triangleIndex);
            }
            std::array<RaycastHit, 1> swept;
            if (physics.BoxCast({x, 10, z}, {0.5f, 0.1f, 0.3f}, Quat::Euler(5, 20, 0), Vec3::Down(), 30,
                                LayerMask::Of(layer), swept) > 0) {
                Append(bits, swept[0].point);
                Append(bits, swept[0].distance);
            }
        }
        return bits;
    }
    void ExpectSameRoads(int first, const char* what, int step) {
        int before = hits;
        EXPECT_EQ(Look(kTold, first), Look(kCompared, first)) << what << ", step " << step;
        EXPECT_GT(hits - before, 60) << what; // the rays did meet the roads
    }

    MeshCollider* told = nullptr;
    MeshCollider* compared = nullptr;
    std::vector<uint32_t> strip = Strip();
    int hits = 0;
};

TEST_F(ToldRowsTest, ToldRowsGiveTheColliderOfAFullCompare) {
    int first = 0;
    for (int step = 1; step < 80; ++step) {
        auto shift = static_cast<uint32_t>(step % 4); // at rest, or one, two or three rows on
        first += static_cast<int>(shift);
        Tell(Window(first, 0.01f * static_cast<float>(step % 5)), shift);
        Step();
        ExpectSameRoads(first, "sliding", step);
    }
}

TEST_F(ToldRowsTest, AnUntoldChangeFallsBackToTheFullCompare) {
    enum class Change { Untold, TwoTellsOneStep, MiddleRowMovedUntold };
    const std::array<std::pair<Change, const char*>, 3> changes{
        {{Change::Untold, "untold"},
         {Change::TwoTellsOneStep, "two tells, one step"},
         {Change::MiddleRowMovedUntold, "moved untold"}}};
    int first = 0;
    for (auto [change, what] : changes)
        for (int step = 1; step < 8; ++step) {
            first += 2;
            float wobble = 0.02f * static_cast<float>(step % 3);
            std::vector<Vec3> v = Window(first, wobble);
            if (change == Change::Untold) Untold(v);
            if (change == Change::TwoTellsOneStep) {
                // The shape missed the first tell: the second does not describe what it holds.
                Tell(v, 2);
                first += 1;
                Tell(Window(first, wobble), 1);
            }
            if (change == Change::MiddleRowMovedUntold) {
                Tell(v, 2);
                v[kRows] += Vec3{0, 0.5f, 0}; // a middle row, outside the fresh runs
                Untold(v);
            }
            Step();
            ExpectSameRoads(first, what, step);
        }
}

// The tell is trusted: a row changed outside the fresh runs is not looked at, which is what spares
// comparing every row.
TEST_F(ToldRowsTest, ATellIsTrusted) {
    std::vector<Vec3> v = Window(2, 0);
    v[kRows] += Vec3{0, 0.5f, 0};
    Tell(v, 2);
    Step();
    EXPECT_NE(Look(kTold, 2), Look(kCompared, 2));
}

} // namespace
