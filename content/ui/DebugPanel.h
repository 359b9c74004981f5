#pragma once
// The QA panel: ad switches, the running user journey, a granted rewarded video, a level jump and
// the tutorial reset. It opens with the D key, or with a 2 s press in the screen's top-left corner,
// and lives for the whole run.
//
// Adding a button: one AddButton line in BuildDebugPanel (DebugPanel.cpp), or at run time
//   content::ui::DebugPanel::Instance()->AddButton("ADD 1000 MONEY", [] { ... });
// The rows stack from the top in the order they are added.
#include <functional>
#include <string>
#include <vector>

#include "common/Singleton.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace content::ui {

class DebugPanel : public Singleton<DebugPanel> {
 public:
  static constexpr engine::KeyCode kToggleKey = engine::KeyCode::D;
  static constexpr float kLongPressSeconds = 2.0f;
  static constexpr float kCornerSize = 120.0f;  // screen pixels from the top-left corner
  static constexpr const char* kRewardedTestId = "debug_panel_test";

  // Authored by the builder.
  engine::Ref<engine::GameObject> window;
  engine::Ref<engine::GameObject> cover;  // shown with the window, over the rest of the screen
  engine::Ref<engine::ui::RectTransform> rows;
  engine::Ref<engine::ui::Text> journeyText;
  engine::Ref<engine::ui::Text> statusText;
  // Rows whose labels follow the state they switch.
  engine::Ref<engine::ui::Button> adsButton;
  engine::Ref<engine::ui::Button> debugAdsButton;
  engine::Ref<engine::ui::Button> levelButton;

  bool IsOpen() const { return window && window->activeSelf(); }
  void Open();
  void Close();
  void Toggle();

  // A full-width row with one button; its label can be changed through the button's "Label" text.
  engine::ui::Button* AddButton(const std::string& label, std::function<void()> onClick);
  // A row of buttons side by side (the level jump).
  std::vector<engine::ui::Button*> AddButtonRow(const std::vector<std::pair<std::string, std::function<void()>>>& buttons);
  // The line under the journey: what the last action did.
  void ShowStatus(const std::string& text);

  // The level the jump button goes to (the current level when the panel opens).
  int targetLevel = 1;
  // The actions of the panel's own rows.
  void ToggleAds();
  void ToggleDebugAds();
  void GrantRewardedVideo();
  void JumpToTargetLevel();
  void ResetTutorial();

  void Update() override;
  void OnDisable() override;
  // A click on the cover closes the panel.
  void ListenToCover(engine::ui::Button* button);

  // Texts the panel shows, for the tests: "ADS: ON", "Journey 2 (first interstitial): 34 / 60 s".
  static std::string JourneyLine();
  static std::string SwitchLabel(const std::string& name, bool on);

 private:
  void Refresh();
  float NextRowY();

  float _pressSeconds = 0.0f;
  bool _pressUsed = false;
  int _rowCount = 0;
  engine::Subscriptions _clicks;
};

// The persistent panel object ("DebugPanel", kept across scene loads), made only when missing.
DebugPanel* EnsureDebugPanel();

}  // namespace content::ui
