/*
 * Builds the splash, loading and level-select scenes in code and drives the start and the end of a
 * run. RegisterShellScenes has to come first: it ties each builder to a scene name, and StartGame
 * then loads the splash by a name resolved in the same way. The splash and level-select builders
 * ask for the run-long managers themselves, so either can be opened on its own. RunStartup and
 * QuitGame turn the engine's frames in loops of their own, each with a time limit, the first in
 * game time and the second in real time.
 */
#include "content/ui/ShellScenes.h"

#include "content/prefabs/BoardPrefabs.h"
#include "content/scenes/HexScene.h"
#include "content/ui/AssetErrorScreen.h"
#include "content/ui/DebugPanel.h"
#include "content/ui/InGameUIBuilder.h"
#include "content/ui/MonetizationObjects.h"
#include "content/ui/UiBuild.h"
#include "engine/core/Application.h"
#include "engine/io/AssetFaults.h"
#include "engine/core/Prefab.h"
#include "engine/core/SceneQuery.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/ui/RawImage.h"
#include "shell/GameConfigsSO.h"
#include "shell/GameManager.h"
#include "shell/GameSettings.h"
#include "shell/SaveNotice.h"
#include "shell/HapticManager.h"
#include "shell/LevelSelect.h"
#include "shell/LoadingAnimations.h"
#include "shell/SplashLoadingScreen.h"
#include "shell/AnalyticsManager.h"
#include "shell/ConsentDialog.h"
#include "shell/RemoteManager.h"
#include "level/LevelData.h"
#include "level/ReferenceManager.h"
#include "engine/ui/EventTrigger.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/net/WebRequest.h"
#include "engine/bridge/NativeBridge.h"
#include "telemetry/Orvo.h"
#include "telemetry/RequestQueueSystem.h"
#include <algorithm>
#include <chrono>
#include <cmath>
#include "shell/TapFeedback.h"

