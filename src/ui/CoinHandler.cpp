/*
 * Keeps three counts: the balance shown, the coins picked up in this level, and the part the store
 * has not received. With 10 stored, three pickups show x13; AddCoin(5) then raises currentCoin to
 * 18 and adds 3 + 5 = 8 to the store, which also reaches 18.
 */
#include "ui/CoinHandler.h"

#include "core/EventManager.h"
#include "platform/core/Object.h"
#include "platform/core/Saturating.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/ui/Graphic.h"

void CoinHandler::Start() {
    coinObject = transform().GetChild(0)->object().weak();
    coinText = Engine::WeakRef(coinObject->transform().GetChild(0)->object().GetComponent<Engine::Text>());
    currentCoin = Engine::PreferenceStore::Shared().GetInt("Coin", 0);
    pickedCoin = 0;
    unstoredCoin = 0;
    SetText();
    auto& bus = Managers::EventManager::Instance();
    bus.OnCoinPickUp.Subscribe(this, &CoinHandler::OnCoinPickUp);
    bus.OnWinCondition.Subscribe(this, &CoinHandler::SendCoinInfo);
    bus.OnAddCoin.Subscribe(this, &CoinHandler::AddCoin);
}

void CoinHandler::OnCoinPickUp() {
    currentCoin = Engine::SaturatingAdd(currentCoin, 1);
    pickedCoin = Engine::SaturatingAdd(pickedCoin, 1);
    unstoredCoin = Engine::SaturatingAdd(unstoredCoin, 1);
    SetText();
}

void CoinHandler::AddCoin(int amount) {
    currentCoin = Engine::SaturatingAdd(currentCoin, amount);
    Engine::PreferenceStore::Shared().AddInt("Coin", Engine::SaturatingAdd(unstoredCoin, amount));
    // Cleared once stored, so a second reward does not pay the same pickups again.
    unstoredCoin = 0;
}

void CoinHandler::SetText() {
    coinText->text = "x" + std::to_string(currentCoin);
}

// Reports the level's pickups alone, without rewards or the earlier balance.
void CoinHandler::SendCoinInfo() {
    Managers::EventManager::Instance().ONOnSendCoinInfo(pickedCoin);
}
