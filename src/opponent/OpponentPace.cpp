/*
 * Checks a level's pace settings and lays the nonzero ones over the road handler beside it and the
 * racer below it. The writing is done in Awake because OpponentController::Start copies the
 * racer's speed into its target, and a later change would miss that copy.
 */
#include "opponent/OpponentPace.h"

#include "opponent/OpponentController.h"
#include "opponent/OpponentRoadHandler.h"
#include "platform/core/Object.h"
#include "track/ContentValidator.h"

#include <string>

void OpponentPace::Describe(Engine::FieldList<OpponentPace>& f) {
    f.Add("speed", &OpponentPace::speed).Add("sensitivity", &OpponentPace::sensitivity);
}

void OpponentPace::Validate(const OpponentPace& pace, ContentReport& report) {
    const Engine::Object& owner = pace.object();
    if (!owner.GetComponent<OpponentRoadHandler>())
        report.Breach(owner, "an OpponentPace needs the OpponentRoadHandler on its object");
    // The range is negated as a whole so that NaN, which fails both comparisons, is reported too.
    if (pace.speed != 0 && !(pace.speed >= kSlowest && pace.speed <= kFastest))
        report.Breach(owner, "speed is " + std::to_string(pace.speed) +
                                 "; it must be 0 (the template's) or lie within " + std::to_string(kSlowest) +
                                 " to " + std::to_string(kFastest));
    if (pace.sensitivity != 0 && (pace.sensitivity < OpponentRoadHandler::kMinSensitivity ||
                                  pace.sensitivity > OpponentRoadHandler::kMaxSensitivity))
        report.Breach(owner, "sensitivity is " + std::to_string(pace.sensitivity) +
                                 "; it must be 0 (the template's) or lie within " +
                                 std::to_string(OpponentRoadHandler::kMinSensitivity) + " to " +
                                 std::to_string(OpponentRoadHandler::kMaxSensitivity));
}

void OpponentPace::Awake() {
    auto* road = object().GetComponent<OpponentRoadHandler>();
    if (!road) return;
    if (sensitivity != 0) road->sensitivity = sensitivity;
    if (speed > 0) {
        // Converts units per second to units per physics step: 12 becomes a spacing of 0.24.
        road->restSpacing = speed / OpponentController::kSpeedPerSpacing;
        const Engine::Transform& t = transform();
        // Child 2 is the racer. It gets the same speed so that it matches the road's rest spacing
        // from the start; without such a child only the road changes.
        if (t.childCount() > 2)
            if (auto* racer = t.GetChild(2)->object().GetComponent<OpponentController>())
                racer->speed = speed;
    }
}
