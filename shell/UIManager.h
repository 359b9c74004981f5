#pragma once
#include <typeindex>
#include <optional>
#include <vector>

#include "common/Singleton.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "shell/UIPanel.h"

class SettingsUI;

namespace Quarn::Loft::UI::InGame {
class InGameUI;
}
namespace Quarn::Loft::UI::LevelScene {
class LevelUIController;
}

namespace Quarn::Loft::UI {

// Owns the game scene's panels and turns a full goal bar or full shelves into a won or lost level:
// the first of the two counts, once per level (a scene load makes a new manager).
class UIManager : public Singleton<UIManager> {
 public:
  // A won level pays this times the Income upgrade's value (MoneyLink).
  static constexpr float WinReward = 100.0f;
  // The reward the current win pays (WinReward before any win).
  static float CurrentWinReward();

  // Authored: the panels (set before the manager wakes).
  engine::Ref<::SettingsUI> settingsUI;
  // The money counter (a panel of the economy, reached through MoneyLink).
  engine::Ref<UIPanel> currencyUI;
  engine::Ref<InGame::InGameUI> inGameUI;
  std::vector<engine::Ref<UIPanel>> focusablePanels;
  // Optional: the level select as a layer over this level (hidden until opened).
  engine::Ref<LevelScene::LevelUIController> levelSelect;

  ::SettingsUI* SettingsUI() const { return settingsUI.Get(); }
  UIPanel* CurrencyUI() const { return currencyUI.Get(); }
  InGame::InGameUI* InGameUI() const { return inGameUI.Get(); }
  bool IsFocusingPanel() const { return _isFocusingPanel; }

  void FocusPanel(std::type_index focusingPanelType);
  template <class TPanel>
  void FocusPanel() {
    FocusPanel(std::type_index(typeid(TPanel)));
  }
  void UnfocusPanel();

  // The level select: the layer over the level when there is one (BACK returns to the level as it
  // is), else its own scene.
  void OpenLevelSelect();

  void SuccessGame();
  void FailGame();

  bool IsContinueOrFailed() const { return isContinueOrFailed; }
  // What the level's win paid (0 before it is won).
  float PaidReward() const { return _paidReward; }
  bool HasWon() const { return _won; }
  bool HasFailed() const { return isContinueOrFailed && !_won; }

  static inline engine::Event<std::type_index> OnPanelFocus;
  static inline engine::Event<std::type_index> OnPanelUnfocus;

  void Awake() override;
  // Initialises the panels and records the focusable panels' canvas states; runs when the manager
  // wakes, and again for panels authored after that (a builder that adds the UI later).
  void InitializePanels();

 private:
  std::vector<bool> _defaultCanvasValues;
  bool _isFocusingPanel = false;
  std::optional<std::type_index> _focusingPanelType;
  bool isContinueOrFailed = false;
  bool _won = false;
  float _paidReward = 0.0f;
};

}  // namespace Quarn::Loft::UI
