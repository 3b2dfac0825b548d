#pragma once

#include "track/ObstacleType.h"

#include <string>
#include <vector>

class ContentReport;
class LevelGenerator;

// The heights a fixed obstacle of a course may fill so that the opponent's steering can ride past
// it: out of the low ride's span if the steering may duck under it, out of the high ride's span
// if it may climb over it. `pivot` is the height of the obstacle's object, which is what the
// steering table compares with the racer's; [bottom, top] is what its collider fills. Empty when
// the obstacle is clear, otherwise what is wrong.
[[nodiscard]] std::string RideHeightBreach(float pivot, float bottom, float top);

// Units after a boost pickup in which no obstacle that the opponent may pass under stands: a
// boosted opponent steers harder and faster, and meets such an obstacle before it has settled.
constexpr float kBoostClearRun = 30;

// Reports each boost of the generator's course that has an obstacle to pass under within
// kBoostClearRun after it.
void CheckBoostRunUps(const LevelGenerator& generator, ContentReport& report);

// The longest run of one obstacle kind a course may hold: a third in a row is a repeat a player
// only rides through again.
constexpr int kLongestKindRun = 2;

// Empty when no kind of `course` (its obstacles in the order they are met) stands more than
// kLongestKindRun times in a row, otherwise where it does.
[[nodiscard]] std::string KindRunBreach(const std::vector<ObstacleType>& course);

// Reports a run of one kind longer than kLongestKindRun in the generator's course.
void CheckKindRuns(const LevelGenerator& generator, ContentReport& report);

// From this level of the build on, a course holds at least kFewestKinds kinds of obstacle.
constexpr int kFirstVariedLevel = 3;
constexpr int kFewestKinds = 3;

// Reports a course of the generator's that holds fewer than kFewestKinds kinds of obstacle.
void CheckKindCount(const LevelGenerator& generator, ContentReport& report);
