#include "shell/UIManager.h"

#include "board/InputHandler.h"
#include "engine/core/Log.h"
#include "engine/io/Prefs.h"
#include "shell/GameManager.h"
#include "shell/InGameUI.h"
#include "shell/LevelSelect.h"
#include "shell/LevelManager.h"
#include "shell/MoneyLink.h"
#include "shell/SettingsUI.h"

namespace Quarn::Loft::UI {

namespace {
// The win's reward goes to the money counter, which stores it at once and then animates it. Without
// the economy in the program the amount is still stored (clamped at 0 like every money write).
void AddMoney(UIPanel* currencyUI, float amount) {
  if (MoneyLink::AddMoney && MoneyLink::AddMoney(currencyUI, amount, true)) return;
  const float stored = engine::PlayerPrefs::GetFloat("PlayerMoney", 0.0f) + amount;
  engine::PlayerPrefs::SetFloat("PlayerMoney", stored <= 0.0f ? 0.0f : stored);
}

// Board input also stops on LevelManager's complete and fail events once it listens to them; until
// then the outcome stops it here (stopping twice is harmless).
void StopBoardInput() {
  if (auto* input = Main::Scripts::Input::InputHandler::Instance()) input->SetCanHandleFalse();
}
}  // namespace

void UIManager::Awake() {
  // The cached look-up may still point at the last scene's manager, which is gone by now.
  _instance = this;
  InitializePanels();
}

void UIManager::InitializePanels() {
  if (inGameUI) inGameUI->Initialize();
  if (currencyUI) currencyUI->Initialize();
  if (settingsUI) settingsUI->Initialize();
  _defaultCanvasValues.clear();
  for (const auto& panel : focusablePanels) _defaultCanvasValues.push_back(panel && panel->IsCanvasEnable());
}

void UIManager::FocusPanel(std::type_index focusingPanelType) {
  for (const auto& panel : focusablePanels)
    if (auto* p = panel.Get()) p->SetCanvasEnable(std::type_index(typeid(*p)) == focusingPanelType);
  _focusingPanelType = focusingPanelType;
  _isFocusingPanel = true;
  OnPanelFocus.Raise(focusingPanelType);
}

void UIManager::UnfocusPanel() {
  for (std::size_t i = 0; i < focusablePanels.size() && i < _defaultCanvasValues.size(); ++i)
    if (focusablePanels[i]) focusablePanels[i]->SetCanvasEnable(_defaultCanvasValues[i]);
  _isFocusingPanel = false;
  // An unfocus with nothing focused still tells its listeners, with no panel type of note.
  OnPanelUnfocus.Raise(_focusingPanelType.value_or(std::type_index(typeid(void))));
  _focusingPanelType.reset();
}

void UIManager::OpenLevelSelect() {
  if (auto* layer = levelSelect.Get()) layer->Open();
  else SceneManagement::GameManager::GetOrCreate()->LoadLevelSelectScene(false);
}

float UIManager::CurrentWinReward() {
  const float multiplier = MoneyLink::WinRewardMultiplier ? MoneyLink::WinRewardMultiplier() : 1.0f;
  return WinReward * multiplier;
}

void UIManager::SuccessGame() {
  if (isContinueOrFailed) return;
  _paidReward = CurrentWinReward();
  // The new level counters and the reward are stored as one: a crash keeps both or neither.
  engine::PlayerPrefs::Batch stored;
  SceneManagement::LevelManager::InitLevelComplete();
  isContinueOrFailed = true;
  _won = true;
  StopBoardInput();
  if (inGameUI) inGameUI->OpenSuccessPanel(_paidReward);
  else engine::Debug::LogError("UIManager: no in-game panel to show the success screen on", this);
  AddMoney(currencyUI.Get(), _paidReward);
}

void UIManager::FailGame() {
  if (isContinueOrFailed) return;
  SceneManagement::LevelManager::InitLevelFail();
  isContinueOrFailed = true;
  StopBoardInput();
  if (inGameUI) inGameUI->OpenFailPanel();
  else engine::Debug::LogError("UIManager: no in-game panel to show the fail screen on", this);
}

}  // namespace Quarn::Loft::UI
