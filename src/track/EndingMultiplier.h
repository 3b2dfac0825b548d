#pragma once

#include "platform/core/Component.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/Rgba.h"
#include "platform/core/Weak.h"
#include "platform/render/Material.h"

#include <cstdint>
#include <vector>

class ContentReport;

namespace Engine {
class Camera;
} // namespace Engine

// The wall of five glass panels at the end of the course, which sets the level's coin
// multiplier. It acts for the player alone: from the player's win on, the first frame in which
// the player's z reaches the wall's own z raises OnMultiplierHit, raises OnSendMultiplierInfo with
// the multiplier of the panel at the player's height, breaks that panel and, 1 s later, raises
// OnShowSummary. It never acts again in the level. If the opponent wins it never activates.
//
// Child i is panel i, tinted colors[i] and standing in the height band of multipliers[i]
// (thresholds 1.5, 4.5, 7.5 and 10.5; a height on a threshold belongs to the panel above). A
// panel carries a renderer for the pane; its child 0 is hidden when it breaks and its child 1
// holds the fragments, each with a renderer, a collider and a rigid body that start hidden,
// without collision and kinematic, and fall freely once the panel breaks. A fragment that has
// lain still for kSettleSeconds, or lies wholly behind the main camera, is frozen (kinematic
// again) where it is.
class EndingMultiplier : public Engine::Component {
public:
    Engine::Weak<Engine::Object> player;
    bool isActive = false;
    std::vector<Rgba> colors;
    // One per panel, filled once on start: the panes are tinted without copying a material.
    std::vector<Engine::MaterialPropertyBlock> blocks;
    std::vector<int32_t> multipliers{2, 5, 10, 25, 50};

    // Below both speeds (units and radians per second) for that long, a fragment counts as settled.
    static constexpr float kSettleSpeed = 0.1f;
    static constexpr float kSettleTurn = 0.1f;
    static constexpr float kSettleSeconds = 0.25f;

    static void Describe(Engine::FieldList<EndingMultiplier>& f) {
        f.Add("colors", &EndingMultiplier::colors);
    }
    static void Validate(const EndingMultiplier& wall, ContentReport& report);

    void Start() override;
    void Update() override;
    void FixedUpdate() override;

    void SetPlayerTransform(Engine::Object& t);
    void Activate();
    // The panel index for height f; raises OnSendMultiplierInfo with its multiplier.
    int CheckMultiplier(float f);
    void SetColors();
    void Shatter(int index);
    void ShowSummary();

private:
    void FreezeSettled();

    Engine::Transform* falling_ = nullptr; // the broken panel's fragments, until all have settled
    std::vector<float> stillFor_;          // seconds each of them has lain still
    Engine::Weak<Engine::Camera> camera_;  // the view when the panel broke
};
