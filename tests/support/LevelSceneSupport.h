/*
 * Assembles a small level as one object tree and keeps pointers to the parts a test wants to drive
 * or inspect. Component fields are filled in while the root is inactive, and activating the root
 * at the end lets the components wake with their references set. The supply and the goal bar are
 * optional branches of the tree. After construction, a test reads the nodes on offer from the
 * holders and imitates placements by raising the node events.
 */
#pragma once
// A level's supply side built in code: pools with the board's and the score's templates, the
// reference manager on a given level list, the registry, the three builders, three holders and the
// node supply; and a goal bar with the score flight on a screen-space canvas.
#include <vector>

#include "board/AllNodes.h"
#include "common/GenericObjectPool.h"
#include "content/prefabs/BoardPrefabs.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "level/BookHolder.h"
#include "level/BookHolderHandler.h"
#include "level/GoalBar.h"
#include "level/LevelAssets.h"
#include "level/NodeCreator.h"
#include "level/NodeCreatorManager.h"
#include "level/ReferenceManager.h"
#include "level/ScoreAnimationHandler.h"
#include "level/SlotCreator.h"
#include "shell/UIManager.h"
#include "support/LevelTestSupport.h"

namespace testsupport {

namespace lvl = Main::Scripts::Sort;

// The pointers do not own anything: there is no destructor, and the objects belong to the engine's
// scene. They must not be used after the engine is reset.
struct LevelScene {
  // Everything is built under one inactive root and woken together, as a loaded scene is.
  explicit LevelScene(rnd::LevelDataListSo* so, bool withSupply = true, bool withGoal = false) {
    // Registration comes before the pool is filled and before the tree wakes, so that the prefabs
    // are known to whatever looks them up from then on.
    content::RegisterBoardPrefabs();
    lvl::LevelAssets::RegisterScoreSpritePrefabs();
    auto* root = engine::GameObject::Create("Level", nullptr, false);
    auto* t = root->transform();
    pool = engine::GameObject::Create("Pools", t)->AddComponentWith<Main::Scripts::CairnSortAlgorithm::Utilities::GenericObjectPool>(
        [](auto& p) { p.scriptPools = lvl::LevelAssets::ScriptPools(); });
    // The level list is assigned while the root is still inactive, so the manager already has it
    // when it wakes.
    reference = engine::GameObject::Create("ReferenceManager", t)->AddComponentWith<lvl::ReferenceManager>(
        [&](lvl::ReferenceManager& m) { m.leveData = so; });
    registry = engine::GameObject::Create("AllNodes", t)->AddComponent<lvl::AllNodes>();
    ui = engine::GameObject::Create("UIManager", t)->AddComponent<Quarn::Loft::UI::UIManager>();
    if (withSupply) {
      engine::GameObject::Create("NodeCreator", t)->AddComponent<lvl::NodeCreator>();
      engine::GameObject::Create("SlotCreator", t)->AddComponent<lvl::Slot::SlotCreator>();
      engine::GameObject::Create("NodeItemCreator", t)->AddComponent<lvl::NodeItemCreator>();
      auto* holdersGo = engine::GameObject::Create("BookHolders", t);
      for (int i = 0; i < 3; ++i) {
        auto* h = engine::GameObject::Create("BookHolder" + std::to_string(i), holdersGo->transform());
        // Indices 0, 1 and 2 give x = -1.5, 0 and 1.5, so the holders stand in a row in index
        // order.
        h->transform()->SetPosition({-1.5f + 1.5f * static_cast<float>(i), 0.0f, -3.0f});
        auto* place = engine::GameObject::Create("Place", h->transform());
        holders.push_back(h->AddComponentWith<lvl::BookHolder::BookHolder>(
            [&](lvl::BookHolder::BookHolder& b) { b.placeTransform = place->transform(); }));
      }
      // Added after the loop because it needs the finished list; it receives the holders in the
      // same order as the holders member, so indices agree between the two.
      handler = holdersGo->AddComponentWith<lvl::BookHolder::BookHolderHandler>([&](auto& hh) {
        for (auto* b : holders) hh.bookHolders.push_back(b);
      });
      supply = engine::GameObject::Create("NodeCreatorManager", t)->AddComponent<lvl::NodeCreatorManager>();
    }
    if (withGoal) {
      auto* camGo = engine::GameObject::Create("Main Camera", t);
      // The tag lets a lookup of the main camera by tag find this one.
      camGo->tag = "MainCamera";
      camGo->transform()->SetPosition({0.0f, 0.0f, -10.0f});
      camGo->AddComponent<engine::Camera>();
      auto* canvasGo = engine::GameObject::CreateWith<engine::ui::RectTransform>("Canvas", t);
      canvasGo->AddComponent<engine::ui::Canvas>();
      auto* barGo = engine::GameObject::CreateWith<engine::ui::RectTransform>("GoalBar", canvasGo->transform());
      auto* fillGo = engine::GameObject::CreateWith<engine::ui::RectTransform>("Fill", barGo->transform());
      fill = fillGo->AddComponentWith<engine::ui::Image>([](engine::ui::Image& i) { i.type = engine::ui::Image::Type::Filled; });
      auto* textGo = engine::GameObject::CreateWith<engine::ui::RectTransform>("Text", barGo->transform());
      text = textGo->AddComponent<engine::ui::Text>();
      auto* markerGo = engine::GameObject::CreateWith<engine::ui::RectTransform>("Marker", barGo->transform());
      // The cast is valid because CreateWith gave this object a RectTransform as its transform;
      // with a plain Create it would not be.
      marker = static_cast<engine::ui::RectTransform*>(markerGo->transform());
      // A height other than zero makes a lost or overwritten y visible in a test.
      marker->SetAnchoredPosition({0.0f, 7.0f});
      // The range is centred on zero: its middle is x = 0, and a quarter of the way along is x =
      // -50.
      bar = barGo->AddComponentWith<lvl::Goal::GoalBar>([&](lvl::Goal::GoalBar& b) {
        b.target = marker;
        b.startX = -100.0f;
        b.endX = 100.0f;
        b.fillImage = fill;
        b.goalText = text;
      });
      auto* flyTo = engine::GameObject::CreateWith<engine::ui::RectTransform>("FlyTo", canvasGo->transform());
      flyTo->transform()->SetPosition({360.0f, 1200.0f, 0.0f});
      auto* layer = engine::GameObject::CreateWith<engine::ui::RectTransform>("ScoreLayer", canvasGo->transform());
      scores = layer->AddComponentWith<lvl::ScoreAnimationHandler>([&](lvl::ScoreAnimationHandler& s) {
        s.target = flyTo->transform();
      });
    }
    // This has to stay last. A component added under an active root would wake at once, before the
    // objects created after it exist.
    root->SetActive(true);
  }

