#include "track/CourseContract.h"

#include "opponent/SteeringBands.h"
#include "platform/core/Object.h"
#include "platform/physics/Collider.h"
#include "track/Collectible.h"
#include "track/ContentValidator.h"
#include "track/LevelGenerator.h"
#include "track/Obstacle.h"
#include "track/ObstacleParent.h"

#include <cstdio>
#include <vector>

std::string RideHeightBreach(float pivot, float bottom, float top) {
    using namespace SteeringBands;
    // Below the low ride the table always climbs over it; above the racer's reach it always ducks.
    bool over = pivot <= kHighestRacer;
    bool under = pivot >= kLowHold;
    char text[160];
    if (over && top > kHighBandBottom) {
        std::snprintf(text, sizeof text,
                      "fills heights %.2f to %.2f, above %.2f where the opponent rides over it", bottom, top,
                      kHighBandBottom);
        return text;
    }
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
            if (!root || !collider || root->Type() == ObstacleType::moving ||
                root->Type() == ObstacleType::hammer)
                continue;
            Engine::Bounds b = collider->bounds();
            bool overhead = o->transform().position().y >= SteeringBands::kLowHold;
            if (!overhead || b.min().z < z || b.min().z > z + kBoostClearRun) continue;
            char text[160];
            std::snprintf(text, sizeof text,
                          "a boost at z %.1f is %.1f units before '%s', which the opponent may pass under", z,
                          b.min().z - z, o->object().Path().c_str());
            report.Breach(boost->object(), text);
        }
    }
}
