/*
 * Checks that an object's activeInHierarchy flag agrees with its ancestors' own flags after
 * switching, reparenting and creating objects. Walked works the answer out afresh by climbing the
 * parents, and the fixture compares it with the reported flag for every object in a small tree.
 * Peeker records what enable and disable hooks see at the moment they run. The last test covers
 * the hierarchy version, which moves when structure changes but not when objects are switched.
 */
#include "platform/core/World.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Engine;

namespace {

// The flag as the parents say it is, walked the long way.
bool Walked(const Object& o) {
    for (const Transform* t = &o.transform(); t; t = t->parent())
        if (!t->object().activeSelf()) return false;
    return true;
}

// A component that reads its neighbours' flags the moment it is switched on or off.
struct Peeker : Component {
    const Object* watched = nullptr;
    std::vector<bool> seen;
    void OnEnable() override { Peek(); }
    void OnDisable() override { Peek(); }
    void Peek() {
        // The tests set watched after AddComponent returns, so a hook that runs during the adding
        // records nothing.
        if (watched) seen.push_back(watched->activeInHierarchy());
    }
};

// a
// +- b
// |  +- c
// |     +- d
// +- e
// f
class ActiveInHierarchyTest : public ::testing::Test {
protected:
    void SetUp() override {
        a = &world.CreateObject("a");
        b = &world.CreateObject("b", &a->transform());
        c = &world.CreateObject("c", &b->transform());
        d = &world.CreateObject("d", &c->transform());
        e = &world.CreateObject("e", &a->transform());
        f = &world.CreateObject("f");
    }
    void ExpectAllAgree(const std::string& step) {
        for (Object* o : {a, b, c, d, e, f, g})
            if (o) {
                EXPECT_EQ(o->activeInHierarchy(), Walked(*o)) << o->name << " after " << step;
            }
    }

    World world;
    Object *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr, *e = nullptr, *f = nullptr, *g = nullptr;
};

TEST_F(ActiveInHierarchyTest, FollowsEverySetActiveAndReparentOfAnAncestor) {
    struct Step {
        const char* what;
        std::function<void()> run;
    };
    // The steps build on one another, so their order matters. At the end c is an active root
    // holding b, b is switched off and holds d, and d holds f and g.
    const Step steps[] = {
        {"the root off", [&] { a->SetActive(false); }},
        {"a child off under an inactive root", [&] { c->SetActive(false); }},
        {"the root on again, the child still off", [&] { a->SetActive(true); }},
        {"the child on", [&] { c->SetActive(true); }},
        {"a middle object off", [&] { b->SetActive(false); }},
        {"a subtree moved out from under it", [&] { c->transform().SetParent(&e->transform()); }},
        {"a subtree moved under an inactive parent", [&] { c->transform().SetParent(&b->transform()); }},
        {"a subtree moved under an inactive parent, keeping local values",
         [&] { d->transform().SetParent(&b->transform(), false); }},
        {"a subtree made a root", [&] { c->transform().SetParent(nullptr); }},
        {"a root put under another root", [&] { f->transform().SetParent(&d->transform()); }},
        {"an inactive object moved under an active one", [&] { b->transform().SetParent(&c->transform()); }},
        {"the new ancestor off", [&] { c->SetActive(false); }},
        {"a new child under two inactive ancestors", [&] { g = &world.CreateObject("g", &d->transform()); }},
        {"one of them on", [&] { c->SetActive(true); }},
    };
    for (const Step& step : steps) {
        step.run();
        ExpectAllAgree(step.what);
    }
    // Switching c on is not enough for g, because b between them is still off. Once b is on, both
    // f and g become active.
    EXPECT_FALSE(g->activeInHierarchy());
    b->SetActive(true);
    EXPECT_TRUE(g->activeInHierarchy());
    EXPECT_TRUE(f->activeInHierarchy());
}

TEST_F(ActiveInHierarchyTest, HooksOfASwitchedSubtreeReadFlagsAlreadyUpToDate) {
    auto& first = b->AddComponent<Peeker>();
    // The two watchers look in opposite directions, down from b and up from d. If flags changed
    // one by one during the walk that calls the hooks, one of them would read an old value.
    first.watched = d; // deeper, visited after b
    auto& last = d->AddComponent<Peeker>();
    last.watched = b;
    a->SetActive(false);
    a->SetActive(true);
    EXPECT_EQ(first.seen, (std::vector<bool>{false, true}));
    EXPECT_EQ(last.seen, (std::vector<bool>{false, true}));

    // Reparenting under an inactive object switches off as well.
    f->SetActive(false);
    first.seen.clear();
    b->transform().SetParent(&f->transform());
    // One entry means the move called b's disable hook exactly once.
    EXPECT_EQ(first.seen, (std::vector<bool>{false}));
    ExpectAllAgree("the reparent");
}

TEST_F(ActiveInHierarchyTest, HierarchyVersionMovesOnStructureNotOnActivation) {
    uint64_t v = world.hierarchyVersion();
    a->SetActive(false);
    a->SetActive(true);
    EXPECT_EQ(world.hierarchyVersion(), v) << "activation is read live, not from a gathered list";
    const std::function<void()> changes[] = {
        [&] { b->AddComponent<Peeker>(); },
        [&] { world.CreateObject("h"); },
        [&] { c->transform().SetParent(&e->transform()); },
        [&] { c->transform().SetParent(nullptr); },
        [&] { c->transform().SetSiblingIndex(0); },
        [&] { world.DontDestroyOnLoad(*f); },
    };
    for (size_t i = 0; i < std::size(changes); ++i) {
        changes[i]();
        EXPECT_GT(world.hierarchyVersion(), v) << "change " << i;
        // Taking the new value after each change makes every change prove its own increase;
        // otherwise the first would satisfy all the later checks. The changes run in order, and c
        // is already a root when its sibling index is set.
        v = world.hierarchyVersion();
    }
}

} // namespace
