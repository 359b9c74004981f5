#include "shell/LevelSelect.h"

#include <string>

#include "engine/core/Log.h"
#include "shell/GameManager.h"
#include "shell/GameSettings.h"
#include "shell/InGameUI.h"
#include "shell/PlayerPrefKeys.h"

namespace Quarn::Loft::UI::LevelScene {

void LevelUI::Awake() {
  levelText = GetComponentInChildren<engine::ui::Text>(true);
  button = GetComponentInChildren<engine::ui::Button>(true);
  if (auto* holder = InGame::InGameUI::FindByName(transform(), "StatusHolder")) {
    successPanel = InGame::InGameUI::FindByName(holder->transform(), "SuccessPanel");
    currentLevelPanel = InGame::InGameUI::FindByName(holder->transform(), "CurrentLevelPanel");
    lockedPanel = InGame::InGameUI::FindByName(holder->transform(), "LockedPanel");
  }
  if (!button || !successPanel || !currentLevelPanel || !lockedPanel)
    engine::Debug::LogError("LevelUI: the level button lacks its button or status panels", this);
  if (button)
    _subscriptions.Add(button->onClick, [this] {
      if (controller) controller->OnLevelUIClicked(levelID);
    });
  if (lockedPanel) lockedTrigger = lockedPanel->GetComponent<engine::ui::EventTrigger>();
  if (auto* trigger = lockedTrigger.Get()) {
    auto& entry = trigger->AddEntry(engine::ui::EventTriggerType::PointerDown, nullptr);
    _subscriptions.Add(entry.callback, [this](const engine::ui::PointerEventData&) {
      if (controller) controller->OnLockedLevelUITapped(levelID);
    });
  }
}

void LevelUI::Setup(int32_t id, LevelUIController* owner, LevelUIStage stage) {
  levelID = id;
  controller = owner;
  for (auto* panel : {successPanel.Get(), currentLevelPanel.Get(), lockedPanel.Get()})
    if (panel) panel->SetActive(false);
  if (levelText) levelText->text = std::to_string(id);
  auto show = [this](engine::GameObject* panel, bool usable) {
    if (panel) panel->SetActive(true);
    if (button) button->SetInteractable(usable);
  };
  switch (stage) {
    case LevelUIStage::Success: show(successPanel.Get(), true); break;
    case LevelUIStage::CurrentLevel: show(currentLevelPanel.Get(), true); break;
    case LevelUIStage::Locked: show(lockedPanel.Get(), false); break;
    default:
      engine::Debug::LogError("LevelUI: argument out of range: stage " + std::to_string(static_cast<int32_t>(stage)),
                              this);
      if (button) button->SetInteractable(false);
      break;
  }
}

void LevelUIController::Start() {
  if (!content) content = transform();
  auto settings = GameSettings::SelectedSceneLoadSettings();
  if (!settings) {
    engine::Debug::LogError("LevelUIController: no scene settings; no level buttons", this);
    return;
  }
  const int reached = PlayerPrefKeys::ReachedLevel();
  const int count = levelCount > 0 ? levelCount : 2 * static_cast<int>(settings->gameSceneList.size());
  for (int i = 0; i < count; ++i) {
    const int id = i + 1;
    LevelUIStage stage = LevelUIStage::Locked;
    if (UnlockAll || id < reached) stage = LevelUIStage::Success;
    else if (id == reached) stage = LevelUIStage::CurrentLevel;
    LevelUI* level = template_.Instantiate(content.Get());
    if (!level) return;  // logged by the template
    level->gameObject()->SetActive(true);
    level->Setup(id, this, stage);
  }
}

std::string LevelUIController::LockedReason(int32_t levelID) {
  return "LEVEL " + std::to_string(levelID) + " OPENS WHEN YOU WIN LEVEL " + std::to_string(levelID - 1);
}

void LevelUIController::OnLockedLevelUITapped(int32_t buttonId) {
  if (auto* text = reasonText.Get()) text->text = LockedReason(buttonId);
}

void LevelUIController::OnLevelUIClicked(int32_t buttonId) {
  if (isLoadingScene) return;
  PlayerPrefKeys::SetCurrentLevel(buttonId);
  SceneManagement::GameManager::GetOrCreate()->LoadCurrentLevelScene(false);
  isLoadingScene = true;
}

}  // namespace Quarn::Loft::UI::LevelScene
