/*
 * Drives the summary as a chain of timed steps. Start binds the children and subscribes to the
 * event bus, whose coin and multiplier messages must fill in the two numbers before ShowSummary
 * sets the chain off. AddCoin pays at 3.0 s; at 3.15 s the path splits, to ShowReward if a reward
 * is left and this is no tutorial, else straight to ShowLeaderBoard. A full meter halts the chain
 * until Purchase, and closed_ lets the ending run only once.
 */
#include "ui/Summary.h"

#include <algorithm>

#include "core/EventManager.h"
#include "platform/core/World.h"
#include "platform/sequence/Invoker.h"
#include "platform/sequence/Tween.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"

using Engine::Object;
using Engine::PreferenceStore;
using Engine::Tween;

namespace {
// The child must exist: Start counts on the child order given in the header.
Object& ChildOf(Object& parent, int index) {
    return parent.transform().GetChild(index)->object();
}
template <class T> Engine::Weak<T> On(Object& object) {
    return Engine::WeakRef(object.GetComponent<T>());
}
} // namespace

void Summary::Describe(Engine::FieldList<Summary>& f) {
    f.Add("rewardSprites", &Summary::rewardSprites)
        .Add("rewardNames", &Summary::rewardNames)
        .Add("isTutorial", &Summary::isTutorial);
}

void Summary::Start() {
    PreferenceStore& prefs = PreferenceStore::Shared();
    // The cast keeps the comparison signed. With 3 sprites, stored indexes 0 to 2 leave a reward
    // to win and 3 does not.
    hasReward = prefs.GetInt("RewardIndex") < static_cast<int>(rewardSprites.size());
    canvasGroup = On<Engine::CanvasGroup>(object());
    Object& panel = ChildOf(object(), 0);
    summaryPanel = panel.weak();
    feedbackText = ChildOf(panel, 0).weak();
    Object& coinRow = ChildOf(panel, 1);
    coinImageWithText = coinRow.weak();
    gatheredCoinText = On<Engine::Text>(ChildOf(coinRow, 0));
    cross = ChildOf(coinRow, 1).weak();
    multiplierText = On<Engine::Text>(ChildOf(coinRow, 2));
    Object& rewardRow = ChildOf(panel, 2);
    rewardCoinImage = rewardRow.weak();
    rewardText = On<Engine::Text>(ChildOf(rewardRow, 0));
    raycaster = On<Engine::GraphicRaycaster>(transform().parent()->object());
    // Otherwise the meter's references stay unset; ShowSummary tests the same condition before it
    // schedules ShowReward, which needs them.
    if (hasReward && !isTutorial) {
        Object& meter = ChildOf(panel, 3);
        rewardParent = meter.weak();
        rewardFillImage = On<Engine::Image>(ChildOf(ChildOf(meter, 0), 0));
        rewardPercentage = On<Engine::Text>(ChildOf(meter, 1));
        purchaseButton = On<Engine::Button>(ChildOf(meter, 2));
        purchaseButton->onClick.AddListener(this, &Summary::Purchase);
        if (meter.transform().childCount() > 3) rewardName = On<Engine::Text>(ChildOf(meter, 3));
        currentPercentage = static_cast<float>(prefs.GetInt("Percent"));
        // A negative stored index passes the hasReward test, so it is raised to 0 before it
        // indexes the sprites.
        rewardIndex_ = std::max(prefs.GetInt("RewardIndex"), 0);
        rewardFillImage->sprite = rewardSprites[static_cast<size_t>(rewardIndex_)];
        rewardFillImage->fillAmount = currentPercentage / 100;
    }
    // Subscribed last, so that a message finds the labels it writes already bound.
    auto& bus = Managers::EventManager::Instance();
    bus.OnSendCoinInfo.Subscribe(this, &Summary::SetGatheredCoin);
    bus.OnSendMultiplierInfo.Subscribe(this, &Summary::SetMultiplier);
    bus.OnShowSummary.Subscribe(this, &Summary::ShowSummary);
}

void Summary::SetGatheredCoin(int amount) {
    gatheredCoin = amount;
    gatheredCoinText->text = std::to_string(amount);
}

// The coin count has to arrive first, because the product on show is worked out here: 12 coins and
// a multiplier of 3 give "36".
void Summary::SetMultiplier(int mult) {
    multiplier = mult;
    multiplierText->text = std::to_string(mult);
    rewardText->text = std::to_string(gatheredCoin * multiplier);
}

void Summary::ScaleIn(Object& target, float delay) {
    Tween::Scale(target, Vec3::One(), 0.5f).SetEase(Engine::Ease::OutBack).SetDelay(delay);
}

// The name is the key by which CancelInvoke finds the pending call, so it must match the string
// CloseOnTap passes.
void Summary::CallLater(const char* name, void (Summary::*method)(), float delay) {
    Engine::Invoke(*this, name, method, delay);
}

void Summary::ShowSummary() {
    raycaster->SetEnabled(true);
    canvasGroup->alpha = 1;
    canvasGroup->blocksRaycasts = true;
    // Each part takes 0.5 s and starts 0.5 s after the one before it, so the last is done at 3.0
    // s, just as AddCoin pays.
    ScaleIn(*summaryPanel, 0);
    ScaleIn(*feedbackText, 0.5f);
    ScaleIn(*coinImageWithText, 1.0f);
    ScaleIn(*cross, 1.5f);
    ScaleIn(multiplierText->object(), 2.0f);
    ScaleIn(*rewardCoinImage, 2.5f);
    CallLater("AddCoin", &Summary::AddCoin, 3.0f);
    if (hasReward && !isTutorial)
        CallLater("ShowReward", &Summary::ShowReward, 3.15f);
    else
        CallLater("ShowLeaderBoard", &Summary::ShowLeaderBoard, 3.15f);
}

