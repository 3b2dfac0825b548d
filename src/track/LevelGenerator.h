#pragma once

#include "platform/core/Component.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/Prefab.h"
#include "platform/core/Vec3.h"
#include "track/ObstacleType.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Engine {
class Material;
}
class ContentReport;

// The root of a level's track content. In play it only picks the level's skybox when it is
// created, never the one of the level played before. Its two authoring commands, run by
// rimeway-edit and never in play, lay out a course along z under it and remove it again; the
// course is then saved with the level.
//
// Child order: 0 the obstacle group, 1 the coin-stack group, 2 the ending platform that
// PlaceObstacles creates. Obstacles span the track at x = -3; the racers' lanes are x = 0 and
// x = -7, and both lanes get the same coin stack at every obstacle.
//
// Content limits, which Validate reports and PlaceObstacles refuses: `obstacles` holds a
// `stable` template, `coinStacks` a variant without a boost, `skyboxes` at least three entries.
class LevelGenerator : public Engine::Component {
public:
    // Where a template of `kind` stands on the course at `z`, and the ending platform.
    [[nodiscard]] static Vec3 SlotOf(ObstacleType kind, float z);
    [[nodiscard]] static Vec3 PlatformAt(float z) { return {kCourseX, -1.6f, z}; }
    static constexpr float kCourseX = -3;

    Engine::Weak<Engine::Object> obstacleParent;     // set by the commands: child 0
    Engine::Weak<Engine::Object> interactableParent; // set by the commands: child 1
    std::vector<Engine::Prefab> obstacles;           // each with an ObstacleParent at its root
    std::vector<Engine::Prefab> coinStacks;          // each with a CoinStack at its root
    Engine::Prefab endingPlatform;
    std::vector<std::shared_ptr<Engine::Material>> skyboxes;
    int32_t movingObstacleCount = 0;
    int32_t tunnelObstacleCount = 0;
    int32_t hammerObstacleCount = 0;
    int32_t totalObstacleCount = 0;
    int32_t totalBoostCount = 0; // caps boost draws, and one draw fills both lanes
    int32_t currentBoostCount = 0;
    Engine::Prefab currentObstacle;

    static void Describe(Engine::FieldList<LevelGenerator>& f);
    static void Validate(const LevelGenerator& generator, ContentReport& report);

    void Awake() override;

    void SetRandomSkybox();
    // Builds one course. False, with `error` naming each breach and nothing placed, when the
    // content breaks the limits above or lacks the two groups.
    [[nodiscard]] bool PlaceObstacles(std::string& error);
    // Removes what PlaceObstacles made: every child of both groups, and child 2. The objects go at
    // the end of the frame, as every destruction does. False, with `error` set, without the groups.
    [[nodiscard]] bool ClearObstacles(std::string& error);

private:
    // What each template is, read once per command from the templates themselves.
    struct Catalogue {
        std::unordered_map<const Engine::PrefabData*, ObstacleType> obstacleTypes;
        std::unordered_map<const Engine::PrefabData*, bool> hasBoost;
    };

    static void Check(const LevelGenerator& generator, Catalogue& catalogue, ContentReport& report);

    [[nodiscard]] Engine::Prefab GetRandomObstacle() const;
    [[nodiscard]] bool CheckType(ObstacleType type) const;
    void PutCoinStack(float nextPos, float increment);
    [[nodiscard]] Engine::Prefab GetRandomCoinStackVariant();
    void SetParents();

    Catalogue catalogue_;
};
