#pragma once

#include "platform/core/Vec3.h"

namespace Engine {
class SplinePath;
}

// The mechanics that every ice road shares: the player's road, and the opponent's, which differs
// only in where its drag comes from, its rest and boost spacing and who hears its speed signal.
// A road keeps its own state in its own fields and runs these steps on them, so both roads grow
// by exactly the same rules.
//
// Units: the spacing is world units per physics step, heights are world units, `axis` is the
// vertical pointer axis as the input layer reports it (or the AI's value in its place).
class IceRoad {
public:
    static constexpr float kSmoothTime = 0.3f; // seconds for the slope and spacing to relax
    static constexpr float kMinSpacing = 0.2f;
    static constexpr float kMaxSpacing = 0.6f;
    static constexpr float kMinHeight = 0;
    static constexpr float kMaxHeight = 6;
    static constexpr int kFirstIcicleInterval = 5; // growing steps before the first icicle

    // The per-frame pull towards rest: the slope eases to level, and the spacing to `restSpacing`
    // unless a boost holds it.
    static void Relax(float& verticalOffset, float& refY, float& pathplacementDistance, float& refDistance,
                      bool onSpeedBoost, float restSpacing, float deltaTime);

    // One growing step of a road's path: every point takes the place of the one in front of it,
    // keeping its own handle offsets (in the path's own space, so the points keep their bits), and
    // the front moves as AdvancedFront says. Returns where the front now is.
    static Vec3 MoveWindowOn(Engine::SplinePath& path, float offset, float spacing);

    // The spacing after one growing step under `axis`: an upward drag shortens it and a downward
    // one lengthens it, half as strongly again, within the spacing band.
    [[nodiscard]] static float DraggedSpacing(float pathplacementDistance, float axis);

    // The front point moved `offset` up (its height kept within the band) and `spacing` ahead
    // along z.
    [[nodiscard]] static Vec3 AdvancedFront(Vec3 front, float offset, float spacing);

    // True when the steps counted since the last icicle reach the interval; the count then
    // restarts and the next interval is drawn, 6 to 9 steps.
    [[nodiscard]] static bool IcicleDue(int& spawnCounter, int& nextSpawnInterval);
};
