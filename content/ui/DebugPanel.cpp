/*
 * Builds and drives an in-game panel of debug actions that outlives scene loads. EnsureDebugPanel
 * makes the canvas, hands its parts to the component and then adds the rows, each of which takes
 * the next slot down and stretches the window. Update watches for the toggle key and a long press
 * in the corner, and while the panel is open it rewrites the labels each frame, so button actions
 * change only the state behind them. Open and Close also take and release the hold on board input,
 * which is keyed by the panel itself.
 */
#include "content/ui/DebugPanel.h"

#include <algorithm>

#include "content/ui/DebugMoney.h"
#include "content/ui/UiBuild.h"
#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "monetization/MessageSender.h"
#include "monetization/RWConfig.h"
#include "monetization/RWManager.h"
#include "monetization/UserJourneyReporter.h"
#include "shell/GameManager.h"
#include "shell/BoardInputHold.h"
#include "shell/PlayerPrefKeys.h"

namespace content::ui {

namespace ads = QuarnLoft::Monetization;
using engine::ui::AnchorPresets;

namespace {
constexpr float kRowHeight = 64.0f;
constexpr float kRowGap = 10.0f;
constexpr float kRowsTop = 150.0f;  // below the title and the journey lines
constexpr float kWindowWidth = 600.0f;

void SetLabel(engine::ui::Button* button, const std::string& text) {
  if (!button) return;
  if (auto* label = button->GetComponentInChildren<engine::ui::Text>(true)) label->text = text;
}
}  // namespace

std::string DebugPanel::SwitchLabel(const std::string& name, bool on) { return name + ": " + (on ? "ON" : "OFF"); }

// Without a reporter the line still reads sensibly: 0 seconds elapsed and marked as paused.
// Elapsed time is cut to whole seconds, so 59.9 shows as 59.
std::string DebugPanel::JourneyLine() {
  const int journey = UserJourneyReporter::JourneyLevel;
  const char* kind = journey <= 1 ? "rating slot" : journey == 2 ? "first interstitial" : "interstitial";
  auto* reporter = UserJourneyReporter::Instance();
  const int elapsed = reporter ? static_cast<int>(reporter->elapsedTime) : 0;
  std::string line = "Journey " + std::to_string(journey) + " (" + kind + "): " + std::to_string(elapsed) + " / " +
                     std::to_string(UserJourneyReporter::JourneyDuration(journey)) + " s";
  if (!reporter || !reporter->isCorRunning) line += " (paused)";
  return line;
}

void DebugPanel::Open() {
  if (!window) return;
  window->SetActive(true);
  if (cover) cover->SetActive(true);
  Quarn::Loft::UI::BoardInputHold::Set(this, true);
  // Each opening starts again from the current level, dropping a target picked earlier. It has to
  // be set before Refresh, which writes it on the level button.
  targetLevel = PlayerPrefKeys::CurrentLevel();
  // Rewarded videos become available only once their status is checked.
  if (auto* m = ads::RWManager::Instance())
    if (auto* status = m->rwStatusHandler(); status && !status->IsChecking()) status->Setup();
  Refresh();
}

void DebugPanel::Close() {
  if (window) window->SetActive(false);
  if (cover) cover->SetActive(false);
  Quarn::Loft::UI::BoardInputHold::Set(this, false);
}

// Releases the hold even when the panel is disabled without Close; otherwise the board would stay
// held by a panel that no longer runs.
void DebugPanel::OnDisable() { Quarn::Loft::UI::BoardInputHold::Set(this, false); }

void DebugPanel::Toggle() { IsOpen() ? Close() : Open(); }

void DebugPanel::ShowStatus(const std::string& text) {
  if (statusText) statusText->text = text;
  // The open panel's status line says it; a toast on top of the panel would cover its rows.
  if (IsOpen()) return;
  if (auto* sender = MessageSender::Instance()) sender->SpawnMessage(text);
}

// Gives the centre of the next row, measured down from the window's top, and uses that row up, so
// call it once per row. The first row lies at -150 - 32 = -182, the second 74 lower at -256.
float DebugPanel::NextRowY() {
  const float y = -kRowsTop - static_cast<float>(_rowCount) * (kRowHeight + kRowGap) - kRowHeight * 0.5f;
  ++_rowCount;
  return y;
}

engine::ui::Button* DebugPanel::AddButton(const std::string& label, std::function<void()> onClick) {
  auto buttons = AddButtonRow({{label, std::move(onClick)}});
  return buttons.empty() ? nullptr : buttons.front();
}

std::vector<engine::ui::Button*> DebugPanel::AddButtonRow(
    const std::vector<std::pair<std::string, std::function<void()>>>& buttons) {
  std::vector<engine::ui::Button*> made;
  // Leaves before NextRowY, so a refused row takes no space. Callers must expect an empty result.
  if (!rows || buttons.empty()) return made;
  const float y = NextRowY();
  // The buttons share the width left after 20 units of margin on each side and the gaps. Three
  // buttons get (600 - 40 - 20) / 3 = 180 each, centred at x = -190, 0 and 190.
  const float width = (kWindowWidth - 40.0f - kRowGap * static_cast<float>(buttons.size() - 1)) /
                      static_cast<float>(buttons.size());
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    const float x = -kWindowWidth * 0.5f + 20.0f + width * 0.5f + static_cast<float>(i) * (width + kRowGap);
    auto* b = MakeButton("Debug_" + buttons[i].first, rows->transform(), AnchorPresets::TopCenter, {x, y},
                         {width, kRowHeight}, palette::grey, buttons[i].first, 28);
    // Copied into the handler because the list belongs to the caller and may be a temporary that
    // is gone by the first click.
    auto action = buttons[i].second;
    _clicks.Add(b->onClick, [action] {
      if (action) action();
    });
    made.push_back(b);
  }
  // The window grows with its rows, so its authored height is only a start: one row gives 150 + 74
  // + 20 = 244.
  if (auto* rt = Rect(window.Get())) {
    const float height = kRowsTop + static_cast<float>(_rowCount) * (kRowHeight + kRowGap) + 20.0f;
    rt->SetSizeDelta({kWindowWidth, height});
  }
  return made;
}

