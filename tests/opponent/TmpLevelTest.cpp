/*
 * Plays level01 with the opponent alone over a run of seeds and prints how often obstacles were
 * met and how often they killed it. For each seed a new world is built, the player is switched off
 * and the opponent runs until it dies, wins or a minute has passed. The counts are gathered by
 * obstacle name and type across the seeds and printed at the end.
 */
#include "OpponentRig.h"
#include "platform/core/Content.h"
#include "player/PlayerController.h"
#include <map>
using namespace OpponentTesting;
namespace {
struct Deaths { int n = 0; void On() { ++n; } };
TEST(TmpLevel, Race) {
    // SEEDS in the environment sets the number of runs; text that is not a number becomes 0 and
    // runs none.
    int seeds = std::getenv("SEEDS") ? std::atoi(std::getenv("SEEDS")) : 10;
    std::map<std::string, std::pair<int,int>> byObstacle; // met, killed
    int finished = 0;
    for (int seed = 1; seed <= seeds; ++seed) {
        Engine::World world;
        RegisterAllComponents(Engine::ComponentRegistry::Instance());
        world.random().Seed(seed);
        std::string error;
        ASSERT_TRUE(Engine::SceneLoader::BuildScene(world, Engine::Content::PathOf("scenes/level01.json"), error)) << error;
        auto* player = world.FindObjectOfType<PlayerController>();
        player->object().SetActive(false);
        auto* opp = world.FindObjectOfType<OpponentController>();
        std::vector<ObstacleParent*> obstacles;
        world.FindObjectsOfType(obstacles);
        BusLog log;
        world.Frame(kFrame);
        log.Listen();
        for (int i = 0; i < 30; ++i) world.Frame(kFrame);
        Managers::EventManager::Instance().OnONLevelStart();
        // Keeps a passed obstacle from being counted again in each later frame.
        std::vector<bool> met(obstacles.size(), false);
        bool dead = false;
        for (int f = 0; f < 60 * 60 && !dead; ++f) {
            world.Frame(kFrame);
            float z = opp->transform().position().z;
            if (log.deaths > 0) {
                // nearest obstacle
                size_t best = 0; float bd = 1e9;
                // Distance is taken along z alone, in either direction.
                for (size_t k = 0; k < obstacles.size(); ++k) { float d = std::abs(obstacles[k]->transform().position().z - z); if (d < bd) { bd = d; best = k; } }
                auto& e = byObstacle[obstacles[best]->object().name + "/" + ToString(obstacles[best]->type)];
                e.first++; e.second++; met[best] = true;
                printf("seed %d died at z %.1f near %s (%.1f) boosted %d y %.2f\n", seed, z, obstacles[best]->object().name.c_str(), obstacles[best]->transform().position().z, opp->roadHandler->boosted(), opp->transform().position().y);
                dead = true;
                break;
            }
            // An obstacle counts as met once the opponent is more than 16 units past it: one at z
            // 100 counts from beyond 116.
            for (size_t k = 0; k < obstacles.size(); ++k)
                if (!met[k] && z > obstacles[k]->transform().position().z + 16) { met[k] = true; byObstacle[obstacles[k]->object().name + "/" + ToString(obstacles[k]->type)].first++; }
            if (log.opponentWins) { finished++; printf("seed %d won at %.1f s\n", seed, (float)world.time().time); break; }
        }
    }
    for (auto& [k, v] : byObstacle) printf("%s met %d killed %d\n", k.c_str(), v.first, v.second);
    printf("finished %d of %d\n", finished, seeds);
}
}
