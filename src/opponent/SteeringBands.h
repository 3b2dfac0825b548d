#pragma once

// Heights of the opponent's ride, shared by its AI and by the course checks that keep obstacles
// out of its way. The racer's middle rides this far above its road, whose front stays within
// [kLowestRoad, kHighestRoad].
namespace SteeringBands {

constexpr float kLowestRoad = 0;
constexpr float kHighestRoad = 6;
constexpr float kRacerHalfHeight = 0.8f;
constexpr float kLowestRacer = kLowestRoad + kRacerHalfHeight;
constexpr float kHighestRacer = kHighestRoad + kRacerHalfHeight;

// The racer heights the steering table settles at: it ducks to about kLowHold under an obstacle
// that stands at or above it and climbs to about kHighHold over one below it, swinging up to
// kHoldSwing either way while it holds.
constexpr float kLowHold = 2;
constexpr float kHighHold = 6;
constexpr float kHoldSwing = 0.5f;

// The body's span while it holds low or high: a fixed obstacle must stay out of the span that
// the table can send the racer to.
constexpr float kLowBandTop = kLowHold + kRacerHalfHeight + kHoldSwing;
constexpr float kHighBandBottom = kHighHold - kRacerHalfHeight - kHoldSwing;

// Room the look-ahead leaves between the body and an obstacle it passes.
constexpr float kClearance = 0.6f;

} // namespace SteeringBands
