#include "content/scenes/GameScene.h"

#include <algorithm>

#include "board/AlgoManager.h"
#include "board/AllNodes.h"
#include "board/InputHandler.h"
#include "board/InputRaycaster.h"
#include "board/NodeAnimationManager.h"
#include "board/NodeItemCreator.h"
#include "board/Shelf.h"
#include "board/ShelfManager.h"
#include "common/GenericObjectPool.h"
#include "common/ParticlePool.h"
#include "content/audio/SoundEffects.h"
#include "content/prefabs/BoardPrefabs.h"
#include "content/prefabs/ScoreSprites.h"
#include "content/prefabs/ShelfPrefab.h"
#include "content/prefabs/TutorialPrefab.h"
#include "economy/UpgradeEffects.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Application.h"
#include "engine/io/AssetFaults.h"
#include "engine/io/Files.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "level/BookHolder.h"
#include "level/BookHolderHandler.h"
#include "level/GoalBar.h"
#include "level/LevelAssets.h"
#include "level/LevelData.h"
#include "level/NodeCreator.h"
#include "level/NodeCreatorManager.h"
#include "level/ReferenceManager.h"
#include "level/ScoreAnimationHandler.h"
#include "level/SlotCreator.h"
#include "shell/GameSettings.h"
#include "shell/GameSounds.h"
#include "shell/UIManager.h"
#include "content/ui/InGameUIBuilder.h"
#include "content/ui/UiBuild.h"
#include "content/ui/AssetErrorScreen.h"
#include "content/ui/ShellScenes.h"
#include "content/ui/WinCelebration.h"
#include "content/scenes/BoardCameraFit.h"
#include "content/scenes/CarriedNode.h"
#include "content/scenes/RefillSlideIn.h"
#include "content/scenes/NeighbourHint.h"

