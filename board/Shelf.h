#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "board/IPlaceableObject.h"
#include "board/IPlaceableTile.h"
#include "board/NodeItemData.h"
#include "board/ShelfMaterialDataSo.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextMesh.h"

namespace Main::Scripts::Sort {
class Node;
}

namespace Main::Scripts::Sort::Shelf {

class ShelfNeighbourHandler;

// A fixed place of the board: holds at most one node, gives it its slot count, knows its
// neighbours and may stay locked until the score reaches its threshold.
class Shelf : public engine::Component, public Interfaces::IPlaceableObject {
 public:
  engine::Ref<engine::Transform> placeTransform;
  engine::Ref<engine::Renderer> rnd;
  std::shared_ptr<ShelfMaterialDataSo> materialData;
  bool isWithNode = false;
  NodeItemData itemData;

 private:
  std::vector<engine::Ref<Shelf>> _neighbourShelves;
  std::vector<Interfaces::IPlaceableTile*> _placedTiles;
  bool _hasPlacedTiles = false;  // set by Place or SetPlacedTile, even to no tiles
  engine::Ref<Node> _node;

 public:
  engine::Ref<ShelfNeighbourHandler> neighbourHandler;
  std::int32_t capacity = 0;
  bool isLocked = false;
  bool isTutorialLock = false;
  std::int32_t score = 0;
  engine::Ref<engine::GameObject> lockObject;
  engine::Ref<engine::TextMesh> scoreText;

  engine::Transform* PlaceTransform() const { return placeTransform.Get(); }
  bool IsPlaced() const { return _hasPlacedTiles; }
  Node* ShelfNode() const { return _node.Get(); }
  // No node, or its object has been destroyed.
  bool IsEmpty() const { return !_node; }

  // Room for the node pinned on it, made with the shelf (before play).
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  void CloseLock();
  void OpenLock();
  void CheckCanUnlock(float currentScore);
  bool CanNodePlace(const Node* node) const;
  void NodePlaced(Node* node);

  void SetNormalMaterial();
  void SetHoverMaterial();
  void SetCantPlaceMaterial();

  void TryAddNeighbour(Shelf* neighbourShelf);
  // The nodes on the occupied neighbour shelves, in the order the neighbours were found.
  std::vector<Node*> GetNeighbourNodes() const;
  const std::vector<engine::Ref<Shelf>>& NeighbourShelves() const { return _neighbourShelves; }

  void Place(const std::vector<Interfaces::IPlaceableTile*>& tiles) override;
  void Remove(const std::vector<Interfaces::IPlaceableTile*>& tiles) override;
  void SetPlacedTile(const std::vector<Interfaces::IPlaceableTile*>& tiles) override;
  void SetPlacedTileNull(const std::vector<Interfaces::IPlaceableTile*>& tiles) override;
  engine::Transform* GetTransform() override { return transform(); }

 private:
  void SetMaterial(const engine::MaterialPtr& material);
  engine::Subscriptions _subscriptions;
};

}  // namespace Main::Scripts::Sort::Shelf
