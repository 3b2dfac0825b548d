#include "track/CourseContract.h"

#include "opponent/SteeringBands.h"

#include <cstdio>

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
