#pragma once
// The game scene's screen layer, built in code: the in-game panel (level label, the goal bar's
// place, the restart, settings and upgrades buttons, the start trigger, the success and fail
// screens), the money counter, the upgrades panel, the settings panel, the tap rings and the paused
// screen, the level select (a layer over the level), on portrait canvases scaled from 720x1280.
//
//   auto parts = content::ui::BuildInGameUI();   // authors the scene's UIManager (made if none)
//   parts.goalBarHolder                            // a 520x44 place under the level label
#include "content/ui/EconomyUIBuilder.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "shell/FocusPause.h"
#include "shell/InGameUI.h"
#include "shell/LevelSelect.h"
#include "shell/SettingsUI.h"
#include "shell/SwitchButton.h"
#include "shell/TapFeedback.h"
#include "shell/UIManager.h"

namespace content::ui {

// Object names of the built hierarchy (beside InGameUI's own child names).
inline constexpr const char* kInGameCanvasName = "InGameUI";
inline constexpr const char* kSettingsCanvasName = "SettingsUI";
inline constexpr const char* kTapFeedbackCanvasName = "TapFeedback";
inline constexpr const char* kGoalBarHolderName = "GoalBarHolder";
inline constexpr const char* kSettingsButtonName = "SettingsButton";
inline constexpr const char* kContinueButtonName = "ContinueButton";
inline constexpr const char* kRetryButtonName = "RetryButton";
inline constexpr const char* kTapRingPrefab = "TapRing";
inline constexpr const char* kRestartButtonName = "RestartButton";
inline constexpr const char* kPausedCanvasName = "PausedUI";
inline constexpr const char* kLevelSelectButtonName = "LevelSelectButton";  // in the settings panel
inline constexpr const char* kFailLevelsButtonName = "FailLevelsButton";
inline constexpr const char* kFailUpgradesButtonName = "FailUpgradesButton";
// The in-game canvas's sorting order; the goal bar's canvas should sit below it so that the result
// screens cover it.
inline constexpr int kInGameSortingOrder = 5;

struct InGameUIParts {
  engine::GameObject* root = nullptr;  // the "InGameUI" canvas
  Quarn::Loft::UI::InGame::InGameUI* inGameUI = nullptr;
  ::SettingsUI* settingsUI = nullptr;
  ::SwitchButton* vibrationSwitch = nullptr;
  ::SwitchButton* soundSwitch = nullptr;
  ::SwitchButton* colorBlindSwitch = nullptr;
  engine::ui::Button* levelSelectButton = nullptr;  // the settings panel's way to the level select
  // The level select as a layer over the level (inactive until opened; BACK closes it).
  Quarn::Loft::UI::LevelScene::LevelUIController* levelSelect = nullptr;
  engine::ui::Button* failLevelsButton = nullptr;
  engine::ui::Button* failUpgradesButton = nullptr;
  engine::ui::Button* settingsButton = nullptr;
  engine::ui::Button* restartButton = nullptr;  // reloads the level (RestartScene)
  engine::ui::Button* closeButton = nullptr;
  engine::ui::Button* continueButton = nullptr;
  engine::ui::Button* retryButton = nullptr;
  engine::ui::Text* successLevelLabel = nullptr;
  engine::ui::Text* failLevelLabel = nullptr;
  engine::ui::RectTransform* goalBarHolder = nullptr;
  Quarn::Loft::UI::TapFeedback::TapFeedbackController* tapFeedback = nullptr;
  Quarn::Loft::UI::UIManager* manager = nullptr;
  Quarn::Loft::UI::InGame::FocusPause* focusPause = nullptr;  // on the "PausedUI" canvas
  // The money counter (over every panel but the settings) and the upgrades panel with its button.
  MoneyCounterParts money;
  UpgradesPanelParts upgrades;
  engine::ui::Button* upgradesButton = nullptr;
};

// Builds the panels (active) and hands them to `manager` (the scene's UIManager when null; one is
// made on a "UIManager" object when the scene has none), which initialises them.
InGameUIParts BuildInGameUI(Quarn::Loft::UI::UIManager* manager = nullptr);

// Registers the tap ring template ("TapRing"); BuildInGameUI does it too.
void RegisterShellPrefabs();

}  // namespace content::ui
