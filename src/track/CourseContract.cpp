/*
 * Holds a generated course to the limits set by the opponent's steering and by the need for
 * variety. RideHeightBreach and KindRunBreach judge plain values and return an empty string when
 * all is well, while the Check functions read the generator's children, obstacles under child 0
 * and pickups under child 1, and write breaches to the report. Both kind checks get their list
 * from CourseKinds.
 */
#include "track/CourseContract.h"

#include "opponent/SteeringBands.h"
#include "platform/core/Object.h"
#include "platform/physics/Collider.h"
#include "track/Collectible.h"
#include "track/ContentValidator.h"
#include "track/LevelGenerator.h"
#include "track/Obstacle.h"
#include "track/ObstacleParent.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

std::string RideHeightBreach(float pivot, float bottom, float top) {
    using namespace SteeringBands;
    // Below the low ride the table always climbs over it; above the racer's reach it always ducks.
    bool over = pivot <= kHighestRacer;
    // Both limits are inclusive and both flags can be true. A pivot that allows climbing and
    // ducking must therefore clear both bands, and if it fails both, only the climbing breach is
    // returned.
    bool under = pivot >= kLowHold;
    char text[160];
    if (over && top > kHighBandBottom) {
        std::snprintf(text, sizeof text,
                      "fills heights %.2f to %.2f, above %.2f where the opponent rides over it", bottom, top,
                      kHighBandBottom);
        return text;
    }
    // Touching the band's edge is allowed: only a bottom strictly below kLowBandTop is a breach.
    if (under && bottom < kLowBandTop) {
        std::snprintf(text, sizeof text,
                      "fills heights %.2f to %.2f, below %.2f where the opponent rides under it", bottom, top,
                      kLowBandTop);
        return text;
    }
    return {};
}

void CheckBoostRunUps(const LevelGenerator& generator, ContentReport& report) {
    const Engine::Transform& t = generator.transform();
    if (t.childCount() < 2) return;
    std::vector<Obstacle*> obstacles;
    std::vector<Collectible*> pickups;
    t.GetChild(0)->object().GetComponentsInChildren(obstacles, true);
    t.GetChild(1)->object().GetComponentsInChildren(pickups, true);
    for (const Collectible* boost : pickups) {
        if (boost->type != CollectibleType::boost) continue;
        float z = boost->transform().position().z;
        for (const Obstacle* o : obstacles) {
            const ObstacleParent* root = o->object().GetComponentInParent<ObstacleParent>();
            const Engine::Collider* collider = o->object().GetComponent<Engine::Collider>();
            // Moving obstacles and hammers are exempt, and so is an obstacle with no
            // ObstacleParent above it or no collider on its own object.
            if (!root || !collider || root->Type() == ObstacleType::moving ||
                root->Type() == ObstacleType::hammer)
                continue;
            Engine::Bounds b = collider->bounds();
            // Whether the opponent may pass under is judged by the pivot, with the same limit as
            // in RideHeightBreach; the distance below is measured to the collider's near face.
            bool overhead = o->transform().position().y >= SteeringBands::kLowHold;
            // For a boost at z 100, near faces from 100 to 130 are breaches, both ends included.
            // One at 99 is ignored even if its box reaches past the boost.
            if (!overhead || b.min().z < z || b.min().z > z + kBoostClearRun) continue;
            char text[160];
            std::snprintf(text, sizeof text,
                          "a boost at z %.1f is %.1f units before '%s', which the opponent may pass under", z,
                          b.min().z - z, o->object().Path().c_str());
            report.Breach(boost->object(), text);
        }
    }
}

std::string KindRunBreach(const std::vector<ObstacleType>& course) {
    int run = 0;
    for (std::size_t i = 0; i < course.size(); ++i) {
        // The first obstacle and each change of kind start a new run at 1.
        run = i > 0 && course[i] == course[i - 1] ? run + 1 : 1;
        if (run > kLongestKindRun) {
            char text[120];
            // Positions are counted from 1. For kinds A, B, B, B the limit breaks at i = 3 with
            // run = 3, giving obstacles 2 to 4. The function returns at once, so a run of five is
            // reported as its first three.
            std::snprintf(text, sizeof text, "obstacles %zu to %zu are all %s: at most %d of a kind in a row",
                          i + 2 - run, i + 1, ToString(course[i]), kLongestKindRun);
            return text;
        }
    }
    return {};
}

namespace {

// The kinds of the generator's course in the order the racers meet them.
std::vector<ObstacleType> CourseKinds(const Engine::Transform& group) {
    std::vector<std::pair<float, ObstacleType>> placed;
    for (int i = 0; i < group.childCount(); ++i) {
        const Engine::Transform& child = *group.GetChild(i);
        if (const ObstacleParent* root = child.object().GetComponent<ObstacleParent>())
            placed.emplace_back(child.position().z, root->Type());
    }
    // Child order need not follow the track, hence the sort by z. Being stable, it keeps child
    // order for obstacles at equal z, so the same course gives the same result each time.
    std::stable_sort(placed.begin(), placed.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::vector<ObstacleType> course;
    for (const auto& [z, kind] : placed)
        course.push_back(kind);
    return course;
}

} // namespace

void CheckKindRuns(const LevelGenerator& generator, ContentReport& report) {
    const Engine::Transform& t = generator.transform();
    if (t.childCount() < 1) return;
    if (std::string what = KindRunBreach(CourseKinds(*t.GetChild(0))); !what.empty())
        report.Breach(t.GetChild(0)->object(), what);
}

// The level is not tested here, only quoted in the message, so the caller decides which levels the
// rule applies to.
void CheckKindCount(const LevelGenerator& generator, ContentReport& report) {
    const Engine::Transform& t = generator.transform();
    if (t.childCount() < 1) return;
    std::vector<ObstacleType> kinds = CourseKinds(*t.GetChild(0));
    // std::unique drops only neighbouring duplicates, so the kinds are sorted first: A, B, A
    // becomes A, A, B and counts as 2.
    std::sort(kinds.begin(), kinds.end());
    int count = static_cast<int>(std::unique(kinds.begin(), kinds.end()) - kinds.begin());
    if (count < kFewestKinds)
        report.Breach(t.GetChild(0)->object(),
                      "the course holds " + std::to_string(count) + " kinds of obstacle; from level " +
                          std::to_string(kFirstVariedLevel) + " on it needs " + std::to_string(kFewestKinds));
}
