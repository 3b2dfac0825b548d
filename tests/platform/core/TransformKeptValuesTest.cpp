/*
 * Compares the world values a Transform keeps with values worked out afresh from the local ones,
 * bit for bit. The Walked functions climb the parent chain and serve as the reference, while the
 * tests move, turn, scale and reparent objects between reads to expose a kept value that was not
 * renewed. The other tests check that the change count follows the chain of ancestors, and that
 * points carried through links without a turn or scale come out as the full formula gives them.
 */
#include "platform/core/World.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

using namespace Engine;

namespace {

// The world values from the chain itself, with no kept value in the way.
Vec3 WalkedPosition(const Transform& t) {
    // Starts in the parent's space and at each step up scales, turns, then shifts. A local (1, 0,
    // 0) under an unturned parent at (5, 0, 0) with scale 2 gives (7, 0, 0). Another order of
    // operations could round differently and break the comparison to the bit.
    Vec3 p = t.localPosition();
    for (const Transform* up = t.parent(); up; up = up->parent())
        p = up->localPosition() + up->localRotation() * Vec3::Scale(up->localScale(), p);
    return p;
}
// The recursion multiplies from the root down, (root * body) * arm. Grouping the products
// otherwise is equal in mathematics but not in float bits.
Quat WalkedRotation(const Transform& t) {
    return t.parent() ? WalkedRotation(*t.parent()) * t.localRotation() : t.localRotation();
}
Vec3 WalkedScale(const Transform& t) {
    return t.parent() ? Vec3::Scale(WalkedScale(*t.parent()), t.localScale()) : t.localScale();
}
// Unlike ==, this tells -0 from 0 and lets a NaN match the same NaN. T must have no padding, whose
// bytes would be compared as well.
template <class T> bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Every read of a kept value gives what a walk of the chain gives, to the bit, after any change
// above, beside or below, a reparenting included.
TEST(TransformKeptValuesTest, ReadsMatchTheChainAfterEveryKindOfChange) {
    World world;
    Transform& root = world.CreateObject("Root").transform();
    Transform& body = world.CreateObject("Body", &root).transform();
    Transform& arm = world.CreateObject("Arm", &body).transform();
    Transform& hand = world.CreateObject("Hand", &arm).transform();
    Transform& other = world.CreateObject("Other").transform();
    other.SetLocalPosition({-3, 1, 2});
    Transform* all[] = {&root, &body, &arm, &hand};

    struct Case {
        const char* what;
        bool aboveHand; // whether the changed transform is above the hand
        void (*change)(Transform& root, Transform& body, Transform& arm, Transform& other);
    };
    // The cases run in order on the same objects, each starting from what the one before left. The
    // flags depend on that order: a move of the root counts as above the hand in the first case,
    // but not once Body hangs under Other.
    const Case cases[] = {
        {"the root moves", true,
         [](Transform& r, Transform&, Transform&, Transform&) {
             r.SetLocalPosition({1, 2, 3});
         }},
        {"the root turns", true,
         [](Transform& r, Transform&, Transform&, Transform&) {
             r.SetLocalEulerAngles({10, 20, 30});
         }},
        {"a middle one scales", true,
         [](Transform&, Transform& b, Transform&, Transform&) {
             b.SetLocalScale({2, 0.5f, 1.5f});
         }},
        {"a middle one is set in world space", true,
         [](Transform&, Transform&, Transform& a, Transform&) {
             a.SetPosition({4, -1, 7});
         }},
        {"a middle one moves to another parent", true,
         [](Transform&, Transform& b, Transform&, Transform& o) { b.SetParent(&o); }},
        {"the old root moves after", false,
         [](Transform& r, Transform&, Transform&, Transform&) {
             // Body now belongs to Other, so this change must leave the hand's count alone; a link
             // left over from the old parent would show here.
             r.Translate({5, 5, 5});
         }},
        {"the new parent moves", true,
         [](Transform&, Transform&, Transform&, Transform& o) {
             o.Rotate({0, 45, 0});
         }},
        {"back to the root, local values kept", true,
         [](Transform& r, Transform& b, Transform&, Transform&) { b.SetParent(&r, false); }},
        {"to no parent", true,
         [](Transform&, Transform& b, Transform&, Transform&) { b.SetParent(nullptr); }},
    };
    for (const Case& c : cases) {
        // Read everything first so that each value is kept when the change comes.
        for (Transform* t : all)
            (void)t->position(), (void)t->rotation(), (void)t->lossyScale(), (void)t->changeCount();
        // Taken after the reads above and just before the change, so that a difference can come
        // only from the change.
        unsigned before = hand.changeCount();
        c.change(root, body, arm, other);
        for (Transform* t : all) {
            EXPECT_TRUE(SameBits(t->position(), WalkedPosition(*t))) << c.what << ": " << t->object().name;
            EXPECT_TRUE(SameBits(t->rotation(), WalkedRotation(*t))) << c.what << ": " << t->object().name;
            EXPECT_TRUE(SameBits(t->lossyScale(), WalkedScale(*t))) << c.what << ": " << t->object().name;
        }
        // Checks both directions: a change above the hand must alter its count, and one elsewhere
        // must not.
        EXPECT_EQ(hand.changeCount() != before, c.aboveHand) << c.what;
    }
}

// The count sums the changes of a transform and its ancestors; a change beside it leaves it be.
TEST(TransformKeptValuesTest, ChangeCountFollowsOnlyTheChain) {
    World world;
    Transform& root = world.CreateObject("Root").transform();
    Transform& body = world.CreateObject("Body", &root).transform();
    Transform& sibling = world.CreateObject("Sibling", &root).transform();
    unsigned start = body.changeCount();
    unsigned expected = 0;
    // Adds to the present position, so each call really changes the value.
    auto move = [](Transform& t) { t.SetLocalPosition(t.localPosition() + Vec3{1, 0, 0}); };
    for (int round = 0; round < 3; ++round) {
        move(root);
        expected += 1;
        // Each round adds 1 for the root and 2 for the body, which makes 9 after three rounds; the
        // sibling's three moves add nothing.
        EXPECT_EQ(body.changeCount() - start, expected);
        move(body);
        move(body);
        expected += 2;
        move(sibling);
        EXPECT_EQ(body.changeCount() - start, expected);
    }
}

// Links without a turn or a scale skip the products; whatever the point, the bits stay those of
// the full formula, a NaN's, an infinity's and a negative zero's included.
TEST(TransformKeptValuesTest, PointsThroughPlainLinksMatchTheFullFormula) {
    World world;
    Transform& root = world.CreateObject("Root").transform();
    Transform& plain = world.CreateObject("Plain", &root).transform();
    Transform& signedTurn = world.CreateObject("SignedTurn", &plain).transform();
    Transform& leaf = world.CreateObject("Leaf", &signedTurn).transform();
    root.SetLocalEulerAngles({0, 30, 10});
    plain.SetLocalPosition({0, -0.8f, 0});
    signedTurn.SetLocalRotation({-0.0f, 0, 0, 1}); // the identity but for a zero's sign
    leaf.SetLocalPosition({-0.0f, 0.25f, 0});
    // One link in full, with the scale and the turn applied even where they change nothing.
    auto full = [](const Transform& t, Vec3 p) {
        return t.localPosition() + t.localRotation() * Vec3::Scale(t.localScale(), p);
    };
    // A scale of 0 has no inverse; that axis gives 0 instead of an infinity or NaN.
    auto safeDivide = [](Vec3 v, Vec3 s) {
        auto div = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
        return Vec3{div(v.x, s.x), div(v.y, s.y), div(v.z, s.z)};
    };
    // Climbs to the root first and undoes the links on the way back down, each in reverse order:
    // shift, turn, scale. A lambda cannot call itself by name, so it is handed in as `self`.
    auto fullInverse = [&](const Transform& t, Vec3 w, auto& self) -> Vec3 {
        Vec3 in = t.parent() ? self(*t.parent(), w, self) : w;
        return safeDivide(t.localRotation().Inverse() * (in - t.localPosition()), t.localScale());
    };
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    // Values for which a step that seems to do nothing can still change bits: -0 + 0 is +0, and
    // infinity times 0 is NaN. The last point holds the smallest float above zero and its
    // negative.
    const Vec3 points[] = {{0, 0, 0},   {-0.0f, 0, -0.0f}, {1, -2, 3},       {0, 0.8f, -0.0f},
                           {inf, 1, 2}, {nan, 0, 1},       {-0.0f, 5, -inf}, {1e-45f, -1e-45f, 0}};
    for (Transform* t : {&root, &plain, &signedTurn, &leaf})
        for (Vec3 p : points) {
            // Goes through the links from `t` up to the root, feeding each result to the next.
            Vec3 want = p;
            for (const Transform* up = t; up; up = up->parent())
                want = full(*up, want);
            EXPECT_TRUE(SameBits(t->TransformPoint(p), want)) << t->object().name << " " << p.x << " " << p.y;
            EXPECT_TRUE(SameBits(t->InverseTransformPoint(p), fullInverse(*t, p, fullInverse)))
                << t->object().name << " " << p.x << " " << p.y;
        }
}

} // namespace
