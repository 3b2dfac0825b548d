#pragma once

#include "platform/core/Component.h"
#include "platform/core/FieldCodec.h"

// Sits on the root of every coin-stack template. The level generator spends its boost budget on
// the variants that hold a boost pickup.
class CoinStack : public Engine::Component {
public:
    bool hasBoost = false;

    static void Describe(Engine::FieldList<CoinStack>& f) { f.Add("hasBoost", &CoinStack::hasBoost); }
};
