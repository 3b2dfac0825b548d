#pragma once

#include "platform/core/Component.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/Weak.h"

#include <vector>

// Dresses the opponent's figure once, when it is created: a hat or else hair, then hands, pants
// and a torso, one random variant of each. It only switches variants on, so the content keeps
// every variant inactive and the figure shows exactly the chosen ones.
class OpponentRandomizer : public Engine::Component {
public:
    std::vector<Engine::Weak<Engine::Object>> hairs;
    std::vector<Engine::Weak<Engine::Object>> hands;
    std::vector<Engine::Weak<Engine::Object>> hats;
    std::vector<Engine::Weak<Engine::Object>> pants;
    std::vector<Engine::Weak<Engine::Object>> torsos;
    bool hasHat = false; // a hat was chosen instead of hair

    static void Describe(Engine::FieldList<OpponentRandomizer>& f) {
        f.Add("hairs", &OpponentRandomizer::hairs)
            .Add("hands", &OpponentRandomizer::hands)
            .Add("hats", &OpponentRandomizer::hats)
            .Add("pants", &OpponentRandomizer::pants)
            .Add("torsos", &OpponentRandomizer::torsos);
    }

    void Awake() override;

    void SetRandomAppearance();
    [[nodiscard]] static int GetRandomIndex(const std::vector<Engine::Weak<Engine::Object>>& array);

private:
    static void SwitchOnRandom(const std::vector<Engine::Weak<Engine::Object>>& variants);
};
