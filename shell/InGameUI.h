#pragma once
#include <string_view>

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Text.h"
#include "shell/UIPanel.h"

namespace Quarn::Loft::UI::InGame {

class FillBar;

// The game scene's panel: the level label, the start trigger, and the full-screen success and fail
// screens whose buttons leave the level (and send its progression report). Every part is found by
// its object name when the UI manager initialises the panel.
class InGameUI : public UIPanel {
 public:
  static constexpr const char* LevelBarName = "LevelBar";
  static constexpr const char* TapToStartName = "FullscreenTapToStart";
  static constexpr const char* FailName = "FullscreenFail";
  static constexpr const char* SuccessName = "FullscreenSuccess";

  void Initialize() override;
  void Start() override;

  void TapToStart();
  void TapToContinue();
  void TapToRetry();
  // The fail screen's way to the level select (the level's report went when it was lost).
  void TapToLevelSelect();
  // Shows the success screen with "+reward" on its label named RewardTextName.
  void OpenSuccessPanel(float reward = 100.0f);
  static constexpr const char* RewardTextName = "Amount";
  void OpenFailPanel();
  // The outcome's report, sent when the level is won or lost (not when its screen is left, so that
  // closing the app on the result screen loses nothing).
  void ReportComplete();
  void ReportFail();

  FillBar* GetFillBar() const { return fillBar.Get(); }
  engine::ui::Text* LevelText() const { return levelText.Get(); }
  engine::GameObject* FailPanel() const { return failPanel.Get(); }
  engine::GameObject* SuccessPanel() const { return successPanel.Get(); }
  engine::ui::Button* TapToRetryButton() const { return tapToRetryBtn.Get(); }
  engine::ui::Button* TapToContinueButton() const { return tapToContinueBtn.Get(); }
  engine::ui::EventTrigger* TapToStartTrigger() const { return tapToStartEventTrigger.Get(); }
  bool IsStarted() const { return isStarted; }
  bool IsTryingLoadScene() const { return isTyringLoadScene; }

  engine::Event<> OnLevelStart;

  // The object of that name at or below `root` (inactive ones included), or null.
  static engine::GameObject* FindByName(engine::Transform* root, std::string_view name);

 private:
  engine::Ref<engine::Transform> InGameUIPanel;
  engine::Ref<engine::ui::Text> levelText;
  engine::Ref<engine::ui::EventTrigger> tapToStartEventTrigger;
  engine::Ref<engine::GameObject> failPanel;
  engine::Ref<engine::ui::Button> tapToRetryBtn;
  engine::Ref<engine::GameObject> successPanel;
  engine::Ref<engine::ui::Button> tapToContinueBtn;
  engine::Ref<FillBar> fillBar;
  bool isStarted = false;
  bool isTyringLoadScene = false;
  bool _initialized = false;
  bool _outcomeReported = false;
  // The goal of the level being played, taken at its start: the win moves the level counter on
  // before the continue report needs it.
  float _levelGoal = 0.0f;
  engine::Subscriptions _subscriptions;
};

}  // namespace Quarn::Loft::UI::InGame
