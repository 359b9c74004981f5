/*
 * Builds hex boards for tests and reads their state back. Nodes come from the prefab and are
 * seated by a pick-up followed by a release on a cell, after which the engine can be ticked until
 * search and animation are idle. A colour is held twice, as a record in the slot and as an item
 * object under the slot's transform. The checks compare these two sides, and the two colour counts
 * each read one of them.
 */
#include "support/HexBoard.h"

#include "content/prefabs/HexPrefabs.h"
#include "engine/core/Engine.h"
#include "engine/core/Prefab.h"
#include "engine/core/SceneQuery.h"
#include "hexsort/NodeHandler.h"

namespace testsupport::hexboard {

hex::Scripts::Grid::Controller::HexagonalGridMask Mask(const std::vector<std::string>& rows) {
  // The first row sets the width, so all rows should be equally long. {"##.", ".##"} gives a 3 by
  // 2 mask with holes at column 2 of row 0 and column 0 of row 1.
  const int columns = rows.empty() ? 0 : static_cast<int>(rows.front().size());
  hex::Scripts::Grid::Controller::HexagonalGridMask mask(columns, static_cast<int>(rows.size()));
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (std::size_t c = 0; c < rows[r].size(); ++c)
      mask.Set(static_cast<int>(c), static_cast<int>(r), rows[r][c] == '#');
  return mask;
}

hex::Scripts::Grid::Controller::GridHandler* Grid() { return hex::Scripts::Grid::Controller::GridHandler::Instance(); }
hex::Algorithm* Search() { return engine::FindObjectOfType<hex::Algorithm>(); }
hex::Scripts::Node::Base::NodeAnimationManager* Animation() {
  return engine::FindObjectOfType<hex::Scripts::Node::Base::NodeAnimationManager>();
}

GridCell* Cell(int x, int y) { return Grid() ? Grid()->GetHexTile({x, y}) : nullptr; }

HexNode* MakeNode(const std::vector<ItemType>& colours) {
  auto* go = engine::Prefabs::Instantiate(content::kHexNodePrefab, nullptr);
  auto* node = go ? go->GetComponent<HexNode>() : nullptr;
  if (!node) return nullptr;
  // The colours are assigned first so that they are in place when Init runs.
  node->presetColours = colours;
  node->Init();
  return node;
}

HexNode* Seat(int x, int y, const std::vector<ItemType>& colours, bool quiet) {
  HexNode* node = MakeNode(colours);
  GridCell* cell = Cell(x, y);
  if (!node || !cell) return nullptr;
  hex::Algorithm* search = Search();
  // The search is off only while the node is picked up and released. Afterwards it is switched on
  // unconditionally, even if the test had disabled it before the call.
  if (quiet && search) search->SetEnabled(false);
  node->OnNodeGet();
  node->OnNodeRelease(cell);
  if (quiet && search) search->SetEnabled(true);
  return node;
}

void RunUntilRest() {
  auto* search = Search();
  auto* animation = Animation();
  // The bound is 18000 ticks, which is 300 seconds of virtual time at 1/60 s each. Reaching it
  // returns without any signal, so a test that depends on rest has to check for it. Idleness is
  // tested before the tick, so a board already at rest uses no frame, and an absent search or
  // animation counts as idle.
  for (int f = 0; f < 60 * 300; ++f) {
    if (!(search && search->IsSearching()) && !(animation && animation->IsPlaying())) return;
    engine::Engine::Tick();
  }
}

std::string SlotsAt(int x, int y) {
  GridCell* cell = Cell(x, y);
  if (!cell || !cell->CellNode() || !cell->CellNode()->data) return "(none)";
  std::string s;
  for (const auto& slot : cell->CellNode()->data->nodeSlotData->slots) {
    if (!s.empty()) s += ' ';
    // The enum value is the index into the letters: 1 gives R and 6 gives O. A new colour
    // therefore needs its letter at the matching position.
    s += slot->IsFull() ? std::string(1, " RBGYPO"[static_cast<int>(slot->itemData)]) : std::string(".");
  }
  return s;
}

std::vector<std::string> Violations() {
  std::vector<std::string> out;
  auto* handler = hex::Scripts::Node::Controller::NodeHandler::Instance();
  // A missing handler is reported as an entry, because an empty list would read as a board without
  // violations.
  if (!handler) return {"no node handler"};
  for (const auto& ref : handler->Nodes()) {
    HexNode* node = ref.Get();
    if (!node || !node->data || !node->SlotHandler()) continue;
    const std::string who = node->gameObject()->name + " id " + std::to_string(node->data->id);
    const auto& slots = node->data->nodeSlotData->slots;
    const auto& items = node->SlotHandler()->Items();
    std::size_t itemsOnSlots = 0;
    for (std::size_t k = 0; k < slots.size(); ++k) {
      const auto& slot = *slots[k];
      // Counts the live items directly under this slot's transform; one already destroyed but
      // still parented here is left out.
      int under = 0;
      if (slot.transform)
        for (engine::Transform* child : slot.transform->Children_())
          if (auto* item = child->gameObject()->GetComponent<hex::Scripts::Item::Base::Item>(); item && !item->IsDestroyed()) {
            ++under;
            if (item->itemData != slot.itemData)
              out.push_back(who + ": slot " + std::to_string(k) + " records " +
                            hex::Scripts::Item::Data::ItemTypeName(slot.itemData) + " but holds a " +
                            hex::Scripts::Item::Data::ItemTypeName(item->itemData) + " item");
            // Compares identity, not colour: another item of the same colour in the list does not
            // count.
            bool listed = false;
            for (const auto& i : items) listed = listed || i.Is(item);
            if (!listed) out.push_back(who + ": the item on slot " + std::to_string(k) + " is not in its item list");
          }
      if (slot.IsFull() && under != 1)
        out.push_back(who + ": slot " + std::to_string(k) + " is filled but holds " + std::to_string(under) + " items");
      if (!slot.IsFull() && under != 0) out.push_back(who + ": empty slot " + std::to_string(k) + " holds an item");
      itemsOnSlots += static_cast<std::size_t>(under);
    }
    // The loop above finds items that the list lacks; comparing sizes finds the reverse, entries
    // that lie on no slot. A list of 4 with 3 items under the slots is reported here.
    if (items.size() != itemsOnSlots)
      out.push_back(who + ": item list of " + std::to_string(items.size()) + " for " + std::to_string(itemsOnSlots) +
                    " items on its slots");
  }
  return out;
}

// Reads the slot records only. A colour that does not occur has no key, so compare whole maps or
// use find.
std::map<ItemType, int> SlotColours() {
  std::map<ItemType, int> out;
  auto* handler = hex::Scripts::Node::Controller::NodeHandler::Instance();
  if (!handler) return out;
  for (const auto& node : handler->Nodes())
    if (node && node->IsOnBoard() && node->data)
      for (const auto& slot : node->data->nodeSlotData->slots)
        if (slot->IsFull()) ++out[slot->itemData];
  return out;
}

// Counts the same nodes from their item lists, so the result equals SlotColours when records and
// objects agree.
std::map<ItemType, int> ItemColours() {
  std::map<ItemType, int> out;
  auto* handler = hex::Scripts::Node::Controller::NodeHandler::Instance();
  if (!handler) return out;
  for (const auto& node : handler->Nodes())
    if (node && node->IsOnBoard() && node->SlotHandler())
      for (const auto& item : node->SlotHandler()->Items())
        if (item) ++out[item->itemData];
  return out;
}

}  // namespace testsupport::hexboard