namespace content {

namespace {
namespace sort = Main::Scripts::Sort;
namespace incremental = QuarnLoft::UI::Scripts::IncrementalUI;
using engine::GameObject;
using engine::ui::RectTransform;

RectTransform* Rect(GameObject* go) { return static_cast<RectTransform*>(go->transform()); }

GameObject* UiObject(const std::string& name, engine::Transform* parent, engine::ui::AnchorPresets preset,
                     glm::vec2 pos, glm::vec2 size) {
  auto* go = GameObject::CreateWith<RectTransform>(name, parent);
  auto* rt = Rect(go);
  rt->SetAnchorPreset(preset, true);
  rt->SetAnchoredPosition(pos);
  rt->SetSizeDelta(size);
  return go;
}

// A holder is a tray of its own, darker and cooler than the wooden shelves, so that what waits is
// told apart from what is placed at a glance.
void AddHolderTray(engine::Transform* holder) {
  static const engine::MaterialPtr tray = engine::Material::Create("HolderTray", {0.33f, 0.4f, 0.5f, 1.0f});
  static const engine::MaterialPtr rim = engine::Material::Create("HolderRim", {0.22f, 0.27f, 0.35f, 1.0f});
  AddBoxPart(holder, "TrayRim", {1.66f, 0.08f, 0.9f}, {0.0f, -0.1f, 0.0f}, rim, kBoardLayer);
  AddBoxPart(holder, "Tray", {1.52f, 0.1f, 0.76f}, {0.0f, -0.05f, 0.0f}, tray, kBoardLayer, false);
}

// What the camera must keep in view: every shelf with its books, padlock and label, every holder,
// and the tutorial's line of text.
void BoardBounds(const BoardLayout& layout, glm::vec3& lo, glm::vec3& hi) {
  lo = glm::vec3(1e9f);
  hi = glm::vec3(-1e9f);
  auto add = [&](glm::vec3 c, glm::vec3 half) {
    lo = glm::min(lo, c - half);
    hi = glm::max(hi, c + half);
  };
  for (const ShelfLayout& s : layout.shelves) {
    const glm::vec3 p = ToVec3(s.position);
    add(p + glm::vec3(0.0f, 0.1f, 0.0f), {1.25f, 0.4f, 0.65f});
    add(p + glm::vec3(0.0f, 0.3f, 0.85f), {0.9f, 0.3f, 0.1f});  // the lock's label behind it
  }
  for (const auto& h : layout.holders) add(ToVec3(h), {0.85f, 0.3f, 0.45f});
  if (layout.tutorial) add(kTutorialHintPosition, {2.2f, 0.1f, 0.1f});
  if (lo.x > hi.x) lo = hi = glm::vec3(0.0f);
}

void BuildCamera(const BoardLayout& layout) {
  const CameraLayout& c = layout.camera;
  auto* go = GameObject::Create("Main Camera", nullptr, false);
  go->tag = "MainCamera";
  go->transform()->SetPosition(ToVec3(c.position));
  go->transform()->SetEulerAngles(ToVec3(c.rotation));
  auto* cam = go->AddComponent<engine::Camera>();
  cam->fieldOfView = c.fieldOfView;
  cam->backgroundColor = {0.93f, 0.86f, 0.74f, 1.0f};
  go->AddComponentWith<BoardCameraFit>([&](BoardCameraFit& f) {
    BoardBounds(layout, f.boundsMin, f.boundsMax);
    f.topInset = content::ui::kHudHeight;
    f.bottomInset = 24.0f;
    f.sideInset = 16.0f;
  });
  go->SetActive(true);
}

// The goal bar in the in-game panel's place for it, with the score sprites' layer and landing point.
void BuildGoalUi(RectTransform* holder) {
  using engine::ui::AnchorPresets;
  auto* canvasGo = GameObject::CreateWith<RectTransform>("GoalLayer", holder, false);
  Rect(canvasGo)->SetAnchorPreset(AnchorPresets::StretchAll, true);
  Rect(canvasGo)->SetAnchoredPosition({0, 0});
  Rect(canvasGo)->SetSizeDelta({0, 0});

  // The bar on the left, the score in a tab of its own on the right: the marker travels the bar
  // only, so it never covers the numbers.
  constexpr float kScoreTab = 112.0f, kGap = 8.0f, kMarker = 40.0f;
  const float barWidth = holder->size().x - kScoreTab - kGap;
  auto* bar = UiObject("GoalBar", canvasGo->transform(), AnchorPresets::VertStretchLeft, {0, 0}, {barWidth, 0});
  bar->AddComponent<engine::ui::Image>()->color = {0.25f, 0.22f, 0.3f, 0.9f};
  auto* fillGo = UiObject("Fill", bar->transform(), AnchorPresets::StretchAll, {0, 0}, {-8, -8});
  auto* fill = fillGo->AddComponent<engine::ui::Image>();
  fill->color = {0.36f, 0.8f, 0.42f, 1.0f};
  fill->type = engine::ui::Image::Type::Filled;
  fill->fillMethod = engine::ui::Image::FillMethod::Horizontal;
  fill->SetFillAmount(0.0f);
  // Centred on its place, which runs from one end of the fill to the other, inside the bar.
  auto* marker = UiObject("Target", bar->transform(), AnchorPresets::MiddleLeft, {0, 0}, {kMarker, kMarker});
  Rect(marker)->SetPivot({0.5f, 0.5f});
  auto* markerImage = marker->AddComponent<engine::ui::Image>();
  markerImage->sprite = "circle";
  markerImage->color = {1.0f, 0.85f, 0.3f, 1.0f};
  auto* tab = UiObject("ScoreTab", canvasGo->transform(), AnchorPresets::VertStretchRight, {0, 0}, {kScoreTab, 0});
  tab->AddComponent<engine::ui::Image>()->color = {0.25f, 0.22f, 0.3f, 0.9f};
  auto* textGo = UiObject("GoalText", tab->transform(), AnchorPresets::StretchAll, {0, 0}, {0, 0});
  auto* text = textGo->AddComponent<engine::ui::Text>();
  text->fontSize = 28;
  text->alignment = engine::TextAnchor::MiddleCenter;
  text->color = engine::Colors::white;

  bar->AddComponentWith<sort::Goal::GoalBar>([&](sort::Goal::GoalBar& g) {
    g.target = Rect(marker);
    g.startX = kMarker * 0.5f;
    g.endX = barWidth - kMarker * 0.5f;
    g.fillImage = fill;
    g.goalText = text;
  });

  // The flights start anywhere on the screen: their layer covers the whole canvas.
  auto* flight = UiObject("ScoreAnimations", holder->transform()->root(), AnchorPresets::StretchAll, {0, 0}, {0, 0});
  flight->AddComponentWith<sort::ScoreAnimationHandler>([&](sort::ScoreAnimationHandler& h) { h.target = marker->transform(); });
  canvasGo->SetActive(true);
}
}  // namespace

std::vector<std::string> BoardNames() {
  // The boards the game was built with are always scenes (one whose layout is missing is a broken
  // asset); any other board the scene settings name is a scene when its layout is there, else the
  // settings name a scene the game does not have. Read anew each time: a level set may be swapped in.
  std::vector<std::string> names{"Tutorial", "Grid", "Cross", "Ladder", "Wide"};
  if (auto settings = Quarn::Loft::GameSettings::SelectedSceneLoadSettings()) {
    const std::string prefix = GameSceneName("");
    for (const auto* list : {&settings->tutorialScenes, &settings->gameSceneList})
      for (const SceneReference& scene : *list) {
        const std::string name = scene.Name();
        if (name.rfind(prefix, 0) != 0 || name.size() == prefix.size()) continue;
        const std::string board = name.substr(prefix.size());
        if (std::find(names.begin(), names.end(), board) != names.end()) continue;
        if (engine::Files::Exists(engine::Application::assetsPath() + "/boards/" + board + ".json")) names.push_back(board);
      }
  }
  return names;
}

std::string GameSceneName(const std::string& board) { return "GameScene_" + board; }

void BuildGameScene(const BoardLayout& layout) {
  RegisterBoardLayers();
  RegisterBoardPrefabs();
  RegisterShelfPrefab();
  sort::LevelAssets::RegisterScoreSpritePrefabs();
  RegisterBookScoreSprites();

  BuildCamera(layout);

  // Services first: the pools must be awake before anything that takes from them.
  auto* services = GameObject::Create("Services", nullptr, false);
  services->AddComponentWith<Main::Scripts::CairnSortAlgorithm::Utilities::GenericObjectPool>(
      [&layout](auto& pool) {
        pool.scriptPools = sort::LevelAssets::ScriptPools();
        // The level about to be played and its board's first books decide which books the pools warm.
        auto* list = sort::Randomizer::LevelDataListSo::Shared();
        if (list && !list->data.levels.empty()) {
          std::vector<sort::NodeItemType> onBoard;
          for (const auto& shelf : layout.shelves)
            if (shelf.isWithNode)
              for (int colour : shelf.itemData) onBoard.push_back(static_cast<sort::NodeItemType>(colour));
          sort::LevelAssets::WarmItemPoolsFor(pool.scriptPools, sort::ReferenceManager::CurrentLevelDataOf(*list),
                                              onBoard);
        }
      });
  services->AddComponentWith<Utilities::ParticlePool>([](auto& pool) { pool.particles = BoardParticleClasses(); });
  services->AddComponentWith<sort::ReferenceManager>(
      [](sort::ReferenceManager& r) { r.leveData = sort::Randomizer::LevelDataListSo::Shared(); });
  services->AddComponent<sort::NodeCreator>();
  services->AddComponent<sort::Slot::SlotCreator>();
  services->AddComponent<sort::NodeItemCreator>();
  services->AddComponent<ItemPaletteFollower>();
  services->AddComponent<Quarn::Loft::UI::UIManager>();
  RegisterSoundEffects();
  services->AddComponent<Quarn::Loft::Sound::GameSounds>();
  services->SetActive(true);

  auto* board = GameObject::Create(kBoardRoot, nullptr, false);
  board->AddComponent<sort::AllNodes>();
  board->AddComponent<sort::AlgoManager>();
  board->AddComponent<sort::NodeAnimationManager>();
  // The drag plane is the board's own plane (its up axis through its origin); the offset puts the
  // middle of a five-slot row, where its casts start, under the finger.
  board->AddComponentWith<Main::Scripts::Input::InputHandler>(
      [](Main::Scripts::Input::InputHandler& h) { h.offset = {-2.0f * kSlotSpacing, 0.0f, 0.0f}; });
  board->AddComponentWith<Main::Scripts::Input::InputRaycaster>([](Main::Scripts::Input::InputRaycaster& r) {
    r.interactableLayer = engine::LayerMask::Bit(kNodeLayer);
  });
  board->AddComponent<NeighbourHint>();
  board->AddComponent<CarriedNode>();

  // The node supply wakes before the shelf manager, which listens to it for the preset nodes.
  auto* holders = GameObject::Create(kHoldersName, board->transform(), false);
  std::vector<engine::Ref<sort::BookHolder::BookHolder>> holderList;
  for (std::size_t i = 0; i < layout.holders.size(); ++i) {
    auto* h = GameObject::Create("BookHolder" + std::to_string(i + 1), holders->transform());
    h->transform()->SetPosition(ToVec3(layout.holders[i]));
    // The node's row of five slots is centred on the holder, as a shelf centres its node.
    auto* place = GameObject::Create("PlaceTransform", h->transform());
    place->transform()->SetLocalPosition({-2.0f * kSlotSpacing, 0.0f, 0.0f});
    AddHolderTray(h->transform());
    holderList.push_back(h->AddComponentWith<sort::BookHolder::BookHolder>(
        [&](sort::BookHolder::BookHolder& b) { b.placeTransform = place->transform(); }));
  }
  holders->AddComponentWith<sort::BookHolder::BookHolderHandler>(
      [&](sort::BookHolder::BookHolderHandler& b) { b.bookHolders = holderList; });
  holders->AddComponent<sort::NodeCreatorManager>();
  holders->AddComponentWith<RefillSlideIn>([&](RefillSlideIn& r) { r.holders = holderList; });

  auto* shelves = GameObject::Create(kShelfManagerName, board->transform(), false);
  std::vector<engine::Ref<sort::Shelf::Shelf>> shelfList;
  for (const ShelfLayout& s : layout.shelves) {
    ShelfParams p;
    p.name = s.name;
    p.position = ToVec3(s.position);
    p.capacity = s.capacity;
    p.isLocked = s.isLocked;
    p.isTutorialLock = s.isTutorialLock;
    // The Add upgrade lowers every score lock (a tutorial lock opens with the tutorial instead).
    p.score = s.isLocked && !s.isTutorialLock ? incremental::UpgradeEffects::LockScore(s.score) : s.score;
    p.isWithNode = s.isWithNode;
    for (int c : s.itemData) p.itemData.items.push_back(static_cast<sort::NodeItemType>(c));
    for (const TriggerBox& t : s.triggers) p.triggers.push_back({ToVec3(t.center), ToVec3(t.size)});
    shelfList.push_back(BuildShelf(p, shelves->transform()));
  }
  shelves->AddComponent<sort::Shelf::ShelfManager>();

  holders->SetActive(true);
  shelves->SetActive(true);
  board->SetActive(true);
  // After the node supply is awake: the tutorial listens to its start signal.
  if (layout.tutorial) BuildTutorial(holderList, shelfList);

  content::ui::EnsurePersistentManagers();
  auto parts = content::ui::BuildInGameUI(Quarn::Loft::UI::UIManager::Instance());
  BuildGoalUi(parts.goalBarHolder);
  content::ui::BuildWinCelebration(content::ui::kInGameSortingOrder + 15);
}

namespace {
// A level whose board cannot be built: a camera, the objects that live for the run, and the error
// screen over them, so that the player is not left with a blank window.
void BuildBrokenGameScene() {
  auto* go = GameObject::Create("Main Camera", nullptr, false);
  go->tag = "MainCamera";
  go->AddComponent<engine::Camera>();
  go->SetActive(true);
  content::ui::EnsurePersistentManagers();
  content::ui::InstallAssetErrorScreen();
}
}  // namespace

void RegisterGameScenes() {
  content::ui::InstallAssetErrorScreen();
  for (const std::string& board : BoardNames()) {
    engine::SceneManager::RegisterScene(GameSceneName(board), [board] {
      std::string problem;
      if (auto layout = LoadBoardLayout(board, &problem)) {
        BuildGameScene(*layout);
        return;
      }
      engine::Debug::LogError("Game scene \"" + GameSceneName(board) + "\" has no board to build");
      engine::AssetFaults::Report("boards/" + engine::AssetFaults::FileOf(board), problem);
      // The persistent objects and the error screen over an empty scene.
      BuildBrokenGameScene();
    });
  }
}

}  // namespace content