void DebugPanel::ListenToCover(engine::ui::Button* button) {
  if (button) _clicks.Add(button->onClick, [this] { Close(); });
}

void DebugPanel::Refresh() {
  if (journeyText) journeyText->text = JourneyLine();
  SetLabel(adsButton.Get(), SwitchLabel("ADS", ads::RWConfig::IsAdsEnable()));
  SetLabel(debugAdsButton.Get(), SwitchLabel("DEBUG ADS", ads::RWConfig::IsDebugAdsEnable()));
  SetLabel(levelButton.Get(), "GO TO LEVEL " + std::to_string(targetLevel));
}

void DebugPanel::Update() {
  if (engine::Input::GetKeyDown(kToggleKey)) Toggle();

  // The hidden long press: held in the top-left corner, once per press.
  const glm::vec3 p = engine::Input::mousePosition();
  // Screen y grows upwards, so the top edge is at the screen's height.
  const bool inCorner = p.x <= kCornerSize && p.y >= static_cast<float>(engine::Screen::height) - kCornerSize;
  if (engine::Input::GetMouseButton(0) && inCorner) {
    // Unscaled time lets the press count even while the game's time is stopped.
    _pressSeconds += engine::Time::unscaledDeltaTime;
    // The used flag stops a press that goes on from toggling the panel again. Letting go or
    // leaving the corner clears both the flag and the timer, so the seconds must be gathered in
    // one stay.
    if (!_pressUsed && _pressSeconds >= kLongPressSeconds) {
      _pressUsed = true;
      Toggle();
    }
  } else {
    _pressSeconds = 0.0f;
    _pressUsed = false;
  }
  if (IsOpen()) Refresh();
}

void DebugPanel::ToggleAds() { ads::RWConfig::SetIsAdsEnable(!ads::RWConfig::IsAdsEnable()); }

void DebugPanel::ToggleDebugAds() { ads::RWConfig::SetIsDebugAdsEnable(!ads::RWConfig::IsDebugAdsEnable()); }

