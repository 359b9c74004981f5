/*
 * Keeps one shelf's state: its lock, its node, its neighbours and the tiles under it. Enabling
 * shows or hides the lock and listens to the score, whose reports can lift the lock until
 * disabling drops the subscription. NodePlaced does not repeat the test in CanNodePlace, so a
 * caller has to ask first.
 */
#include "board/Shelf.h"

#include <algorithm>
#include <string>

#include "board/FGrid.h"
#include "board/Node.h"
#include "board/ShelfLinks.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

namespace Main::Scripts::Sort::Shelf {

void Shelf::Awake() {
  engine::Transform* place = PlaceTransform() ? PlaceTransform() : transform();
  place->ReserveChildren(place->Children_().size() + 2);
}

void Shelf::OnEnable() {
  if (isLocked)
    OpenLock();
  else
    CloseLock();
  // The handler holds a bare this, so OnDisable must clear the subscription; that also keeps a
  // second enabling from listening twice.
  ShelfLinks::SubscribeToGoalUpdate(_subscriptions, [this](float currentScore) { CheckCanUnlock(currentScore); });
}

void Shelf::OnDisable() { _subscriptions.Clear(); }

// Hides the lock object and leaves isLocked alone; callers that lift a lock clear the flag
// themselves.
void Shelf::CloseLock() {
  if (lockObject) lockObject->SetActive(false);
}

// Shows the lock, unless it is a tutorial lock and the tutorial is finished: then the lock is
// lifted instead.
void Shelf::OpenLock() {
  if (isTutorialLock && ShelfLinks::IsTutorialFinished()) {
    isLocked = false;
    CloseLock();
    return;
  }
  if (lockObject) lockObject->SetActive(true);
  if (!scoreText) return;
  if (isTutorialLock)
    scoreText->gameObject()->SetActive(false);
  else
    scoreText->text = std::to_string(score);
}

void Shelf::CheckCanUnlock(float currentScore) {
  if (currentScore >= static_cast<float>(score)) {
    isLocked = false;
    CloseLock();
  }
}

// An exact fit passes: capacity 6 takes a node of 6 items, not one of 7.
bool Shelf::CanNodePlace(const Node* node) const {
  if (!node || node->IsDestroyed()) return false;
  return capacity >= node->ItemCount() && IsEmpty() && !isLocked;
}

void Shelf::NodePlaced(Node* node) {
  if (!node || node->IsDestroyed()) {
    engine::Debug::LogError("Shelf \"" + gameObject()->name + "\": no node to place");
    return;
  }
  // Set before the node is told, so that a look at this shelf from there finds it occupied.
  _node = node;
  node->NodePlaced(this);
  SetNormalMaterial();
}

// A null material keeps the current look.
void Shelf::SetMaterial(const engine::MaterialPtr& material) {
  if (rnd && material) rnd->SetSharedMaterial(material);
}

void Shelf::SetNormalMaterial() { SetMaterial(materialData ? materialData->normal : nullptr); }
void Shelf::SetHoverMaterial() { SetMaterial(materialData ? materialData->hover : nullptr); }
void Shelf::SetCantPlaceMaterial() { SetMaterial(materialData ? materialData->cantPlace : nullptr); }

// One-way: the other shelf's list is not touched. A shelf reported again is not added twice.
void Shelf::TryAddNeighbour(Shelf* neighbourShelf) {
  if (!neighbourShelf || neighbourShelf == this || neighbourShelf->IsDestroyed()) return;
  const bool listed = std::any_of(_neighbourShelves.begin(), _neighbourShelves.end(),
                                  [&](const engine::Ref<Shelf>& s) { return s.Get() == neighbourShelf; });
  if (!listed) _neighbourShelves.push_back(neighbourShelf);
}

std::vector<Node*> Shelf::GetNeighbourNodes() const {
  std::vector<Node*> nodes;
  nodes.reserve(_neighbourShelves.size());
  for (const auto& s : _neighbourShelves)
    if (s && !s->IsEmpty()) nodes.push_back(s->_node.Get());
  return nodes;
}

void Shelf::Place(const std::vector<Interfaces::IPlaceableTile*>& tiles) {
  _placedTiles = tiles;
  _hasPlacedTiles = true;
  for (auto* tile : tiles) {
    if (!tile) continue;
    tile->SetPlacedObject(this);
    if (auto* grid = tile->GetFGrid()) grid->OnObjectPlacedOnTileInGrid.Raise(this, tile);
  }
}

void Shelf::Remove(const std::vector<Interfaces::IPlaceableTile*>& tiles) {
  _placedTiles.clear();
  _hasPlacedTiles = false;
  // Walks the caller's list, since the stored one is already empty.
  for (auto* tile : tiles) {
    if (!tile) continue;
    tile->SetPlacedObjectNull(this);
    if (auto* grid = tile->GetFGrid()) grid->OnObjectRemovedOnTileInGrid.Raise(this, tile);
  }
}

// Records the tiles as Place does, but neither tells them nor raises the grid's event.
void Shelf::SetPlacedTile(const std::vector<Interfaces::IPlaceableTile*>& tiles) {
  _placedTiles = tiles;
  _hasPlacedTiles = true;
}

void Shelf::SetPlacedTileNull(const std::vector<Interfaces::IPlaceableTile*>&) {
  _placedTiles.clear();
  _hasPlacedTiles = false;
}

}  // namespace Main::Scripts::Sort::Shelf
