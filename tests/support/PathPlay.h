#pragma once
// A level played by a scripted finger, with the heap allocations of every frame counted and the
// frame told by what it held: a drag, a placement (the frame the node is let go on a shelf: the
// search, the first move, the pin, the holders' next contents), the supply's refill (the frame after
// the third holder was emptied, when three new nodes are built), a frame of a path playing, or
// another (waiting for the board to settle). Only Engine::Tick is counted, not the finger's script.
//
// The game must be in a level (the board built and at rest); every choice is deterministic: the
// waiting node and free shelf whose neighbours hold the most books of the node's colours (the first
// such pair in holder and shelf order), as the headless player chooses.
#include <algorithm>
#include <cstddef>
#include <set>
#include <vector>

#include "board/AlgoManager.h"
#include "common/GenericObjectPool.h"
#include "board/InputHandler.h"
#include "board/Node.h"
#include "board/NodeAnimationManager.h"
#include "board/NodeItem.h"
#include "board/NodeStatus.h"
#include "board/Shelf.h"
#include "board/ShelfManager.h"
#include "content/prefabs/ShelfPrefab.h"
#include "engine/core/Engine.h"
#include "engine/core/Event.h"
#include "engine/core/SceneQuery.h"
#include "engine/core/ScriptedPointer.h"
#include "engine/render/Camera.h"
#include "level/BookHolder.h"
#include "level/BookHolderHandler.h"
#include "level/NodeCreatorManager.h"
#include "support/AllocationCounter.h"

namespace testsupport {

struct PathPlayFrames {
  enum class Kind { Drag, Placement, Refill, Path, Other };
  struct Frame {
    Kind kind;
    std::size_t allocations;
    // In a refill frame: objects the scene's component pools (nodes, slots, books, score sprites)
    // made anew in it; none when everything it built came out of the pools again.
    int made = 0;
  };
  std::vector<Frame> frames;
  int placements = 0;

