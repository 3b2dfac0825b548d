#pragma once

#include "platform/core/Component.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/Weak.h"

#include <string>
#include <vector>

namespace Engine {
class Button;
class CanvasGroup;
class GraphicRaycaster;
class Image;
class Object;
class Text;
} // namespace Engine

// The panel after a won race: coins gathered, times the wall's multiplier, paid into the balance;
// then the reward meter moves 20 percent, and a full meter offers the next skate. Closing it ends
// the level as a success. Child order: 0 the panel, whose children are 0 the feedback line, 1 the
// coin row (0 coins, 1 the sign, 2 the multiplier), 2 the reward row (0 its text) and 3 the meter
// (0 holds the fill image as its child 0, 1 the percent label, 2 the claim button, 3 the name of
// the reward). The parent carries the canvas's raycaster. A claimed reward stays on show, named,
// until the player taps the panel or kClaimShowSeconds pass.
class Summary : public Engine::Component {
public:
    Engine::Weak<Engine::CanvasGroup> canvasGroup;
    Engine::Weak<Engine::Object> summaryPanel;
    Engine::Weak<Engine::Object> feedbackText;
    Engine::Weak<Engine::Object> coinImageWithText;
    Engine::Weak<Engine::Text> gatheredCoinText;
    Engine::Weak<Engine::Object> cross;
    Engine::Weak<Engine::Text> multiplierText;
    Engine::Weak<Engine::Object> rewardCoinImage;
    Engine::Weak<Engine::Text> rewardText;
    Engine::Weak<Engine::GraphicRaycaster> raycaster;
    int gatheredCoin = 0;
    int multiplier = 0;
    Engine::Weak<Engine::Object> rewardParent;
    Engine::Weak<Engine::Image> rewardFillImage;
    Engine::Weak<Engine::Text> rewardPercentage;
    float currentPercentage = 0;
    Engine::Weak<Engine::Button> purchaseButton;
    std::vector<std::string> rewardSprites;
    std::vector<std::string> rewardNames; // index for index with rewardSprites
    Engine::Weak<Engine::Text> rewardName;
    bool hasReward = false;
    bool isTutorial = false;

    static constexpr float kClaimShowSeconds = 2.0f;

    static void Describe(Engine::FieldList<Summary>& f);

    void Start() override;

    void SetGatheredCoin(int amount);
    void SetMultiplier(int mult);
    void ShowSummary();
    void AddCoin();
    void ShowReward();
    void SetInteractable();
    void Purchase();
    void ShowLeaderBoard();
    void LevelEnd();

private:
    void ScaleIn(Engine::Object& target, float delay);
    [[nodiscard]] std::string RewardName() const;
    void CloseOnTap();

    int rewardIndex_ = 0;
    bool closed_ = false;
    void CallLater(const char* name, void (Summary::*method)(), float delay);
};
