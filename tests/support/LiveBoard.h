#pragma once
// A running board without shelves, for the node lifecycle and the move animation: the registry, the
// search, the move animation and a particle pool, and nodes built from the content prefabs ("Node",
// "NodeSlot", "<Colour>Item") with their slots 0.25 apart along the node's X axis. Nodes are placed
// the Shelf-free way: status OnBoard, a neighbour list, then AllNodes.AddPlacedNodeAction (which
// registers the node and runs a search pass with new input at once).
//   "RRRR."  four red items and an empty slot; R B G Y P O are the colours.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "board/AlgoManager.h"
#include "board/AllNodes.h"
#include "board/Node.h"
#include "board/NodeAnimationManager.h"
#include "board/NodeItem.h"
#include "board/NodeSlot.h"
#include "board/NodeStatus.h"
#include "common/ParticlePool.h"
#include "content/prefabs/BoardPrefabs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/SceneQuery.h"
#include "support/BoardBuilder.h"

namespace testsupport {

class LiveBoard {
 public:
  struct Options {
    bool registry = true;
    bool search = true;
    bool animation = true;
    bool particles = true;
  };

  LiveBoard() : LiveBoard(Options{}) {}
  explicit LiveBoard(Options options) {
    content::RegisterBoardPrefabs();
    if (options.particles)
      particles = engine::GameObject::Create("ParticlePool")->AddComponentWith<Utilities::ParticlePool>(
          [](Utilities::ParticlePool& p) { p.particles = content::BoardParticleClasses(); });
    if (options.animation)
      animation = engine::GameObject::Create("NodeAnimationManager")->AddComponent<sort::NodeAnimationManager>();
    if (options.registry) registry = engine::GameObject::Create("AllNodes")->AddComponent<sort::AllNodes>();
    if (options.search) search = engine::GameObject::Create("AlgoManager")->AddComponent<sort::AlgoManager>();
  }

  // A node at `position`, one slot per letter, items from the colour prefabs; status OnBoard but
  // neither registered nor linked.
  sort::Node* MakeNode(std::string_view slots, const glm::vec3& position = glm::vec3(0.0f)) {
    engine::GameObject* go = engine::Prefabs::Instantiate(content::kNodePrefab);
    go->name = "Node" + std::to_string(nodes.size());
    go->transform()->SetPosition(position);
    auto* node = go->GetComponent<sort::Node>();
    node->Status()->ChangeStatus(Main::Scripts::Input::NodeStatus::Status::OnBoard);
    std::vector<sort::NodeSlot*> slotList;
    for (std::size_t i = 0; i < slots.size(); ++i) {
      engine::GameObject* slotGo = engine::Prefabs::Instantiate(content::kNodeSlotPrefab, go->transform());
      slotGo->name = "Slot" + std::to_string(i);
      slotGo->transform()->SetLocalPosition(glm::vec3(0.25f * static_cast<float>(i), 0.0f, 0.0f));
      auto* slot = slotGo->GetComponent<sort::NodeSlot>();
      slot->Initialize(node);
      slotList.push_back(slot);
    }
    node->AdjustAdditionalSlots(slotList);
    for (std::size_t i = 0; i < slots.size(); ++i) {
      const int colour = ColourOfLetter(slots[i]);
      if (colour < 0) continue;
      sort::NodeItem* item = MakeItem(static_cast<sort::NodeItemType>(colour));
      slotList[i]->AddItem(item);
      item->transform()->SetParent(slotList[i]->transform(), false);
      item->transform()->SetLocalPosition(glm::vec3(0.0f));
    }
    nodes.push_back(node);
    return node;
  }

  static sort::NodeItem* MakeItem(sort::NodeItemType type) {
    engine::GameObject* go = engine::Prefabs::Instantiate(content::ItemPrefabName(type));
    return go ? go->GetComponent<sort::NodeItem>() : nullptr;
  }

  // Shelf-free placement: the node learns its neighbours, each neighbour learns of the node (after
  // the first pass, as Node.NodePlaced does), and the node is registered (a search pass runs).
  static void Place(sort::Node* node, const std::vector<sort::Node*>& neighbours) {
    node->Status()->ChangeStatus(Main::Scripts::Input::NodeStatus::Status::OnBoard);
    node->SetNeighbourList(neighbours);
    sort::AllNodes::AddPlacedNodeAction.Raise(node);
    for (sort::Node* n : neighbours) {
      if (!n || n->IsDestroyed() || node->IsDestroyed()) continue;
      bool listed = false;
      for (const auto& r : n->neighbourNodeList) listed = listed || r.Is(node);
      if (!listed) n->neighbourNodeList.emplace_back(node);
    }
  }

  static std::string Contents(const sort::Node* node) { return BoardBuilder::Contents(node); }
  static sort::NodeSlot* Slot(const sort::Node* node, std::size_t i) { return BoardBuilder::Slot(node, i); }
  static sort::NodeItem* Item(const sort::Node* node, std::size_t i) { return BoardBuilder::Item(node, i); }

  // What breaks the agreement of the model and the scene: a referenced item that is not a child of
  // its slot; with `afterSweep`, also an item object under a slot that no slot references.
  std::vector<std::string> Disagreements(bool afterSweep) const {
    std::vector<std::string> out;
    std::vector<const sort::NodeItem*> referenced;
    for (const auto& ref : nodes) {
      const sort::Node* node = ref.Get();
      if (!node) continue;
      for (std::size_t i = 0; i < node->nodeSlots.size(); ++i) {
        const sort::NodeSlot* slot = node->nodeSlots[i].Get();
        if (!slot) continue;
        const sort::NodeItem* item = slot->GetItem();
        if (!item) continue;
        referenced.push_back(item);
        if (item->transform()->parent() != slot->transform())
          out.push_back(node->gameObject()->name + " slot " + std::to_string(i) + ": its item sits elsewhere");
      }
    }
    if (afterSweep) {
      for (const sort::NodeItem* item : engine::FindObjectsOfType<sort::NodeItem>(true)) {
        bool found = false;
        for (const auto* r : referenced) found = found || r == item;
        if (!found) {
          const engine::Transform* parent = item->transform()->parent();
          out.push_back("a stray " + std::string(1, ColourLetter(item->nodeItemType)) + " item under " +
                        (parent ? parent->gameObject()->name : std::string("the scene root")));
        }
      }
    }
    return out;
  }

  sort::AllNodes* registry = nullptr;
  sort::AlgoManager* search = nullptr;
  sort::NodeAnimationManager* animation = nullptr;
  Utilities::ParticlePool* particles = nullptr;
  std::vector<engine::Ref<sort::Node>> nodes;  // every node made, in order; destroyed ones read empty
};

}  // namespace testsupport
