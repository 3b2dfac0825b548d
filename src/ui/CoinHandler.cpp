#include "ui/CoinHandler.h"

#include "core/EventManager.h"
#include "platform/core/Object.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/ui/Graphic.h"

void CoinHandler::Start() {
    coinObject = transform().GetChild(0)->object().weak();
    coinText = Engine::WeakRef(coinObject->transform().GetChild(0)->object().GetComponent<Engine::Text>());
    currentCoin = Engine::PreferenceStore::Shared().GetInt("Coin", 0);
    pickedCoin = 0;
    SetText();
    auto& bus = Managers::EventManager::Instance();
    bus.OnCoinPickUp.Subscribe(this, &CoinHandler::OnCoinPickUp);
    bus.OnWinCondition.Subscribe(this, &CoinHandler::SendCoinInfo);
    bus.OnAddCoin.Subscribe(this, &CoinHandler::AddCoin);
}

void CoinHandler::OnCoinPickUp() {
    ++currentCoin;
    ++pickedCoin;
    SetText();
}

void CoinHandler::AddCoin(int amount) {
    currentCoin += amount;
    Engine::PreferenceStore::Shared().SetInt("Coin", currentCoin);
}

void CoinHandler::SetText() {
    coinText->text = "x" + std::to_string(currentCoin);
}

void CoinHandler::SendCoinInfo() {
    Managers::EventManager::Instance().ONOnSendCoinInfo(pickedCoin);
}
