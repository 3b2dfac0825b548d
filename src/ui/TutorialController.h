#pragma once

#include "platform/core/Component.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/Weak.h"
#include "platform/ui/PointerHandlers.h"

#include <string>
#include <vector>

namespace Engine {
class CanvasGroup;
class Object;
class RectTransform;
class Text;
} // namespace Engine

// The first play's tips. When the player's z reaches the next of `tutorialDistances`, the game
// freezes (time scale 0) and the panel shows that tip's text with a hand that demonstrates the
// gesture; a tap on the panel, no sooner than 0.4 s of unscaled time later, closes it and resumes
// the game. A tip waits for a view that has settled on the skater, so the frozen frame shows it.
// The last tap stores "Tutorial" = 1, and from then on the component does nothing.
// Child order: 0 holds the card, whose child 0 carries the text on its child 0 and whose child 1
// is the hand; 1 is the tap-to-continue prompt. The canvas group is on the component's object,
// which the content starts hidden (alpha 0, not blocking). It runs on while the game is frozen.
class TutorialController : public Engine::Component, public Engine::IPointerDownHandler {
public:
    Engine::Weak<Engine::Object> playerTransform;
    Engine::Weak<Engine::CanvasGroup> canvasGroup;
    std::vector<float> tutorialDistances; // world z of each tip, in tip order
    std::vector<std::string> tutorialTexts;
    float currentTutorialDistance = 0;
    int tutorialIndex = 0;
    Engine::Weak<Engine::Object> hand;
    Engine::Weak<Engine::Text> tutorialText;
    Engine::Weak<Engine::RectTransform> handRect;
    Engine::Weak<Engine::Object> tapToContinue;
    bool canShow = false;
    bool canContinue = false;
    float continueTimer = 0; // unscaled seconds since the tip opened
    bool isTutorialActive = false;
    bool tutorialCompleted = false;

    static void Describe(Engine::FieldList<TutorialController>& f);

    void Start() override;
    void Update() override;

    void SetPlayerTransform(Engine::Object& player);
    void ShowTutorial();
    void ShowCurrentTutorial(int index);
    void OnPointerDown(const Engine::PointerEventData& event) override;
    void CloseTutorial();
    void ShowTapToContinue();

private:
    void AnimateHand(float fromY, float toY, bool smooth);
    [[nodiscard]] bool ViewShowsSkater(const Engine::Object& player) const;
};
