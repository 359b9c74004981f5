#pragma once
// Builds board nodes in memory (node, slot and item objects), sets their neighbour lists and
// registers them, so that tests and benchmarks can write a board as a few strings:
//   "RRRR."  four red items and an empty slot; R B G Y P O are the colours, N a colourless item.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "board/AlgoManager.h"
#include "board/AllNodes.h"
#include "board/BoardStatics.h"
#include "board/Node.h"
#include "board/NodeAnimationManager.h"
#include "board/NodeHelper.h"
#include "board/NodeItem.h"
#include "board/NodeSlot.h"
#include "board/NodeStatus.h"
#include "board/ShelfManager.h"
#include "engine/core/GameObject.h"

namespace testsupport {

namespace sort = Main::Scripts::Sort;

inline void ResetBoardStatics() { sort::ResetBoardStatics(); }

inline char ColourLetter(sort::NodeItemType type) {
  switch (type) {
    case sort::NodeItemType::None: return 'N';
    case sort::NodeItemType::Red: return 'R';
    case sort::NodeItemType::Blue: return 'B';
    case sort::NodeItemType::Green: return 'G';
    case sort::NodeItemType::Yellow: return 'Y';
    case sort::NodeItemType::Purple: return 'P';
    case sort::NodeItemType::Orange: return 'O';
  }
  return '?';
}

// -1 for '.', else the colour's value.
inline int ColourOfLetter(char c) {
  switch (c) {
    case 'N': return 0;
    case 'R': return 1;
    case 'B': return 2;
    case 'G': return 3;
    case 'Y': return 4;
    case 'P': return 5;
    case 'O': return 6;
    default: return -1;
  }
}

class BoardBuilder {
 public:
  // A registry, and (unless told otherwise) an enabled search component listening to its event.
  explicit BoardBuilder(bool withSearch = true) {
    registry = engine::GameObject::Create("AllNodes")->AddComponent<sort::AllNodes>();
    if (withSearch) search = engine::GameObject::Create("AlgoManager")->AddComponent<sort::AlgoManager>();
  }

  // A node with one slot per letter, not yet registered.
  sort::Node* MakeNode(std::string_view slots) {
    auto* go = engine::GameObject::Create("Node" + std::to_string(nodes.size()));
    auto* status = go->AddComponent<Main::Scripts::Input::NodeStatus>();
    status->ChangeStatus(Main::Scripts::Input::NodeStatus::Status::OnBoard);
    auto* node = go->AddComponent<sort::Node>();
    node->nodeStatus = status;
    AddSlots(node, slots);
    nodes.push_back(node);
    return node;
  }

  // One slot per letter under the node, `spacing` apart along X, with its item when the letter is
  // a colour.
  static void AddSlots(sort::Node* node, std::string_view slots, float spacing = 0.0f) {
    for (std::size_t i = 0; i < slots.size(); ++i) {
      auto* slotGo = engine::GameObject::Create("Slot" + std::to_string(i), node->transform());
      slotGo->transform()->SetLocalPosition({static_cast<float>(i) * spacing, 0.0f, 0.0f});
      auto* slot = slotGo->AddComponent<sort::NodeSlot>();
      slot->Initialize(node);
      const int colour = ColourOfLetter(slots[i]);
      if (colour >= 0) {
        auto* item = engine::GameObject::Create("Item", slotGo->transform())->AddComponent<sort::NodeItem>();
        item->nodeItemType = static_cast<sort::NodeItemType>(colour);
        slot->AddItem(item);
      }
      node->nodeSlots.push_back(slot);
    }
  }

  // A node that is registered at once.
  sort::Node* AddNode(std::string_view slots) {
    sort::Node* node = MakeNode(slots);
    Register(node);
    return node;
  }

  void Register(sort::Node* node) { registry->allPlacedNodeList.push_back(node); }

  static void SetNeighbours(sort::Node* node, const std::vector<sort::Node*>& neighbours) {
    node->neighbourNodeList.assign(neighbours.begin(), neighbours.end());
  }
  // Each learns of the other, at the end of its list.
  static void Link(sort::Node* a, sort::Node* b) {
    a->neighbourNodeList.push_back(b);
    b->neighbourNodeList.push_back(a);
  }

  static sort::NodeSlot* Slot(const sort::Node* node, std::size_t i) { return node->nodeSlots.at(i).Get(); }
  static sort::NodeItem* Item(const sort::Node* node, std::size_t i) {
    sort::NodeSlot* slot = Slot(node, i);
    return slot ? slot->GetItem() : nullptr;
  }

  // The node written back as letters.
  static std::string Contents(const sort::Node* node) {
    std::string out;
    for (const auto& ref : node->nodeSlots) {
      const sort::NodeItem* item = ref ? ref->GetItem() : nullptr;
      out += item ? ColourLetter(item->nodeItemType) : '.';
    }
    return out;
  }

  // Which item each slot of every node refers to.
  std::vector<const sort::NodeItem*> Snapshot() const {
    std::vector<const sort::NodeItem*> out;
    for (const auto& node : nodes) {
      if (!node) continue;
      for (const auto& ref : node->nodeSlots) out.push_back(ref ? ref->GetItem() : nullptr);
    }
    return out;
  }

  sort::AllNodes* registry = nullptr;
  sort::AlgoManager* search = nullptr;
  std::vector<engine::Ref<sort::Node>> nodes;  // every node made, in order; destroyed ones read empty
};

}  // namespace testsupport
