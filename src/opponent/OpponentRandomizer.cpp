/*
 * Rolls the figure's look once in Awake: a coin toss picks the hat or hair list, then
 * SwitchOnRandom activates one entry per list used. Those lists must not be empty, as the drawn
 * index goes in unchecked.
 */
#include "opponent/OpponentRandomizer.h"

#include "platform/core/Object.h"
#include "platform/core/Random.h"

void OpponentRandomizer::Awake() {
    SetRandomAppearance();
}

void OpponentRandomizer::SetRandomAppearance() {
    hasHat = RandomInt(0, 2) == 1;
    SwitchOnRandom(hasHat ? hats : hairs);
    SwitchOnRandom(hands);
    SwitchOnRandom(pants);
    SwitchOnRandom(torsos);
}

int OpponentRandomizer::GetRandomIndex(const std::vector<Engine::Weak<Engine::Object>>& array) {
    return RandomInt(0, static_cast<int>(array.size()));
}

void OpponentRandomizer::SwitchOnRandom(const std::vector<Engine::Weak<Engine::Object>>& variants) {
    variants[static_cast<size_t>(GetRandomIndex(variants))]->SetActive(true);
}
