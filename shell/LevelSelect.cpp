/*
 * Builds the list of level tiles and loads the level the player picks. The controller's Start
 * makes the tiles from a template, MarkTiles compares their numbers with the reached level, and
 * Setup shows the matching status panel. Taps go back from the tile to the controller: an open
 * tile stores its level and starts a load, while a locked one only writes a reason. With overLevel
 * set, the list is a layer that BACK closes; otherwise BACK loads the current level's scene.
 */
#include "shell/LevelSelect.h"

#include <string>

#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "shell/BoardInputHold.h"
#include "shell/GameManager.h"
#include "shell/GameSettings.h"
#include "shell/InGameUI.h"
#include "shell/PlayerPrefKeys.h"

namespace Quarn::Loft::UI::LevelScene {

void LevelUI::Awake() {
  if (auto* label = InGame::InGameUI::FindByName(transform(), "LevelText"))
    levelText = label->GetComponent<engine::ui::Text>();
  if (!levelText) levelText = GetComponentInChildren<engine::ui::Text>(true);
  button = GetComponentInChildren<engine::ui::Button>(true);
  if (auto* holder = InGame::InGameUI::FindByName(transform(), "StatusHolder")) {
    successPanel = InGame::InGameUI::FindByName(holder->transform(), "SuccessPanel");
    currentLevelPanel = InGame::InGameUI::FindByName(holder->transform(), "CurrentLevelPanel");
    lockedPanel = InGame::InGameUI::FindByName(holder->transform(), "LockedPanel");
  }
  if (lockedPanel)
    if (auto* label = InGame::InGameUI::FindByName(lockedPanel->transform(), LockedLevelTextName))
      lockedLevelText = label->GetComponent<engine::ui::Text>();
  if (!button || !successPanel || !currentLevelPanel || !lockedPanel)
    engine::Debug::LogError("LevelUI: the level button lacks its button or status panels", this);
  if (button)
    _subscriptions.Add(button->onClick, [this] {
      // The controller and the number are read at the click, not when wired, so one subscription
      // serves every later Setup of the tile.
      if (controller) controller->OnLevelUIClicked(levelID);
    });
  // Setup makes a locked tile's button not interactable, so taps on it are taken by a trigger on
  // the locked panel instead.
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
  // All status panels are hidden first, because MarkTiles sets up the same tile again: one that
  // goes from locked to current must not show both.
  for (auto* panel : {successPanel.Get(), currentLevelPanel.Get(), lockedPanel.Get()})
    if (panel) panel->SetActive(false);
  if (levelText) levelText->text = std::to_string(id);
  if (lockedLevelText) lockedLevelText->text = std::to_string(id);
  // A locked tile's own number stands in for the tile's label.
  if (levelText && lockedLevelText) levelText->gameObject()->SetActive(stage != LevelUIStage::Locked);
  auto show = [this](engine::GameObject* panel, bool usable) {
    if (panel) panel->SetActive(true);
    if (button) button->SetInteractable(usable);
  };
  switch (stage) {
    case LevelUIStage::Success: show(successPanel.Get(), true); break;
    case LevelUIStage::CurrentLevel: show(currentLevelPanel.Get(), true); break;
    case LevelUIStage::Locked: show(lockedPanel.Get(), false); break;
    // A value outside the enum leaves the status panels hidden and the button unusable.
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
  // When levelCount is 0 or less, the list gets two tiles per game scene: 5 scenes give 10 tiles.
  const int count = levelCount > 0 ? levelCount : 2 * static_cast<int>(settings->gameSceneList.size());
  _tiles.clear();
  for (int i = 0; i < count; ++i) {
    LevelUI* level = template_.Instantiate(content.Get());
    if (!level) break;  // logged by the template
    level->gameObject()->SetActive(true);
    _tiles.emplace_back(level);
  }
  MarkTiles();
}

// Tile index 0 is level 1. With level 4 reached, levels 1 to 3 are Success, 4 is CurrentLevel and
// 5 onward are Locked; UnlockAll makes them all Success. Open calls this again because the reached
// level may have moved since the last marking.
void LevelUIController::MarkTiles() {
  const int reached = PlayerPrefKeys::ReachedLevel();
  for (std::size_t i = 0; i < _tiles.size(); ++i) {
    LevelUI* level = _tiles[i].Get();
    if (!level) continue;
    const int id = static_cast<int>(i) + 1;
    LevelUIStage stage = LevelUIStage::Locked;
    if (UnlockAll || id < reached) stage = LevelUIStage::Success;
    else if (id == reached) stage = LevelUIStage::CurrentLevel;
    level->Setup(id, this, stage);
  }
}

// Open, the layer covers the board as the paused screen does: no drag may start under it.
void LevelUIController::OnEnable() {
  if (overLevel) UI::BoardInputHold::Set(this, true);
}

// Released without asking overLevel, so changing that flag while the list is open cannot leave the
// board held.
void LevelUIController::OnDisable() { UI::BoardInputHold::Set(this, false); }

void LevelUIController::Update() {
  if (engine::Input::GetKeyDown(engine::KeyCode::Escape)) Back();
}

void LevelUIController::Open() {
  if (IsOpen()) return;
  gameObject()->SetActive(true);
  MarkTiles();  // before the first Start there are none; Start marks them
}

void LevelUIController::Close() {
  // Once a level is picked the layer stays up, since closing it would release the board while the
  // load is still running.
  if (!isLoadingScene) gameObject()->SetActive(false);
}

bool LevelUIController::IsOpen() const { return gameObject()->activeInHierarchy(); }

void LevelUIController::Back() {
  if (isLoadingScene) return;
  if (overLevel) {
    Close();
    return;
  }
  SceneManagement::GameManager::GetOrCreate()->LoadCurrentLevelScene(false);
}

std::string LevelUIController::LockedReason(int32_t levelID) {
  return "LEVEL " + std::to_string(levelID) + " OPENS WHEN YOU WIN LEVEL " + std::to_string(levelID - 1);
}

void LevelUIController::OnLockedLevelUITapped(int32_t buttonId) {
  if (auto* text = reasonText.Get()) text->text = LockedReason(buttonId);
}

void LevelUIController::OnLevelUIClicked(int32_t buttonId) {
  if (isLoadingScene) return;
  // LoadCurrentLevelScene takes no level number, so the pick has to be stored before the call.
  PlayerPrefKeys::SetCurrentLevel(buttonId);
  SceneManagement::GameManager::GetOrCreate()->LoadCurrentLevelScene(false);
  isLoadingScene = true;
}

}  // namespace Quarn::Loft::UI::LevelScene
