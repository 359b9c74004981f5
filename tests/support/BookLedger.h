#pragma once
// The books' ledger: no book is ever lost, hidden or held back.
//   books placed = books on the board + books cleared, at every frame;
//   every item object under a board slot is that slot's book (or a cleared one shrinking away), and
//   every slot's book sits under that slot;
//   at rest, every book on the board is active, full size and upright.
// A book is placed when a node is pinned on a shelf (counted as the node gets its extra slots) or
// when a test or a tool puts a board together and calls CountBoardAsPlaced. A book is cleared when
// a node reports it through Node::ItemsClearedAction. The board is the registry of placed nodes.
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "board/AllNodes.h"
#include "board/Node.h"
#include "board/NodeItem.h"
#include "board/NodeSlot.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace testsupport {

class BookLedger {
 public:
  using Node = Main::Scripts::Sort::Node;
  using NodeItem = Main::Scripts::Sort::NodeItem;
  using NodeSlot = Main::Scripts::Sort::NodeSlot;

  BookLedger() {
    subs_.Add(Node::CreateAdditionalNodeSlotAction, [this](Node* node) {
      if (node) placed += node->ItemCount();
    });
    subs_.Add(Node::ItemsClearedAction, [this](Node*, std::vector<NodeItem*> items) {
      for (NodeItem* item : items) {
        if (!item) continue;
        ++cleared;
        clearedItems_.emplace_back(item);
      }
    });
  }

  // The books on the board now count as placed (a board built by a test or the lab).
  void CountBoardAsPlaced() { placed += OnBoard(); }

  static std::vector<Node*> BoardNodes() {
    std::vector<Node*> out;
    if (auto* registry = Main::Scripts::Sort::AllNodes::Instance())
      for (const auto& ref : registry->allPlacedNodeList)
        if (Node* node = ref.Get()) out.push_back(node);
    return out;
  }

  static int OnBoard() {
    int n = 0;
    for (Node* node : BoardNodes()) n += node->ItemCount();
    return n;
  }

  // Every broken rule, in words; empty when the books are all accounted for.
  std::vector<std::string> Check() const {
    std::vector<std::string> out;
    const int onBoard = OnBoard();
    if (placed != onBoard + cleared)
      out.push_back("books placed " + std::to_string(placed) + " != on the board " + std::to_string(onBoard) +
                    " + cleared " + std::to_string(cleared));
    for (Node* node : BoardNodes()) {
      for (std::size_t i = 0; i < node->nodeSlots.size(); ++i) {
        const NodeSlot* slot = node->nodeSlots[i].Get();
        if (!slot) continue;
        const NodeItem* mine = slot->GetItem();
        const std::string where = node->gameObject()->name + " slot " + std::to_string(i);
        if (mine && mine->transform()->parent() != slot->transform())
          out.push_back(where + ": its book sits under another object");
        for (engine::Transform* child : slot->transform()->Children_()) {
          if (child->IsDestroyed()) continue;
          const NodeItem* item = child->gameObject()->GetComponent<NodeItem>();
          if (!item || item == mine || IsCleared(item)) continue;
          out.push_back(where + ": holds a book object that is not its book");
        }
      }
    }
    return out;
  }

  // At rest: every book on the board is shown, at full size and upright.
  static std::vector<std::string> CheckAtRest() {
    std::vector<std::string> out;
    for (Node* node : BoardNodes()) {
      for (std::size_t i = 0; i < node->nodeSlots.size(); ++i) {
        const NodeSlot* slot = node->nodeSlots[i].Get();
        const NodeItem* item = slot ? slot->GetItem() : nullptr;
        if (!item) continue;
        const std::string where = node->gameObject()->name + " slot " + std::to_string(i);
        const engine::Transform* t = item->transform();
        if (!item->gameObject()->activeInHierarchy()) out.push_back(where + ": its book is hidden");
        if (std::fabs(t->localScale().y - 1.0f) > 1e-3f) out.push_back(where + ": its book is not full size");
        const glm::vec3 up = t->rotation() * glm::vec3(0.0f, 1.0f, 0.0f);
        if (up.y < 0.999f) out.push_back(where + ": its book is not upright");
        if (glm::length(t->localPosition()) > 1e-3f) out.push_back(where + ": its book is not in its place");
      }
    }
    return out;
  }

  int placed = 0;
  int cleared = 0;

 private:
  bool IsCleared(const NodeItem* item) const {
    for (const auto& ref : clearedItems_)
      if (ref.Get() == item) return true;
    return false;
  }

  std::vector<engine::Ref<NodeItem>> clearedItems_;
  engine::Subscriptions subs_;
};

}  // namespace testsupport
