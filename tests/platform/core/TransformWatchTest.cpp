#include "platform/core/World.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace {

// A watcher learns of a move of what it watches, or of anything above it, and of nothing else.
TEST(TransformWatchTest, OnlyWatchedTransformsAndTheirAncestorsCountTheirChanges) {
    World world;
    Transform& root = world.CreateObject("Root").transform();
    Transform& body = world.CreateObject("Body", &root).transform();
    Transform& spinner = world.CreateObject("Spinner", &body).transform();
    Transform& other = world.CreateObject("Other").transform();
    body.Watch();

    struct Case {
        const char* what;
        Transform* moved;
        bool counts;
    };
    for (const Case& c : {Case{"watched", &body, true}, Case{"ancestor", &root, true},
                          Case{"child of the watched", &spinner, false}, Case{"elsewhere", &other, false}}) {
        uint64_t before = Transform::watchedChangeCount();
        c.moved->SetLocalPosition(c.moved->localPosition() + Vec3{0, 1, 0});
        EXPECT_EQ(Transform::watchedChangeCount() != before, c.counts) << c.what;
    }

    // The watch moves with the subtree: its old ancestors stop counting, its new ones start.
    body.SetParent(&other);
    uint64_t before = Transform::watchedChangeCount();
    root.SetLocalPosition({5, 0, 0});
    EXPECT_EQ(Transform::watchedChangeCount(), before);
    other.SetLocalPosition({0, 0, 5});
    EXPECT_GT(Transform::watchedChangeCount(), before);

    body.Unwatch();
    before = Transform::watchedChangeCount();
    other.SetLocalPosition({0, 0, 6});
    body.SetLocalPosition({0, 0, 6});
    EXPECT_EQ(Transform::watchedChangeCount(), before);
}

} // namespace
