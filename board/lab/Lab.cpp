#include "board/lab/Lab.h"

#include <map>
#include <memory>
#include <ostream>

#include <nlohmann/json.hpp>

#include "board/AlgoManager.h"
#include "board/AllNodes.h"
#include "board/Node.h"
#include "board/NodeHelper.h"
#include "board/NodeItem.h"
#include "board/NodeSlot.h"
#include "board/NodeStatus.h"
#include "board/Path.h"
#include "engine/core/GameObject.h"
#include "engine/io/Files.h"

namespace lab {

namespace sort = Main::Scripts::Sort;

std::pair<int, int> LabBoard::Locate(const sort::NodeSlot* slot) const {
  for (std::size_t s = 0; s < nodes.size(); ++s) {
    if (!nodes[s]) continue;
    const auto& slots = nodes[s]->nodeSlots;
    for (std::size_t i = 0; i < slots.size(); ++i)
      if (slots[i].Get() == slot) return {static_cast<int>(s), static_cast<int>(i)};
  }
  return {-1, -1};
}

BoardFile LabBoard::Snapshot() const {
  BoardFile out = file;
  for (std::size_t s = 0; s < out.shelves.size(); ++s) {
    sort::Node* node = nodes[s];
    if (!node || node->IsDestroyed()) {
      out.shelves[s].items.reset();
      continue;
    }
    std::vector<int> items;
    for (const auto& slot : node->nodeSlots) {
      const sort::NodeItem* item = slot ? slot->GetItem() : nullptr;
      items.push_back(item ? static_cast<int>(item->nodeItemType) : 0);
    }
    out.shelves[s].items = std::move(items);
  }
  return out;
}

void LabBoard::Destroy() {
  for (sort::Node* node : nodes)
    if (node) engine::Destroy(node->gameObject());
  if (registry) engine::Destroy(registry->gameObject());
  if (search) engine::Destroy(search->gameObject());
  nodes.clear();
  registry = nullptr;
  search = nullptr;
}

LabBoard BuildBoard(const BoardFile& file) {
  LabBoard board;
  board.file = file;
  sort::NodeHelper::MatchCount = file.matchCount;
  board.registry = engine::GameObject::Create("AllNodes")->AddComponent<sort::AllNodes>();
  board.search = engine::GameObject::Create("AlgoManager")->AddComponentWith<sort::AlgoManager>(
      [&](sort::AlgoManager& a) { a.matchCount = file.matchCount; });
  std::map<std::string, std::size_t> index;
  for (std::size_t s = 0; s < file.shelves.size(); ++s) {
    const ShelfEntry& entry = file.shelves[s];
    index[entry.name] = s;
    if (!entry.items) {
      board.nodes.push_back(nullptr);
      continue;
    }
    auto* go = engine::GameObject::Create(entry.name);
    auto* status = go->AddComponent<Main::Scripts::Input::NodeStatus>();
    status->ChangeStatus(Main::Scripts::Input::NodeStatus::Status::OnBoard);
    auto* node = go->AddComponent<sort::Node>();
    node->nodeStatus = status;
    for (int i = 0; i < entry.capacity; ++i) {
      auto* slotGo = engine::GameObject::Create("Slot" + std::to_string(i), go->transform());
      auto* slot = slotGo->AddComponent<sort::NodeSlot>();
      slot->Initialize(node);
      int colour = i < static_cast<int>(entry.items->size()) ? (*entry.items)[static_cast<std::size_t>(i)] : 0;
      if (colour > 0) {
        auto* item = engine::GameObject::Create("Item", slotGo->transform())->AddComponent<sort::NodeItem>();
        item->nodeItemType = static_cast<sort::NodeItemType>(colour);
        slot->AddItem(item);
      }
      node->nodeSlots.push_back(slot);
    }
    board.nodes.push_back(node);
    board.registry->allPlacedNodeList.push_back(node);
  }
  for (std::size_t s = 0; s < file.shelves.size(); ++s) {
    sort::Node* node = board.nodes[s];
    if (!node) continue;
    for (const std::string& name : file.shelves[s].neighbours)
      if (sort::Node* n = board.nodes[index.at(name)]) node->neighbourNodeList.push_back(n);
  }
  return board;
}

int RunSearch(const std::string& path, std::ostream& out, std::ostream& err) {
  auto text = engine::Files::ReadText(path);
  if (!text) {
    err << "lab: cannot read " << path << "\n";
    return 2;
  }
  auto parsed = ParseBoardFile(*text);
  if (!parsed.board) {
    err << "lab: " << parsed.error << "\n";
    return 2;
  }
  LabBoard board = BuildBoard(*parsed.board);
  // What every slot held before the pass, to tell whether the pass put the board back as it was.
  std::vector<std::pair<sort::NodeSlot*, sort::NodeItem*>> before;
  for (sort::Node* node : board.nodes)
    if (node)
      for (const auto& slot : node->nodeSlots) before.emplace_back(slot.Get(), slot->GetItem());

  std::shared_ptr<sort::Path> found;
  engine::Subscriptions subs;
  subs.Add(sort::AlgoManager::FoundPath, [&](std::shared_ptr<sort::Path> p) { found = std::move(p); });
  sort::AlgoManager::CurrentLoopCount = 0;
  board.search->MainLoop(true);

  bool restored = true;
  for (auto& [slot, item] : before) restored = restored && slot->GetItem() == item;

  nlohmann::ordered_json result;
  result["moves"] = nlohmann::ordered_json::array();
  int score = 0;
  if (found) {
    for (const sort::SubPath& move : found->GetSubPathList()) {
      auto from = board.Locate(move.fromSlot.Get());
      auto to = board.Locate(move.targetSlot.Get());
      auto place = [&](std::pair<int, int> at) {
        nlohmann::ordered_json j;
        j["shelf"] = at.first >= 0 ? board.file.shelves[static_cast<std::size_t>(at.first)].name : "";
        j["slot"] = at.second;
        return j;
      };
      nlohmann::ordered_json m;
      m["from"] = place(from);
      m["to"] = place(to);
      m["score"] = move.subPathScore;
      result["moves"].push_back(std::move(m));
    }
    score = found->GetPathScore();
  }
  result["score"] = score;
  result["examinations"] = sort::AlgoManager::CurrentLoopCount;
  result["restored"] = restored;
  out << result.dump() << "\n";
  board.Destroy();
  return 0;
}

}  // namespace lab
