/*
 * Assembles the game scene's screens on separate canvases stacked by sorting order, then hands
 * them to one UIManager. Local helpers make the repeated pieces (result screens, switches,
 * settings rows), and BuildInGameUI joins them, collecting pointers in the returned parts as it
 * goes. The order matters: templates are registered before they are looked up, buttons exist
 * before the panels that take them, and the manager's fields are filled before it initialises the
 * panels. The upgrades panel is initialised after that, as it looks for the manager.
 */
#include "content/ui/InGameUIBuilder.h"

#include "content/ui/ShellScenes.h"
#include "content/ui/UiBuild.h"
#include "engine/core/Prefab.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/RawImage.h"
#include "shell/RestartScene.h"
#include "shell/TextLabelInitializer.h"

namespace content::ui {

using engine::GameObject;
using engine::ui::AnchorPresets;
namespace shellui = Quarn::Loft::UI;

namespace {

// A result screen: a dim cover, a card with the level label and a title, and one button.
struct ResultScreen {
  GameObject* root;
  engine::ui::Button* button;
  engine::ui::Text* levelLabel;
  // Both stay null on the success screen, so test them before use.
  engine::ui::Button* levelsButton = nullptr;    // the fail card's other ways on
  engine::ui::Button* upgradesButton = nullptr;
};

// Builds either screen, inactive, from one layout. The fail card is 100 taller and its centre is
// 60 lower, so the extra height goes downwards: the tops are at 340 and 330, the bottoms at -260
// and -370.
ResultScreen BuildResultScreen(engine::Transform* parent, const char* name, bool isSuccess) {
  auto* screen = UiObject(name, parent, AnchorPresets::StretchAll, {0, 0}, {0, 0}, false);
  AddImage(screen, palette::dim);  // takes the pointer, so the board under it stays still
  auto* card = UiObject("Card", screen->transform(), AnchorPresets::MiddleCenter, {0, isSuccess ? 40.0f : -20.0f},
                        {600, isSuccess ? 600.0f : 700.0f});
  AddImage(card, palette::card);

  auto* levelGo = UiObject("LevelLabel", card->transform(), AnchorPresets::TopCenter, {0, -40}, {560, 80});
  auto* levelText = AddText(levelGo, "LEVEL", 52, palette::gold);
  // The label's text is left to this component, which is told which of the two screens it is on;
  // "LEVEL" is a placeholder.
  levelGo->AddComponentWith<TextLabelInitializer>([&](TextLabelInitializer& t) {
    t.text = levelText;
    t.isSuccess = isSuccess;
  });

  auto* titleGo = UiObject("Title", card->transform(), AnchorPresets::TopCenter, {0, -150}, {560, 100});
  AddText(titleGo, isSuccess ? "COMPLETED!" : "FAILED", 68, isSuccess ? palette::green : palette::red);

  // On success the note is an empty holder for the coin and the amount; on failure the text sits
  // on the holder itself.
  auto* noteGo = UiObject("Note", card->transform(), AnchorPresets::TopCenter, {0, -270}, {560, 80});
  if (isSuccess) {
    // On the canvas this coin's centre is at (-90, 30): the card's top is 40 + 300 = 340, the
    // note's top 340 - 270 = 70, and its middle 70 - 40 = 30. BuildMoneyCounter places the win's
    // icon group at the same numbers, so moving the card, the note or the coin means moving the
    // group too.
    auto* coin = UiObject("Coin", noteGo->transform(), AnchorPresets::MiddleCenter, {-90, 0}, {64, 64});
    AddImage(coin, palette::gold, "circle")->raycastTarget = false;
    auto* amountGo = UiObject(shellui::InGame::InGameUI::RewardTextName, noteGo->transform(), AnchorPresets::MiddleCenter, {40, 0}, {160, 80});
    AddText(amountGo, "+100", 48, palette::gold, engine::TextAnchor::MiddleLeft);
  } else {
    AddText(noteGo, "No shelf is left for the books", 30, palette::cream);
  }

  // The fail card's button sits higher to leave room for the two below it: they reach 40 + 90 =
  // 130, which is 30 short of its lower edge at 160.
  auto* button = MakeButton(isSuccess ? kContinueButtonName : kRetryButtonName, card->transform(),
                            AnchorPresets::BottomCenter, {0, isSuccess ? 60.0f : 160.0f}, {400, 120},
                            isSuccess ? palette::green : palette::orange, isSuccess ? "CONTINUE" : "RETRY", 48);
  ResultScreen result{screen, button, levelText};
  if (!isSuccess) {
    // A lost level also leads to the level select, or to the upgrades that make it easier.
    result.levelsButton = MakeButton(kFailLevelsButtonName, card->transform(), AnchorPresets::BottomCenter, {-135, 40},
                                     {250, 90}, palette::grey, "LEVELS", 36);
    // At 135 either side of the middle, the 250-wide buttons run from -260 to -10 and from 10 to
    // 260, a gap of 20.
    result.upgradesButton = MakeButton(kFailUpgradesButtonName, card->transform(), AnchorPresets::BottomCenter,
                                       {135, 40}, {250, 90}, palette::grey, "UPGRADES", 36);
  }
  return result;
}

// Builds the switch in its on look, with the green overlay showing and the knob to the right. The
// SwitchButton gets the pieces and both knob positions, so it can show either state.
SwitchButton* BuildSwitch(engine::Transform* row) {
  // The track behind the green overlay (the whole switch is one button).
  auto* track = UiObject("Switch", row, AnchorPresets::MiddleRight, {-30, 0}, {150, 70});
  AddImage(track, palette::grey);
  auto* button = track->AddComponent<engine::ui::Button>();
  auto* overlay = UiObject("GreenOverlay", track->transform(), AnchorPresets::StretchAll, {0, 0}, {0, 0});
  // The overlay and the knob let the pointer through, so a tap on them still lands on the track,
  // which holds the button.
  AddImage(overlay, palette::green)->raycastTarget = false;
  auto* knob = UiObject("Circle", track->transform(), AnchorPresets::MiddleCenter, {40, 0}, {60, 60});
  AddImage(knob, palette::cream, "circle")->raycastTarget = false;
  return track->AddComponentWith<SwitchButton>([&](SwitchButton& s) {
    s.toggleButton = button;
    s.greenOverlay = overlay;
    s.toggleCircle = Rect(knob);
    // The 60-wide knob at 40 from the middle reaches 70 of the track's half width of 75, which
    // leaves a margin of 5 at either end. The on position must match where the knob is built.
    s.circleOffPos = {-40.0f, 0.0f};
    s.circleOnPos = {40.0f, 0.0f};
  });
}

// A row holds just the label; BuildSwitch adds the control at the right. The label ends at 30 +
// 300 = 330 and the switch starts at 520 - 30 - 150 = 340, so a wider label would run under it.
GameObject* BuildSettingsRow(engine::Transform* parent, const char* name, const char* label, float y) {
  auto* row = UiObject(name, parent, AnchorPresets::MiddleCenter, {0, y}, {520, 100});
  auto* textGo = UiObject("Label", row->transform(), AnchorPresets::MiddleLeft, {30, 0}, {300, 100});
  AddText(textGo, label, 40, palette::cream, engine::TextAnchor::MiddleLeft);
  return row;
}

}  // namespace

void RegisterShellPrefabs() {
  engine::Prefabs::Register(kTapRingPrefab, [](engine::Transform* parent) {
    auto* ring = UiObject(kTapRingPrefab, parent, AnchorPresets::MiddleCenter, {0, 0}, {300, 300}, false);
    // The image draws the ring's sprite; the ring's material carries its progress ("_R").
    auto* image = AddImage(ring, {0.94f, 0.58f, 0.34f, 0.45f}, "ring");
    image->raycastTarget = false;
    // Created inside the template function rather than once at registration, because the progress
    // lives in the material and rings shown together must not share it.
    image->material = engine::Material::Create("TapRing", {0.94f, 0.58f, 0.34f, 1.0f});
    ring->AddComponent<shellui::TapFeedback::TapFeedback>();
    return ring;
  });
}

// Builds the canvases from the bottom layer to the top one, activates them, and only then involves
// the manager. The returned pointers do not own anything.
InGameUIParts BuildInGameUI(shellui::UIManager* manager) {
  RegisterShellPrefabs();
  InGameUIParts parts;

  // ---- the in-game panel ----
  auto* root = CanvasObject(kInGameCanvasName, kInGameSortingOrder);
  parts.root = root;
  auto* levelBar = UiObject(shellui::InGame::InGameUI::LevelBarName, root->transform(), AnchorPresets::TopCenter,
                            {0, -50}, {300, 76});
  AddImage(levelBar, palette::panel);
  Label(levelBar->transform(), "LevelText", "LEVEL", 40, palette::cream);

  // Left empty on purpose: it only reserves a place, from 150 to 194 below the top edge, under the
  // level label that ends at 126.
  auto* holder = UiObject(kGoalBarHolderName, root->transform(), AnchorPresets::TopCenter, {0, -150}, {520, 44});
  parts.goalBarHolder = Rect(holder);

  parts.settingsButton = MakeButton(kSettingsButtonName, root->transform(), AnchorPresets::TopRight, {-24, -44},
                                    {88, 88}, palette::panel, "\u2261", 52);
  parts.restartButton = MakeButton(kRestartButtonName, root->transform(), AnchorPresets::TopRight, {-24, -214}, {88, 88},
                                   palette::panel, "\u21bb", 52);
  parts.restartButton->gameObject()->AddComponent<shellui::InGame::RestartScene>();

  // Made before the upgrades panel, which takes this button as its opener.
  parts.upgradesButton = MakeButton(kUpgradesButtonName, root->transform(), AnchorPresets::TopLeft, {24, -214},
                                    {220, 70}, palette::panel, "UPGRADES", 34);

  auto* tapToStart = UiObject(shellui::InGame::InGameUI::TapToStartName, root->transform(), AnchorPresets::StretchAll,
                              {0, 0}, {0, 0});
  // The image is invisible but covers the screen, which gives the event trigger an area that the
  // pointer can hit.
  AddImage(tapToStart, engine::Colors::clear);
  tapToStart->AddComponent<engine::ui::EventTrigger>();

  // Added after the buttons and the start trigger, so that the result screens lie over them within
  // the same canvas.
  auto success = BuildResultScreen(root->transform(), shellui::InGame::InGameUI::SuccessName, true);
  auto fail = BuildResultScreen(root->transform(), shellui::InGame::InGameUI::FailName, false);
  parts.continueButton = success.button;
  parts.retryButton = fail.button;
  parts.failLevelsButton = fail.levelsButton;
  parts.failUpgradesButton = fail.upgradesButton;
  parts.successLevelLabel = success.levelLabel;
  parts.failLevelLabel = fail.levelLabel;
  // Added once its named children are in place.
  parts.inGameUI = root->AddComponent<shellui::InGame::InGameUI>();

  // ---- the upgrades panel (hidden) and the money counter over it and over the result screens ----
  parts.upgrades = BuildUpgradesPanel(parts.upgradesButton, kInGameSortingOrder + 6);
  // With the base order of 5 the layers are: upgrades 11, counter 13, settings 15, level select
  // 20, tap rings 25, paused screen 35. A new canvas has to fit between these numbers.
  parts.money = BuildMoneyCounter(kInGameSortingOrder + 8);

  // ---- the settings panel: hidden until its button focuses it ----
  auto* settingsRoot = CanvasObject(kSettingsCanvasName, kInGameSortingOrder + 10);
  auto* settingsDim = UiObject("Dim", settingsRoot->transform(), AnchorPresets::StretchAll, {0, 0}, {0, 0});
  AddImage(settingsDim, palette::dim);
  auto* outside = settingsDim->AddComponent<engine::ui::Button>();  // a tap beside the window closes it
  auto* window = UiObject("Window", settingsRoot->transform(), AnchorPresets::MiddleCenter, {0, 0}, {600, 700});
  // The window is a sibling of the dim cover, not its child, and its image takes the pointer. A
  // tap between the controls therefore stops here and does not reach the closing button behind.
  AddImage(window, palette::card);
  AddText(UiObject("Title", window->transform(), AnchorPresets::TopCenter, {0, -40}, {560, 90}), "SETTINGS", 56,
          palette::gold);
  parts.closeButton = MakeButton("CloseButton", window->transform(), AnchorPresets::TopRight, {-20, -20}, {80, 80},
                                 palette::red, "X", 44);
  // The three rows sit at 150, 40 and -70: steps of 110 for rows 100 high, so 10 stays free
  // between them.
  parts.vibrationSwitch = BuildSwitch(BuildSettingsRow(window->transform(), "VibrationRow", "VIBRATION", 150)->transform());
  parts.soundSwitch = BuildSwitch(BuildSettingsRow(window->transform(), "SoundRow", "SOUND", 40)->transform());
  parts.colorBlindSwitch =
      BuildSwitch(BuildSettingsRow(window->transform(), "ColorBlindRow", "COLOUR-BLIND", -70)->transform());
  parts.levelSelectButton = MakeButton(kLevelSelectButtonName, window->transform(), AnchorPresets::BottomCenter, {0, 50},
                                       {400, 100}, palette::orange, "LEVELS", 44);
  parts.settingsUI = settingsRoot->AddComponentWith<SettingsUI>([&](SettingsUI& s) {
    s.settingsButton = parts.settingsButton;
    s.closeButton = parts.closeButton;
    s.vibrationSwitch = parts.vibrationSwitch;
    s.soundSwitch = parts.soundSwitch;
    s.colorBlindSwitch = parts.colorBlindSwitch;
    s.outsideButton = outside;
    s.levelSelectButton = parts.levelSelectButton;
  });
  // Only the canvas is switched off. The object itself is activated further down, so SettingsUI
  // stays active while the panel is hidden.
  settingsRoot->GetComponent<engine::ui::Canvas>()->SetEnabled(false);

  // ---- the level select: a layer over the level, hidden until LEVELS opens it ----
  auto* levelSelectRoot = BuildLevelSelectLayer(kInGameSortingOrder + 15, true);
  // The controller is looked up on the layer's root object, so it has to stay there.
  parts.levelSelect = levelSelectRoot->GetComponent<shellui::LevelScene::LevelUIController>();

  // ---- tap rings over everything ----
  auto* tapRoot = CanvasObject(kTapFeedbackCanvasName, kInGameSortingOrder + 20);
  parts.tapFeedback = tapRoot->AddComponentWith<shellui::TapFeedback::TapFeedbackController>(
      [](shellui::TapFeedback::TapFeedbackController& c) {
        // Looked up by name, which relies on RegisterShellPrefabs having run at the top of this
        // function.
        c.ringTemplate = engine::PrefabComponent<shellui::TapFeedback::TapFeedback>(kTapRingPrefab);
        c.animationTime = 0.4f;
        c.size = 220.0f;
      });

  // ---- the paused screen, over everything while the window is in the background ----
  auto* pausedRoot = CanvasObject(kPausedCanvasName, kInGameSortingOrder + 30);
  auto* pausedScreen = UiObject("PausedScreen", pausedRoot->transform(), AnchorPresets::StretchAll, {0, 0}, {0, 0});
  AddImage(pausedScreen, palette::dim);
  AddText(UiObject("Title", pausedScreen->transform(), AnchorPresets::MiddleCenter, {0, 40}, {600, 110}), "PAUSED", 72,
          palette::cream);
  AddText(UiObject("Note", pausedScreen->transform(), AnchorPresets::MiddleCenter, {0, -50}, {600, 60}),
          "Click the window to carry on playing", 30, palette::grey);
  // FocusPause sits on the canvas root and not on the screen it controls, so hiding that screen
  // does not switch the component off.
  parts.focusPause = pausedRoot->AddComponentWith<shellui::InGame::FocusPause>(
      [&](shellui::InGame::FocusPause& f) { f.pausedScreen = pausedScreen; });

  // Activated after the wiring above, so the components have their references by then. The level
  // select is left out because it stays inactive until opened.
  root->SetActive(true);
  settingsRoot->SetActive(true);
  tapRoot->SetActive(true);
  pausedRoot->SetActive(true);

  // The manager is the caller's if given, else the existing instance, else a new one on its own
  // object. The fields below are overwritten in each case.
  if (!manager) manager = shellui::UIManager::Instance();
  if (!manager) manager = GameObject::Create("UIManager")->AddComponent<shellui::UIManager>();
  manager->inGameUI = parts.inGameUI;
  manager->settingsUI = parts.settingsUI;
  manager->currencyUI = parts.money.currencyUI;
  manager->focusablePanels = {parts.inGameUI, parts.settingsUI, parts.upgrades.panel};
  manager->levelSelect = parts.levelSelect;
  // Must follow the assignments above, since the panels to initialise are the ones just handed
  // over.
  manager->InitializePanels();
  // The upgrades panel is not one of the manager's own panels; it finds the manager when initialised.
  parts.upgrades.panel->Initialize();
  // Plain local pointers, because the click handlers outlive this call: they copy the pointers,
  // whereas a reference to `parts` would dangle after the return.
  auto* inGame = parts.inGameUI;
  auto* upgradesPanel = parts.upgrades.panel;
  if (parts.failLevelsButton) parts.failLevelsButton->onClick.Add([inGame] { inGame->TapToLevelSelect(); });
  // Opens the same panel as the in-game upgrades button, whose canvas at 11 lies over the fail
  // screen at 5.
  if (parts.failUpgradesButton) parts.failUpgradesButton->onClick.Add([upgradesPanel] { upgradesPanel->Open(); });
  parts.manager = manager;
  return parts;
}

}  // namespace content::ui