  std::size_t Max(Kind k) const {
    std::size_t m = 0;
    for (const Frame& f : frames)
      if (f.kind == k && f.allocations > m) m = f.allocations;
    return m;
  }
  std::size_t Total(Kind k) const {
    std::size_t t = 0;
    for (const Frame& f : frames)
      if (f.kind == k) t += f.allocations;
    return t;
  }
  std::size_t Count(Kind k) const {
    std::size_t n = 0;
    for (const Frame& f : frames)
      if (f.kind == k) ++n;
    return n;
  }
};

namespace pathplay {

namespace sort = Main::Scripts::Sort;

// Objects made so far by the scene's component pools, and not destroyed.
inline int PooledObjects() {
  auto* pools = Main::Scripts::CairnSortAlgorithm::Utilities::GenericObjectPool::Instance();
  if (!pools) return 0;
  int n = 0;
  for (const auto& entry : pools->scriptPools)
    if (auto* pool = pools->ScriptPoolOf(entry.tag)) n += pool->CountAll();
  return n;
}

inline std::vector<sort::Node*> WaitingNodes() {
  std::vector<sort::Node*> out;
  auto* holders = sort::BookHolder::BookHolderHandler::Instance();
  if (!holders) return out;
  for (int i = 0; i < 3; ++i) {
    auto* h = holders->GetBookHolder(i);
    sort::Node* n = h ? h->GetNode() : nullptr;
    if (n && n->Status() && n->Status()->nodeStatus == Main::Scripts::Input::NodeStatus::Status::Stationary)
      out.push_back(n);
  }
  return out;
}

inline bool Ready(bool first) {
  if (!first && !sort::NodeAnimationManager::IsTotalAnimationEnded) return false;
  if (!sort::NodeAnimationManager::IsAllNodeAnimationEnded) return false;
  if (auto* input = Main::Scripts::Input::InputHandler::Instance(); input && input->IsHandling()) return false;
  return !WaitingNodes().empty();
}

inline std::pair<sort::Node*, sort::Shelf::Shelf*> Choose(const std::set<std::pair<const void*, const void*>>& refused) {
  std::pair<sort::Node*, sort::Shelf::Shelf*> best{nullptr, nullptr};
  int bestScore = -1;
  auto* manager = engine::FindObjectOfType<sort::Shelf::ShelfManager>();
  if (!manager) return best;
  for (sort::Node* node : WaitingNodes()) {
    std::set<sort::NodeItemType> colours;
    for (const auto* item : node->GetAllItem()) colours.insert(item->nodeItemType);
    for (const auto& ref : manager->Shelves()) {
      sort::Shelf::Shelf* shelf = ref.Get();
      if (!shelf || !shelf->CanNodePlace(node) || refused.count({node, shelf})) continue;
      int score = 0;
      for (sort::Node* n : shelf->GetNeighbourNodes())
        for (const auto* item : n->GetAllItem()) score += colours.count(item->nodeItemType) ? 1 : 0;
      if (score > bestScore) bestScore = score, best = {node, shelf};
    }
  }
  return best;
}

}  // namespace pathplay

// Plays up to `placements` placements (fewer if the level ends or nothing fits) and answers every
// frame's count. At most `maxFrames` frames run.
inline PathPlayFrames PlayPlacements(int placements, int maxFrames = 20000) {
  namespace sort = Main::Scripts::Sort;
  using Kind = PathPlayFrames::Kind;
  PathPlayFrames out;
  bool placedThisFrame = false, refillAsked = false;
  engine::Subscriptions subs;
  subs.Add(sort::AlgoManager::NodePlacedAction, [&](bool isNewInput) {
    if (isNewInput) placedThisFrame = true;
  });
  if (auto* supply = sort::NodeCreatorManager::Instance())
    subs.Add(supply->BeforeCreation, [&](bool) { refillAsked = true; });

  AllocationCounter counter;
  bool refillNext = false;
  auto tick = [&](bool dragging) {
    const bool playing = !sort::NodeAnimationManager::IsTotalAnimationEnded;
    placedThisFrame = false;
    refillAsked = false;
    // Looked at in the refill frames alone (a walk over the pools' idle lists).
    const int pooledBefore = refillNext ? pathplay::PooledObjects() : 0;
    const std::size_t before = counter.Count();
    engine::Engine::Tick();
    const std::size_t n = counter.Count() - before;
    const int made = refillNext ? std::max(0, pathplay::PooledObjects() - pooledBefore) : 0;
    Kind kind = Kind::Other;
    if (placedThisFrame) kind = Kind::Placement;
    else if (refillNext) kind = Kind::Refill;
    else if (playing || !sort::NodeAnimationManager::IsTotalAnimationEnded) kind = Kind::Path;
    else if (dragging) kind = Kind::Drag;
    refillNext = refillAsked;
    out.frames.push_back({kind, n, made});
  };

  std::set<std::pair<const void*, const void*>> refused;
  while (out.placements < placements && static_cast<int>(out.frames.size()) < maxFrames) {
    if (!pathplay::Ready(out.placements == 0)) {
      tick(false);
      continue;
    }
    auto [node, shelf] = pathplay::Choose(refused);
    engine::Camera* cam = engine::Camera::main();
    if (!node || !cam) break;
    engine::Ref<sort::Node> ref(node);
    glm::vec3 onPlane = shelf->transform()->position();
    onPlane.y = 0.0f;
    // Over the middle of the node's pick-up box (its row runs along +X from its origin).
    const glm::vec3 grab = node->transform()->position() + glm::vec3(2.0f * content::kSlotSpacing, 0.3f, 0.0f);
    engine::ScriptedPointer pointer;
    pointer.PressAt(cam->WorldToScreenPoint(grab)).DragTo(cam->WorldToScreenPoint(onPlane), 18).Wait(2).Release().Wait(2);
    while (pointer.FeedNextFrame()) tick(true);
    if (!(ref && shelf->ShelfNode() == ref.Get())) {
      refused.insert({node, shelf});
      continue;
    }
    refused.clear();
    ++out.placements;
    // Until the board has settled.
    for (int i = 0; i < 3600 && static_cast<int>(out.frames.size()) < maxFrames; ++i) {
      tick(false);
      if (sort::NodeAnimationManager::IsTotalAnimationEnded && sort::NodeAnimationManager::IsAllNodeAnimationEnded) break;
    }
  }
  return out;
}

}  // namespace testsupport