namespace content::ui {

using engine::GameObject;
using engine::ui::AnchorPresets;
namespace shell = Quarn::Loft;

namespace {

constexpr engine::Color kBackground{0.93f, 0.86f, 0.74f, 1.0f};

void BuildMenuCamera() {
  // Created inactive and activated last, so the tag, position and background colour are set before
  // the camera wakes.
  auto* go = GameObject::Create("Main Camera", nullptr, false);
  go->tag = "MainCamera";
  go->transform()->SetPosition({0, 0, -10});
  go->AddComponent<engine::Camera>()->backgroundColor = kBackground;
  go->SetActive(true);
}

// The config asset's name wins only when the asset loads and its name is not empty; otherwise the
// application's own name is shown.
std::string ProductName() {
  auto configs = shell::GameConfigsSO::GetGameConfigsSO();
  if (configs && !configs->productName.empty()) return configs->productName;
  return engine::Application::productName;
}

// The sorting order has to be above that of the screen it serves: the level select passes 10 for a
// canvas at 0. The prefabs are registered first because the setup below looks up the ring template
// by its prefab name.
void AddTapRings(int sortingOrder) {
  RegisterShellPrefabs();
  auto* tapRoot = CanvasObject(kTapFeedbackCanvasName, sortingOrder);
  tapRoot->AddComponentWith<shell::UI::TapFeedback::TapFeedbackController>(
      [](shell::UI::TapFeedback::TapFeedbackController& c) {
        c.ringTemplate = engine::PrefabComponent<shell::UI::TapFeedback::TapFeedback>(kTapRingPrefab);
        c.animationTime = 0.4f;
        c.size = 220.0f;
      });
  tapRoot->SetActive(true);
}

// An empty reference name gives the fallback. RegisterShellScenes and FirstSceneName both resolve
// the splash here with the same fallback, so the name that is loaded is the name that was
// registered.
std::string SceneName(const SceneReference& ref, const char* fallback) {
  std::string name = ref.Name();
  return name.empty() ? fallback : name;
}

// Darker than the ink: small digits on the grey want a contrast of 4.5 to 1.
constexpr engine::Color kLockedNumber{0.08f, 0.06f, 0.1f, 1.0f};

// A level tile of `cell` pixels (112 at full size), its padlock and number scaled with it.
void RegisterLevelButton(float cell) {
  // The size is captured by value because the builder is kept and run later, after this function
  // has returned.
  engine::Prefabs::Register(kLevelButtonPrefab, [cell](engine::Transform* parent) {
    // Authored sizes are for a 112 pixel tile and are rounded to whole pixels after scaling. At a
    // cell of 53, k is about 0.47, so the inset of 10 becomes 5 and the number's size of 44
    // becomes 21.
    const float k = cell / 112.0f;
    const auto px = [k](float v) { return std::round(v * k); };
    auto* go = UiObject(kLevelButtonPrefab, parent, AnchorPresets::TopCenter, {0, 0}, {cell, cell}, false);
    AddImage(go, palette::panel);
    go->AddComponent<engine::ui::Button>();
    auto* holder = UiObject("StatusHolder", go->transform(), AnchorPresets::StretchAll, {0, 0}, {0, 0});
    // Under stretched anchors the size is a difference from the parent's, so -px(10) leaves a rim
    // of 5 pixels on each side at full size, where the tile's own panel colour shows.
    AddImage(UiObject("SuccessPanel", holder->transform(), AnchorPresets::StretchAll, {0, 0}, {-px(10), -px(10)}),
             palette::green)->raycastTarget = false;
    AddImage(UiObject("CurrentLevelPanel", holder->transform(), AnchorPresets::StretchAll, {0, 0}, {-px(10), -px(10)}),
             palette::orange)->raycastTarget = false;
    // Locked: grey with a padlock under its own dark number (cream on the grey was hard to read),
    // the two apart at every tile size; a tap on it asks why.
    auto* locked = UiObject("LockedPanel", holder->transform(), AnchorPresets::StretchAll, {0, 0}, {-px(10), -px(10)});
    // This image keeps its raycast target, unlike the other two status panels, so a tap on a
    // locked tile reaches the event trigger here.
    AddImage(locked, palette::grey);
    locked->AddComponent<engine::ui::EventTrigger>();
    // The padlock is three images in drawing order: an ink circle, a hole in the panel's grey that
    // turns it into a ring, and a body over the ring's lower part. At full size the ring spans 18
    // to 42 pixels above the panel's bottom and the body 6 to 26.
    auto* shackle = UiObject("Shackle", locked->transform(), AnchorPresets::BottomCenter, {0, px(18)}, {px(22), px(24)});
    AddImage(shackle, palette::ink, "circle")->raycastTarget = false;
    AddImage(UiObject("Hole", shackle->transform(), AnchorPresets::MiddleCenter, {0, 0}, {px(12), px(14)}), palette::grey,
             "circle")
        ->raycastTarget = false;
    AddImage(UiObject("Body", locked->transform(), AnchorPresets::BottomCenter, {0, px(6)}, {px(30), px(20)}), palette::ink)
        ->raycastTarget = false;
    // The number's rectangle is 44 shorter than the panel and moved up by half of that, so it
    // keeps the top edge and begins 44 pixels up, just clear of the ring's top at 42. Changing one
    // of these figures means changing the others.
    AddText(UiObject(shell::UI::LevelScene::LevelUI::LockedLevelTextName, locked->transform(), AnchorPresets::StretchAll,
                     {0, px(22)}, {-px(4), -px(44)}),
            "1", static_cast<int>(px(40)), kLockedNumber);
    // Made after StatusHolder, so the number is drawn over the status panels. The same trick of a
    // shorter rectangle moved up by half keeps it 16 pixels off the tile's bottom at full size.
    AddText(UiObject("LevelText", go->transform(), AnchorPresets::StretchAll, {0, px(8)}, {0, -px(16)}), "1",
            static_cast<int>(px(44)), palette::cream);
    go->AddComponent<shell::UI::LevelScene::LevelUI>();
    return go;
  });
}

}  // namespace

// The first two calls do their own checks, so they come before the early return, which covers only
// the GameManager. The HapticManager shares that object and therefore needs no check of its own.
void EnsurePersistentManagers() {
  EnsureMonetizationObjects();
  EnsureDebugPanel();
  if (shell::SceneManagement::GameManager::Instance()) return;
  auto* go = GameObject::Create("GameManager", nullptr, false);
  go->AddComponent<shell::SceneManagement::GameManager>();
  go->AddComponent<shell::Haptic::HapticManager>();
  go->SetActive(true);
}

namespace {
// The desktop side's consent pop-up: a panel over everything, kept for the whole run.
void BuildConsentDialog() {
  // Order 100 is above the loading canvas (50) and the save notice (95), and below the toasts
  // (110).
  auto* root = CanvasObject("ConsentDialog", 100);
  engine::DontDestroyOnLoad(root);
  // Only the panel starts inactive. The dialog component sits on the root, which is activated
  // below, so it can be awake while nothing is shown.
  auto* panel = UiObject("ConsentPanel", root->transform(), AnchorPresets::StretchAll, {0, 0}, {0, 0}, false);
  AddImage(panel, palette::dim);
  auto* box = UiObject("Box", panel->transform(), AnchorPresets::MiddleCenter, {0, 0}, {640, 780});
  AddImage(box, palette::panel);
  auto* header = AddText(UiObject("Header", box->transform(), AnchorPresets::TopCenter, {0, -70}, {580, 90}), "", 46,
                         palette::gold);
  auto* content = AddText(UiObject("Content", box->transform(), AnchorPresets::MiddleCenter, {0, 70}, {580, 380}), "", 30,
                          palette::cream);
  auto* tos = MakeButton("TosButton", box->transform(), AnchorPresets::BottomCenter, {-150, 200}, {270, 80}, palette::grey,
                         "", 28);
  auto* pp = MakeButton("PpButton", box->transform(), AnchorPresets::BottomCenter, {150, 200}, {270, 80}, palette::grey,
                        "", 28);
  auto* ok = MakeButton("OkButton", box->transform(), AnchorPresets::BottomCenter, {0, 70}, {420, 100}, palette::green,
                        "OK", 40);
  root->AddComponentWith<shell::UI::ConsentDialog>([&](shell::UI::ConsentDialog& d) {
    d.panel = panel;
    d.headerText = header;
    d.contentText = content;
    d.tosButton = tos;
    d.ppButton = pp;
    d.okButton = ok;
  });
  root->SetActive(true);
}
}  // namespace

void EnsureTelemetry() {
  // The switch is set before the early return, so a run without telemetry still tells the client
  // that it is off. The consent dialog is built only along with a new client object, so a later
  // call that finds the client adds no second dialog.
  OrvoSDK::Orvo::SetSwitchedOff(!telemetryEnabled);
  if (!telemetryEnabled || OrvoSDK::Orvo::Instance()) return;
  auto* go = GameObject::Create(OrvoSDK::Orvo::ObjectName, nullptr, false);
  // The splash starts it, after choosing the environment from the build settings; a backend that
  // sends compliance content gets the consent dialog.
  go->AddComponentWith<OrvoSDK::Orvo>([](OrvoSDK::Orvo& o) {
    o.initManually = true;
    o.isEnableCompliancePrompt = true;
  });
  go->SetActive(true);
  BuildConsentDialog();
}

// A band at the top that tells the player, for a few seconds, when their save could not be kept as
// it was; it outlives the splash so that it stays readable while the level comes in.
void BuildSaveNotice() {
  // Order 95 keeps the band over the loading canvas (50) but under the consent dialog (100).
  auto* root = CanvasObject("SaveNoticeCanvas", 95);
  engine::DontDestroyOnLoad(root);
  auto* band = UiObject("NoticeBand", root->transform(), AnchorPresets::TopCenter, {0, -24}, {720, 76});
  AddImage(band, engine::Color{palette::dim.r, palette::dim.g, palette::dim.b, 0.97f});  // over the level's top bar
  auto* text = AddText(UiObject("NoticeText", band->transform(), AnchorPresets::MiddleCenter, {0, 0}, {690, 60}), "", 24,
                       palette::gold);
  root->AddComponentWith<SaveNotice>([&](SaveNotice& n) { n.noticeText = text; });
  root->SetActive(true);
}

// The run-long objects come first, then the splash canvas, then the services, and the
// AnalyticsManager last, so the others already exist when it wakes. RunStartup looks for that
// AnalyticsManager right after this scene has loaded.
void BuildSplashScene() {
  EnsurePersistentManagers();
  BuildSaveNotice();
  EnsureTelemetry();
  BuildMenuCamera();
  auto* root = CanvasObject("SplashCanvas", 0);
  AddImage(UiObject("Background", root->transform(), AnchorPresets::StretchAll, {0, 0}, {0, 0}), palette::ink);
  auto* icon = UiObject("GameIcon", root->transform(), AnchorPresets::MiddleCenter, {0, 160}, {260, 260});
  auto* iconImage = icon->AddComponent<engine::ui::RawImage>();
  iconImage->texture = "AppIcon";
  iconImage->color = {0.36f, 0.3f, 0.42f, 1.0f};
  // The logo drawn on the icon's tile: books of the game's colours standing on a shelf.
  struct LogoBook {
    Main::Scripts::Sort::NodeItemType colour;
    float height;
  };
  using Colour = Main::Scripts::Sort::NodeItemType;
  const LogoBook books[] = {{Colour::Red, 150}, {Colour::Blue, 126}, {Colour::Yellow, 160}, {Colour::Green, 138},
                            {Colour::Purple, 118}};
  // Five books at a step of 46 run from -92 to 92, which centres them on the icon; being 34 wide,
  // they stand 12 apart.
  float x = -92.0f;
  for (const LogoBook& b : books) {
    auto* book = UiObject("LogoBook", icon->transform(), AnchorPresets::BottomCenter, {x, 58}, {34, b.height});
    AddImage(book, content::ItemColour(b.colour), "book")->raycastTarget = false;
    x += 46.0f;
  }
  // The shelf spans 36 to 60 above the icon's bottom while the books stand at 58, so it overlaps
  // their feet by 2 and, being made later, is drawn in front of them. No gap shows between the
  // two.
  AddImage(UiObject("LogoShelf", icon->transform(), AnchorPresets::BottomCenter, {0, 36}, {232, 24}),
           engine::Color{0.72f, 0.5f, 0.3f, 1.0f})
      ->raycastTarget = false;
  AddImage(UiObject("LogoShelfLip", icon->transform(), AnchorPresets::BottomCenter, {0, 28}, {240, 10}),
           engine::Color{0.5f, 0.33f, 0.2f, 1.0f})
      ->raycastTarget = false;
  auto* nameText = AddText(UiObject("ProductName", root->transform(), AnchorPresets::MiddleCenter, {0, -60}, {680, 110}),
                           ProductName(), 72, palette::cream);
  auto* loadingText = AddText(UiObject("LoadingText", root->transform(), AnchorPresets::BottomCenter, {0, 160}, {500, 70}),
                              "LOADING", 40, palette::gold);
  root->AddComponentWith<SplashLoadingScreen>([&](SplashLoadingScreen& s) {
    s.gameIconAnimation = iconImage;
    s.productNameText = nameText;
    s.loadingText = loadingText;
  });
  root->SetActive(true);
  auto* services = GameObject::Create("Services", nullptr, false);
  // The remote level list may replace the authored one at start-up.
  services->AddComponentWith<Main::Scripts::Sort::ReferenceManager>(
      [](Main::Scripts::Sort::ReferenceManager& r) { r.isRemote = true; });
  services->AddComponent<shell::RemoteManager>();
  services->SetActive(true);
  auto* analytics = GameObject::Create("AnalyticsManager", nullptr, false);
  analytics->AddComponent<shell::Analytics::AnalyticsManager>();
  analytics->SetActive(true);
}

// Makes no managers, unlike the splash and level-select builders, so a run must not count on this
// scene to bring in the GameManager.
void BuildLoadingScene() {
  BuildMenuCamera();
  // Order 50 covers the level select (0) and its tap rings (10).
  auto* root = CanvasObject("LoadingCanvas", 50);
  AddImage(UiObject("Background", root->transform(), AnchorPresets::StretchAll, {0, 0}, {0, 0}), palette::ink);
  auto* dots = UiObject("Dots", root->transform(), AnchorPresets::MiddleCenter, {0, 40}, {400, 80});
  // Dot centres run from -160 to 160 in steps of 80, symmetric about the middle.
  for (int i = 0; i < 5; ++i)
    AddImage(UiObject("Dot" + std::to_string(i), dots->transform(), AnchorPresets::MiddleCenter,
                      {-160.0f + 80.0f * static_cast<float>(i), 0.0f}, {44, 44}),
             palette::orange, "circle");
  dots->AddComponent<shell::UI::LoadingSphereAnimation>();
  auto* squares = UiObject("Squares", root->transform(), AnchorPresets::MiddleCenter, {0, -200}, {120, 120});
  auto* pivot = UiObject("Pivot", squares->transform(), AnchorPresets::MiddleCenter, {0, 0}, {120, 120});
  // Clockwise from the top left. Centres 60 apart with squares of 50 leave gaps of 10, and the
  // whole block of 110 fits inside the 120 pivot.
  const glm::vec2 corners[4] = {{-30, 30}, {30, 30}, {30, -30}, {-30, -30}};
  for (int i = 0; i < 4; ++i)
    AddImage(UiObject(i == 0 ? "Corner" : "Square" + std::to_string(i), pivot->transform(), AnchorPresets::MiddleCenter,
                      corners[i], {50, 50}),
             palette::gold);
  squares->AddComponent<LoadingSquareAnimation>();
  AddText(UiObject("LoadingText", root->transform(), AnchorPresets::BottomCenter, {0, 160}, {500, 70}), "LOADING", 40,
          palette::cream);
  root->SetActive(true);
}

engine::GameObject* BuildLevelSelectLayer(int sortingOrder, bool overLevel) {
  auto* levels = Main::Scripts::Sort::Randomizer::LevelDataListSo::Shared();
  // A level list that fails to load counts as no levels, so the screen still opens with its title
  // and buttons.
  const int count = levels ? static_cast<int>(levels->data.levels.size()) : 0;
  // Every level fits the 660 x 700 box under the title: five full-size tiles a row while they fit,
  // else more and smaller ones (120 levels: eleven a row).
  constexpr float kBoxWidth = 660.0f, kBoxHeight = 700.0f;
  int columns = 5;
  float cell = 112.0f, gap = 16.0f;
  // Reads columns, cell and gap by reference, so each pass of the loop below measures its new
  // values. Rows round up, and one gap is taken off because none follows the last row: 25 levels
  // in fives make 5 * 128 - 16 = 624, while 26 need a sixth row and 752, over the limit of 700.
  const auto height = [&] {
    const int rows = (std::max(count, 1) + columns - 1) / columns;
    return static_cast<float>(rows) * (cell + gap) - gap;
  };
  // Each pass adds a column and derives the gap and then the cell from the box width, both rounded
  // down so that a row never exceeds 660. For 26 levels six columns give a gap of 13, a cell of 99
  // and a height of 547, which ends the search. It also ends at 20 columns, where the cell is 29
  // and 21 rows, or 420 levels, fit.
  while (height() > kBoxHeight && columns < 20) {
    ++columns;
    gap = std::max(4.0f, std::floor(80.0f / static_cast<float>(columns)));
    cell = std::floor((kBoxWidth - static_cast<float>(columns - 1) * gap) / static_cast<float>(columns));
  }
  // Has to follow the loop, which settles the cell size, and precede the controller's setup, which
  // fetches the tile by the same prefab name.
  RegisterLevelButton(cell);
  auto* root = CanvasObject(kLevelSelectCanvasName, sortingOrder);
  // Opaque and taking the pointer: nothing of the level shows through or is touched under it.
  AddImage(UiObject("Background", root->transform(), AnchorPresets::StretchAll, {0, 0}, {0, 0}), palette::ink);
  AddText(UiObject("Title", root->transform(), AnchorPresets::TopCenter, {0, -150}, {680, 100}), "SELECT LEVEL", 60,
          palette::gold);
  auto* back = MakeButton(kLevelSelectBackButtonName, root->transform(), AnchorPresets::TopLeft, {24, -44}, {180, 88},
                          palette::panel, "BACK", 40);
  auto* content = UiObject("Content", root->transform(), AnchorPresets::TopCenter, {0, -240}, {kBoxWidth, kBoxHeight});
  // Takes the same columns, cell and gap that the search above measured; other values here would
  // undo the fit.
  content->AddComponentWith<GridLayout>([&](GridLayout& g) {
    g.columns = columns;
    g.cellSize = {cell, cell};
    g.spacing = {gap, gap};
  });
  auto* reason = AddText(UiObject("LockedReason", root->transform(), AnchorPresets::BottomCenter, {0, 250}, {680, 60}),
                         "TAP A LOCKED LEVEL TO SEE WHAT OPENS IT", 26, palette::cream);
  // The BACK handler below keeps this plain pointer. Button and controller sit under the same
  // root, so they are destroyed together.
  auto* controller =
      root->AddComponentWith<shell::UI::LevelScene::LevelUIController>([&](shell::UI::LevelScene::LevelUIController& c) {
        c.template_ = engine::PrefabComponent<shell::UI::LevelScene::LevelUI>(kLevelButtonPrefab);
        c.content = content->transform();
        // Every level record, however many rounds of the boards that makes.
        c.levelCount = count;
        c.reasonText = reason;
        c.overLevel = overLevel;
      });
  // Back to the level being played: over it, the layer only closes.
  back->onClick.Add([controller] { controller->Back(); });
  // The hex board is played from here too.
  auto* hexButton = MakeButton("HexBoardButton", root->transform(), AnchorPresets::BottomCenter, {0, 120}, {360, 100},
                               palette::orange, "HEX BOARD", 40);
  // The mask list is read at the tap, not when the screen is built, and front() needs it to hold
  // at least one name.
  hexButton->onClick.Add([] { engine::SceneManager::LoadScene(content::HexSceneName(content::HexMaskNames().front())); });
  return root;
}

void BuildLevelSelectScene() {
  EnsurePersistentManagers();
  BuildMenuCamera();
  // The layer comes back inactive, so it has to be activated here; a caller that lays it over a
  // level chooses its own moment.
  BuildLevelSelectLayer(0, false)->SetActive(true);
  AddTapRings(10);
}

void RegisterShellScenes() {
  InstallAssetErrorScreen();
  auto settings = shell::GameSettings::SelectedSceneLoadSettings();
  // Stands in when no settings load, so that SceneName falls back to the default names without a
  // separate branch.
  const SceneLoadSettingsSO none;
  const SceneLoadSettingsSO& s = settings ? *settings : none;
  engine::SceneManager::RegisterScene(SceneName(s.splashScene, kSplashScene), [] { BuildSplashScene(); });
  engine::SceneManager::RegisterScene(SceneName(s.loadingScene, kLoadingScene), [] { BuildLoadingScene(); });
  engine::SceneManager::RegisterScene(SceneName(s.levelSelectScene, kLevelSelectScene), [] { BuildLevelSelectScene(); });
}

std::string FirstSceneName() {
  auto settings = shell::GameSettings::SelectedSceneLoadSettings();
  return settings ? SceneName(settings->splashScene, kSplashScene) : kSplashScene;
}

void StartGame() {
  // The scene is loaded before focus is announced, so the components it creates are there to hear
  // it.
  engine::SceneManager::LoadSceneNow(FirstSceneName());
  engine::Application::AnnounceFocus();
}

// Runs frames until the splash has handed over and no scene is loading, or until an asset fault or
// the time limit ends the wait.
bool RunStartup(float maxSeconds) {
  RegisterShellScenes();
  StartGame();
  // Looked up once, after StartGame has built the splash. Without an AnalyticsManager the loop is
  // skipped and the result is false.
  auto* analytics = engine::FindObjectOfType<shell::Analytics::AnalyticsManager>();
  const double until = engine::Time::timeAsDouble() + maxSeconds;
  // A missing GameManager counts as not loading.
  auto loading = [] {
    auto* game = shell::SceneManagement::GameManager::Instance();
    return game && game->IsLoadingScene();
  };
  // Handed over, and the level it handed over to shown: a run that loads its own level next must
  // not have this one land on top of it.
  while (analytics && (!analytics->IsHandedOver() || loading()) && !engine::AssetFaults::Any() &&
         engine::Time::timeAsDouble() < until) {
    engine::HttpClient::Poll(1);  // lets a start-up exchange move while the frames are virtual
    engine::Engine::Tick();
  }
  // Tests the goal again rather than how the loop ended: a time-out or an asset fault in the
  // middle of a load gives false.
  return analytics && analytics->IsHandedOver() && !loading();
}

void QuitGame(double maxSeconds) {
  // Focus goes first because losing it is what produces the session report; the wait below then
  // gives that report time to leave.
  engine::Application::SetFocus(false);
  // A steady clock measures real time, so neither the game's own time nor a change of the system
  // clock can stretch or cut the wait.
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(maxSeconds);
  // The wait ends early once all three are empty: queued telemetry requests in flight, active HTTP
  // transfers and pending native messages.
  while (std::chrono::steady_clock::now() < until &&
         (OrvoSDK::RequestQueueSystem::InFlightCount() > 0 || engine::HttpClient::ActiveCount() > 0 ||
          engine::NativeBridge::PendingMessages() > 0)) {
    engine::HttpClient::Poll(10);
    engine::Engine::Tick();
  }
  // Written after the wait, so that the file reflects what the last frames did to the queue, even
  // when the time limit cut them short.
  OrvoSDK::RequestQueueSystem::WriteFileIfChanged();
}

}  // namespace content::ui
