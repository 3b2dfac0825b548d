#pragma once

#include "platform/core/Component.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/Weak.h"

#include <vector>

// One outfit variant worn in several places of a figure, such as a pair of gloves or a jacket
// and its sleeves: each piece hangs from its own limb so it moves with it, and switching this
// object on (as the OpponentRandomizer does) switches the other pieces on with it. Outfits are
// only ever put on, so nothing is switched off.
class OutfitPart : public Engine::Component {
public:
    std::vector<Engine::Weak<Engine::Object>> pieces;

    static void Describe(Engine::FieldList<OutfitPart>& f) { f.Add("pieces", &OutfitPart::pieces); }

    void OnEnable() override;
};
