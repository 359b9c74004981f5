/*
 * Runs the level panel from the lookup of its parts to the change of scene. Initialize finds the
 * parts by object name and wires the events; Start then begins the level through TapToStart, which
 * also stores the goal for the win report. A win or loss sends at most one report, and a button on
 * the result screen asks for the next load. The flags _initialized, isStarted, _outcomeReported
 * and isTyringLoadScene keep these steps from running twice.
 */
#include "shell/InGameUI.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <optional>

#include "engine/core/Log.h"
#include "engine/core/SceneQuery.h"
#include "level/ReferenceManager.h"
#include "shell/FillBar.h"
#include "shell/GameManager.h"
#include "shell/LevelManager.h"
#include "shell/LevelSelect.h"
#include "shell/PlayerPrefKeys.h"
#include "shell/ProgressionReport.h"
#include "shell/UIManager.h"

#if __has_include("level/GoalBar.h")
#include "level/GoalBar.h"
// Defined only when the goal bar's header exists, so the panel builds without it; the score then
// reads 0 and BarGoal is empty.
#define SHELFSORT_SHELL_HAS_GOAL_BAR 1
#endif

namespace Quarn::Loft::UI::InGame {

namespace {
float CurrentScore() {
#ifdef SHELFSORT_SHELL_HAS_GOAL_BAR
  return Main::Scripts::Sort::Goal::GoalBar::CurrentGoal;
#else
  return 0.0f;
#endif
}

// The goal the bar counts toward, when a bar is in the scene.
std::optional<float> BarGoal() {
#ifdef SHELFSORT_SHELL_HAS_GOAL_BAR
  if (auto* bar = engine::FindObjectOfType<Main::Scripts::Sort::Goal::GoalBar>()) return bar->Goal();
#endif
  return std::nullopt;
}

float CurrentLevelGoal() {
  auto* references = Main::Scripts::Sort::ReferenceManager::Instance();
  if (!references) {
    engine::Debug::LogWarning("InGameUI: no ReferenceManager in the scene; the level goal reads 0");
    return 0.0f;
  }
  auto* data = references->GetCurrentLevelData();
  return data ? data->goal : 0.0f;
}

void LoadCurrentLevel() {
  SceneManagement::GameManager::GetOrCreate()->LoadCurrentLevelScene(false);
}
}  // namespace

// Searches depth first, the root before its children, so with duplicate names the first in that
// order wins. A null root gives null.
engine::GameObject* InGameUI::FindByName(engine::Transform* root, std::string_view name) {
  if (!root) return nullptr;
  if (root->gameObject()->name == name) return root->gameObject();
  for (engine::Transform* child : root->Children_())
    if (auto* found = FindByName(child, name)) return found;
  return nullptr;
}

void InGameUI::Initialize() {
  UIPanel::Initialize();
  // The base class is initialised on every call, but the rest runs once; a second pass would
  // subscribe the handlers twice and reset the screens.
  if (_initialized) return;
  _initialized = true;
  InGameUIPanel = transform();
  // A missing part is logged and setup goes on; later uses check the part for null.
  auto missing = [this](std::string_view what) {
    engine::Debug::LogError("InGameUI: the panel has no " + std::string(what), this);
  };

  if (auto* bar = FindByName(transform(), LevelBarName)) levelText = bar->GetComponentInChildren<engine::ui::Text>(true);
  if (!levelText) missing("label under \"LevelBar\"");
  if (auto* start = FindByName(transform(), TapToStartName)) tapToStartEventTrigger = start->GetComponent<engine::ui::EventTrigger>();
  if (!tapToStartEventTrigger) missing("event trigger on \"FullscreenTapToStart\"");
  failPanel = FindByName(transform(), FailName);
  if (failPanel) tapToRetryBtn = failPanel->GetComponentInChildren<engine::ui::Button>(true);
  if (!tapToRetryBtn) missing("button under \"FullscreenFail\"");
  successPanel = FindByName(transform(), SuccessName);
  if (successPanel) tapToContinueBtn = successPanel->GetComponentInChildren<engine::ui::Button>(true);
  if (!tapToContinueBtn) missing("button under \"FullscreenSuccess\"");
  fillBar = gameObject()->GetComponentInChildren<FillBar>(true);

  _subscriptions.Add(SceneManagement::LevelManager::LevelComplete, [this] { ReportComplete(); });
  _subscriptions.Add(SceneManagement::LevelManager::LevelFail, [this] { ReportFail(); });
  if (tapToContinueBtn) _subscriptions.Add(tapToContinueBtn->onClick, [this] { TapToContinue(); });
  if (tapToRetryBtn) _subscriptions.Add(tapToRetryBtn->onClick, [this] { TapToRetry(); });
  if (tapToStartEventTrigger) {
    auto& entry = tapToStartEventTrigger->AddEntry(engine::ui::EventTriggerType::PointerDown, nullptr);
    _subscriptions.Add(entry.callback, [this](const engine::ui::PointerEventData&) { TapToStart(); });
  }

  if (successPanel) successPanel->SetActive(false);
  if (failPanel) failPanel->SetActive(false);
  if (tapToStartEventTrigger) tapToStartEventTrigger->gameObject()->SetActive(true);
  if (levelText) levelText->text = "LEVEL " + std::to_string(PlayerPrefKeys::CurrentLevel());
}

// The level begins without waiting for a tap. If a tap came first, isStarted makes this call do
// nothing.
void InGameUI::Start() { TapToStart(); }

void InGameUI::TapToStart() {
  if (isStarted) return;
  ProgressionReport::SendProgressionData(LevelEvent::Start);
  isStarted = true;
  // The flag and the goal are set before OnLevelStart and StartLevel, so an outcome raised inside
  // either one is still reported, with the right goal.
  _levelGoal = CurrentLevelGoal();
  OnLevelStart.Raise();
  if (tapToStartEventTrigger) tapToStartEventTrigger->gameObject()->SetActive(false);
  SceneManagement::LevelManager::StartLevel();
}

void InGameUI::ReportComplete() {
  // The level events are static and may fire before this panel has started its level or after it
  // is destroyed. The first outcome wins: a loss raised after a win sends nothing.
  if (_outcomeReported || !isStarted || IsDestroyed()) return;
  _outcomeReported = true;
  OrvoSDK::DataModels::CustomData data;
  // The bar's goal comes first; the goal stored at the start serves a scene without a bar. The
  // cast drops the fraction, so 12.7 is sent as 12.
  data.AddObject("total_goal_count", static_cast<int32_t>(BarGoal().value_or(_levelGoal)));
  ProgressionReport::SendProgressionData(LevelEvent::Complete, &data);
}

void InGameUI::ReportFail() {
  if (_outcomeReported || !isStarted || IsDestroyed()) return;
  _outcomeReported = true;
  OrvoSDK::DataModels::CustomData data;
  data.AddObject("goal_count", static_cast<int32_t>(CurrentScore()));
  data.AddObject("total_goal_count", static_cast<int32_t>(CurrentLevelGoal()));
  ProgressionReport::SendProgressionData(LevelEvent::Fail, &data);
}

void InGameUI::TapToContinue() {
  if (isTyringLoadScene) return;
  // Shared by the three ways out of the level: the first one to start a load blocks the others,
  // and a double tap loads once.
  isTyringLoadScene = true;
  LoadCurrentLevel();
}

void InGameUI::TapToRetry() {
  if (isTyringLoadScene) return;
  isTyringLoadScene = true;
  LoadCurrentLevel();
}

void InGameUI::TapToLevelSelect() {
  if (isTyringLoadScene) return;
  // Over the level: BACK returns to this card.
  if (UIManager && UIManager->levelSelect) {
    // isTyringLoadScene stays false here, since no scene is loaded and the retry button must still
    // work after BACK.
    UIManager->OpenLevelSelect();
    return;
  }
  isTyringLoadScene = true;
  SceneManagement::GameManager::GetOrCreate()->LoadLevelSelectScene(false);
}

void InGameUI::OpenSuccessPanel(float reward) {
  if (!successPanel) return;
  // Without the label the screen still opens. The reward is rounded to the nearest whole number,
  // halves away from zero: 99.5 shows as "+100".
  if (auto* holder = FindByName(successPanel->transform(), RewardTextName))
    if (auto* text = holder->GetComponentInChildren<engine::ui::Text>(true))
      text->text = "+" + std::to_string(static_cast<long long>(std::lround(reward)));
  successPanel->SetActive(true);
}

void InGameUI::OpenFailPanel() {
  if (failPanel) failPanel->SetActive(true);
}

}  // namespace Quarn::Loft::UI::InGame
