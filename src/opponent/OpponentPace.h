#pragma once

#include "platform/core/Component.h"
#include "platform/core/FieldCodec.h"

class ContentReport;

// A level's own opponent: how fast it rides at rest and how sharply its AI steers, laid over the
// shared opponent road on waking, so later levels can field a quicker, sharper rival without a
// template of their own. A field left at 0 keeps the template's value.
//
// Content: on the object that carries the OpponentRoadHandler (the level scene adds it to the
// road template's root).
class OpponentPace : public Engine::Component {
public:
    // The rest speed stays within what the road can lay out, and short of a boost, so a boost
    // still pulls the opponent ahead.
    static constexpr float kSlowest = 10;
    static constexpr float kFastest = 14;

    float speed = 0;     // units per second at rest, the road's spacing per step times 50
    int sensitivity = 0; // the road's steering divisor; lower steers harder

    static void Describe(Engine::FieldList<OpponentPace>& f);
    static void Validate(const OpponentPace& pace, ContentReport& report);

    void Awake() override;
};