  // at() throws for an index outside the list, which means for every index when the scene was
  // built without the supply.
  lvl::Node* HolderNode(int i) const { return holders.at(static_cast<std::size_t>(i))->GetNode(); }

  // What a placement does to the supply: the node lets its holder go, then the placement event.
  void Place(int holder) {
    // The pointer is fetched once, before the events, since the holder may no longer have this
    // node after the first of them.
    lvl::Node* node = HolderNode(holder);
    // On failure this leaves only Place; the calling test continues unless it checks for the
    // failure itself.
    ASSERT_NE(node, nullptr);
    node->Placed.Raise();
    // This event is static and carries no node, so listeners have to find out for themselves what
    // changed. Raised before the node's own event, it would reach them while the holder still had
    // the node.
    lvl::Node::NodePlacedAction.Raise();
  }

  Main::Scripts::CairnSortAlgorithm::Utilities::GenericObjectPool* pool = nullptr;
  lvl::ReferenceManager* reference = nullptr;
  lvl::AllNodes* registry = nullptr;
  Quarn::Loft::UI::UIManager* ui = nullptr;
  // Empty without the supply, and handler and supply are then null.
  std::vector<lvl::BookHolder::BookHolder*> holders;
  lvl::BookHolder::BookHolderHandler* handler = nullptr;
  lvl::NodeCreatorManager* supply = nullptr;
  // This pointer and the ones below it stay null unless the scene is built with withGoal.
  lvl::Goal::GoalBar* bar = nullptr;
  engine::ui::Image* fill = nullptr;
  engine::ui::Text* text = nullptr;
  engine::ui::RectTransform* marker = nullptr;
  lvl::ScoreAnimationHandler* scores = nullptr;
};

}  // namespace testsupport