void Summary::AddCoin() {
    Managers::EventManager::Instance().ONOnAddCoin(gatheredCoin * multiplier);
}

void Summary::ShowReward() {
    // A full meter whose claim was never made (the game closed while it waited) offers the claim
    // again instead of counting past 100 with no way to reach it.
    float target = std::min(currentPercentage + 20, 100.0f);
    // Stored before the animation, so closing the game during it keeps the gain: 40 becomes 60, 90
    // becomes 100.
    PreferenceStore::Shared().SetInt("Percent", static_cast<int>(target));
    for (Object* o : {feedbackText.Get(), coinImageWithText.Get(), cross.Get(), &multiplierText->object(),
                      rewardCoinImage.Get()})
        o->transform().SetLocalScale(Vec3::Zero());
    ScaleIn(*rewardParent, 0);
    ScaleIn(rewardPercentage->object(), 0.6f);
    // Both tweens end with this component's object, so `this` outlives them; capturing only it
    // keeps each callback small enough to be stored without the heap.
    Tween::Value(object(), currentPercentage, target, 0.5f).SetDelay(0.6f).OnUpdate([this](float v) {
        // The sign comes first and the fraction is dropped, so 47.9 reads "%47".
        if (Engine::Text* text = rewardPercentage.Get())
            text->text = std::string("%").append(std::to_string(static_cast<int>(v)));
    });
    // The fill runs from 0 to 1, so 20 percent is 0.2 here; the same delay and length keep it in
    // step with the label.
    float fillFrom = rewardFillImage->fillAmount;
    Tween::Value(object(), fillFrom, std::min(fillFrom + 0.2f, 1.0f), 0.5f)
        .SetDelay(0.6f)
        .OnUpdate([this](float v) {
            if (Engine::Image* image = rewardFillImage.Get()) image->fillAmount = v;
        });
    // The count ends at 1.1 s (0.6 + 0.5), which leaves the result on show for 0.5 s. A full meter
    // schedules no close: the panel waits for the claim.
    if (target < 100) {
        CallLater("ShowLeaderBoard", &Summary::ShowLeaderBoard, 1.6f);
    } else {
        ScaleIn(purchaseButton->object(), 1.2f);
        CallLater("SetInteractable", &Summary::SetInteractable, 1.2f);
        // The full meter names what it offers, in the percent label's place.
        if (Engine::Text* name = rewardName.Get()) {
            name->text = RewardName();
            // The label's own scale-in ended at 1.1 s, so the two tweens do not pull on its scale
            // at the same time.
            Tween::Scale(rewardPercentage->object(), Vec3::Zero(), 0.2f).SetDelay(1.2f);
            ScaleIn(name->object(), 1.2f);
        }
    }
}

// The list of names may be shorter than the sprites: index 2 with two names gets the general text.
std::string Summary::RewardName() const {
    auto index = static_cast<size_t>(rewardIndex_);
    return index < rewardNames.size() ? rewardNames[index] : std::string("NEW SKATES");
}

void Summary::SetInteractable() {
    purchaseButton->interactable = true;
}

void Summary::Purchase() {
    // Switched off first, so a second tap cannot claim another skate.
    purchaseButton->interactable = false;
    PreferenceStore& prefs = PreferenceStore::Shared();
    int skate = prefs.GetInt("Skate");
    // Skate and RewardIndex end up as the same number (a stored 1 makes both 2), and the next race
    // starts from an empty meter.
    prefs.SetInt("Skate", skate + 1);
    prefs.SetInt("Percent", 0);
    prefs.SetInt("RewardIndex", skate + 1);
    // The unlock is the moment of the meter: it stays, named, until the player moves on.
    if (Engine::Text* label = purchaseButton->object().GetComponentInChildren<Engine::Text>())
        label->text = "UNLOCKED";
    Tween::Scale(rewardFillImage->transform().parent()->object(), Vec3{1.15f, 1.15f, 1.15f}, 0.25f)
        .SetEase(Engine::Ease::OutQuad)
        .SetLoops(2, Engine::LoopType::PingPong);
    // The panel's button is optional; without one, only the timer below closes the panel.
    if (auto* panelButton = summaryPanel->GetComponent<Engine::Button>()) {
        panelButton->interactable = true;
        panelButton->onClick.AddListener(this, &Summary::CloseOnTap);
    }
    CallLater("ShowLeaderBoard", &Summary::ShowLeaderBoard, kClaimShowSeconds);
}

void Summary::CloseOnTap() {
    Engine::CancelInvoke(*this, "ShowLeaderBoard");
    ShowLeaderBoard();
}

void Summary::ShowLeaderBoard() {
    // Both the tap and the timer lead here, and the level must not be ended twice.
    if (closed_) return;
    closed_ = true;
    if (auto* panelButton = summaryPanel->GetComponent<Engine::Button>()) panelButton->interactable = false;
    LevelEnd();
    Tween::Scale(*summaryPanel, Vec3::Zero(), 0.5f).SetEase(Engine::Ease::InBack);
}

void Summary::LevelEnd() {
    Managers::EventManager::Instance().OnONLevelEnd(true);
    canvasGroup->interactable = false;
}