// Each condition that fails ends with its own status line, so the tester sees which one stopped
// the video. The availability checked here depends on the status check that Open starts.
void DebugPanel::GrantRewardedVideo() {
  auto* manager = ads::RWManager::Instance();
  auto* videos = manager ? manager->RewardedVideoHandler() : nullptr;
  if (!videos) {
    ShowStatus("No rewarded-video placement");
    return;
  }
  auto* status = manager->rwStatusHandler();
  if (!status || status->RwStatus() != ads::RWStatus::Available) {
    ShowStatus("No video available yet");
    return;
  }
  if (!ads::RWConfig::IsDebugAdsEnable()) {
    ShowStatus("Debug ads are off: no video is shown");
    return;
  }
  // The handler is set before the video is asked for, so it is in place whenever success is
  // reported.
  videos->OnSuccess([this] { ShowStatus("Rewarded video granted"); });
  videos->ShowRewarded(kRewardedTestId);
}

void DebugPanel::JumpToTargetLevel() {
  // The panel survives the scene change, so it is closed first; otherwise it would stay open over
  // the new level and keep its board held.
  Close();
  Quarn::Loft::SceneManagement::GameManager::GetOrCreate()->LoadLevelSceneByLevelNo(std::max(1, targetLevel), false);
}

void DebugPanel::ResetTutorial() {
  PlayerPrefKeys::SetIsTutorialFinished(false);
  ShowStatus("Tutorial flag reset: level 1 plays it again");
}

namespace {
// The panel's own rows, top to bottom.
void BuildRows(DebugPanel* panel) {
  panel->adsButton = panel->AddButton("ADS", [panel] { panel->ToggleAds(); });
  panel->debugAdsButton = panel->AddButton("DEBUG ADS", [panel] { panel->ToggleDebugAds(); });
  panel->AddButton("GRANT REWARDED VIDEO", [panel] { panel->GrantRewardedVideo(); });
  // The outer buttons only move the target, and the middle label follows at the next Refresh. The
  // target stops at 1 going down and has no upper limit here.
  auto level = panel->AddButtonRow({{"LEVEL -", [panel] { panel->targetLevel = std::max(1, panel->targetLevel - 1); }},
                                    {"GO TO LEVEL", [panel] { panel->JumpToTargetLevel(); }},
                                    {"LEVEL +", [panel] { ++panel->targetLevel; }}});
  // The row comes back empty when the panel has no rows parent, so the middle button is taken only
  // from a full row.
  if (level.size() == 3) panel->levelButton = level[1];
  panel->AddButton("RESET TUTORIAL", [panel] { panel->ResetTutorial(); });
  AddDebugMoneyRows(panel);
  panel->AddButton("CLOSE", [panel] { panel->Close(); });
}
}  // namespace

// Returns the panel that already exists, so repeated calls don't stack canvases or add rows twice.
DebugPanel* EnsureDebugPanel() {
  if (auto* existing = DebugPanel::Instance()) return existing;
  auto* root = CanvasObject("DebugPanel", 100);
  engine::DontDestroyOnLoad(root);
  // Under the window, a faint cover over the rest of the screen: play is held while the panel is
  // open, and a tap beside the window closes it.
  auto* cover = UiObject("Cover", root->transform(), AnchorPresets::StretchAll, {0, 0}, {0, 0}, false);
  AddImage(cover, {0.06f, 0.05f, 0.09f, 0.35f});
  auto* coverButton = cover->AddComponent<engine::ui::Button>();
  auto* window = UiObject("Window", root->transform(), AnchorPresets::TopCenter, {0, -150}, {kWindowWidth, 400}, false);
  AddImage(window, palette::ink);
  AddText(UiObject("Title", window->transform(), AnchorPresets::TopCenter, {0, -34}, {kWindowWidth - 40, 48}), "DEBUG", 36,
          palette::gold);
  auto* journey = AddText(UiObject("Journey", window->transform(), AnchorPresets::TopCenter, {0, -80}, {kWindowWidth - 40, 36}),
                          "", 24, palette::cream);
  auto* status = AddText(UiObject("Status", window->transform(), AnchorPresets::TopCenter, {0, -116}, {kWindowWidth - 40, 32}),
                         "", 22, palette::green);
  // The fields must be filled before BuildRows: without rows no button is made, and without window
  // the height isn't adjusted.
  auto* panel = root->AddComponentWith<DebugPanel>([&](DebugPanel& d) {
    d.window = window;
    d.cover = cover;
    d.rows = Rect(window);
    d.journeyText = journey;
    d.statusText = status;
  });
  BuildRows(panel);
  panel->ListenToCover(coverButton);
  root->SetActive(true);
  return panel;
}

}  // namespace content::ui
