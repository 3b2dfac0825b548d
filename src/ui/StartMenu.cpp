/*
 * Connects the start screen's buttons to the settings panel and the dresser scene, and keeps the
 * road's sensitivity in line with the stored settings. Start applies them once, and the panel's
 * onChanged repeats the road's part after each change.
 */
#include "ui/StartMenu.h"

#include "core/AudioManager.h"
#include "core/EventManager.h"
#include "core/GameSettings.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/ui/Graphic.h"
#include "road/RoadHandler.h"
#include "ui/SettingsPanel.h"

namespace UI {

void StartMenu::Describe(Engine::FieldList<StartMenu>& f) {
    f.Add("settingsButton", &StartMenu::settingsButton)
        .Add("dressUpButton", &StartMenu::dressUpButton)
        .Add("settingsPanel", &StartMenu::settingsPanel)
        .Add("roadHandler", &StartMenu::roadHandler);
}

void StartMenu::Start() {
    if (!roadHandler.Get()) roadHandler = Engine::WeakRef(world().FindObjectOfType<RoadHandler>());
    // Has to be read before ApplyToRoad overwrites it. Scaling always starts from this kept value,
    // so repeated changes do not build on each other.
    if (RoadHandler* road = roadHandler.Get()) _contentSensitivity = road->sensitivity;
    GameSettings::Load().ApplyToRun(world());
    ApplyToRoad();
    settingsButton->onClick.AddListener(this, &StartMenu::OpenSettings);
    dressUpButton->onClick.AddListener(this, &StartMenu::OpenDresser);
    settingsPanel->onChanged.AddListener(this, &StartMenu::ApplyToRoad);
    Managers::EventManager::Instance().ONLevelStart.Subscribe(this, &StartMenu::ONLevelStart);
}

void StartMenu::OpenSettings() {
    Managers::AudioManager::Instance().PlayButtonClick();
    settingsPanel->Open();
}

void StartMenu::OpenDresser() {
    Managers::AudioManager::Instance().PlayButtonClick();
    if (!world().LoadScene("dresser")) Engine::Log("the dresser is not in this build");
}

void StartMenu::ONLevelStart() {
    // Hidden directly and not through Close, so no click sound plays.
    if (SettingsPanel* panel = settingsPanel.Get()) panel->object().SetActive(false);
    object().SetActive(false);
}

void StartMenu::ApplyToRoad() {
    RoadHandler* road = roadHandler.Get();
    // The kept value stays 0 when Start found no road, and then there is nothing to scale from.
    if (!road || _contentSensitivity <= 0) return;
    road->sensitivity = GameSettings::Load().RoadSensitivity(_contentSensitivity);
}

} // namespace UI
