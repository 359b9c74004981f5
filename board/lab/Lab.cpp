/*
 * Builds a board of live scene objects from a parsed board file, runs the sort search on it, and
 * prints the outcome as JSON. A run reads the file, builds the nodes, subscribes to the search's
 * path event, triggers one search, and takes the board down again. A single search calls the
 * search loop directly without engine frames, while a play ticks the engine until the board has
 * been quiet for a while or time runs out. Shelf index is the link throughout: entry s of the node
 * list belongs to shelf s of the file, which is how slots and nodes get their names back.
 */
#include "board/lab/Lab.h"

#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <memory>
#include <ostream>

#include <nlohmann/json.hpp>

#include "board/AlgoManager.h"
#include "board/AllNodes.h"
#include "board/Node.h"
#include "board/NodeAnimationManager.h"
#include "board/NodeHelper.h"
#include "board/NodeItem.h"
#include "board/NodeSlot.h"
#include "board/NodeStatus.h"
#include "board/Path.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/io/Files.h"

namespace lab {

namespace sort = Main::Scripts::Sort;

// Linear search by pointer over the live nodes, so a slot is found only while its node exists and
// still lists it. The slot index is its position in the node's own list.
std::pair<int, int> LabBoard::Locate(const sort::NodeSlot* slot) const {
  for (std::size_t s = 0; s < nodes.size(); ++s) {
    if (!nodes[s]) continue;
    const auto& slots = nodes[s]->nodeSlots;
    for (std::size_t i = 0; i < slots.size(); ++i)
      if (slots[i].Get() == slot) return {static_cast<int>(s), static_cast<int>(i)};
  }
  return {-1, -1};
}

// Needs one node entry per shelf, so it has to be taken before Destroy empties the list. Names,
// capacities and neighbours come from the file as loaded; only the contents are read from the
// scene.
BoardFile LabBoard::Snapshot() const {
  BoardFile out = file;
  for (std::size_t s = 0; s < out.shelves.size(); ++s) {
    sort::Node* node = nodes[s].Get();
    if (!node) {
      // A shelf whose node went during play is written like one that never held a node, not as a
      // node full of empty slots.
      out.shelves[s].items.reset();
      continue;
    }
    std::vector<int> items;
    // One number per slot, so a list shorter than the capacity comes back padded: capacity 4 with
    // items 3, 0, 3 is written as 3, 0, 3, 0.
    for (const auto& slot : node->nodeSlots) {
      const sort::NodeItem* item = slot ? slot->GetItem() : nullptr;
      items.push_back(item ? static_cast<int>(item->nodeItemType) : 0);
    }
    out.shelves[s].items = std::move(items);
  }
  return out;
}

void LabBoard::Destroy() {
  for (auto& node : nodes)
    if (node) engine::Destroy(node->gameObject());
  if (registry) engine::Destroy(registry->gameObject());
  if (search) engine::Destroy(search->gameObject());
  // With the list emptied and both pointers null, a second call finds nothing left to destroy.
  nodes.clear();
  registry = nullptr;
  search = nullptr;
}

// Works in two passes, because a shelf may list a neighbour that comes later in the file: the
// first makes every node, the second links them. Shelf names are the lookup keys, so they have to
// be unique, and every listed neighbour has to name a shelf, or index.at throws.
LabBoard BuildBoard(const BoardFile& file) {
  LabBoard board;
  board.file = file;
  // This count is static and outlives the board, so the next board built overwrites it. The search
  // component gets its own copy below.
  sort::NodeHelper::MatchCount = file.matchCount;
  board.registry = engine::GameObject::Create("AllNodes")->AddComponent<sort::AllNodes>();
  board.search = engine::GameObject::Create("AlgoManager")->AddComponentWith<sort::AlgoManager>(
      [&](sort::AlgoManager& a) { a.matchCount = file.matchCount; });
  std::map<std::string, std::size_t> index;
  for (std::size_t s = 0; s < file.shelves.size(); ++s) {
    const ShelfEntry& entry = file.shelves[s];
    index[entry.name] = s;
    if (!entry.items) {
      // The empty entry keeps node indices equal to shelf indices; without it every later shelf
      // would be matched with the wrong node.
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
      // Capacity decides the number of slots: missing items leave empty slots, and items past the
      // capacity are not placed.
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
    sort::Node* node = board.nodes[s].Get();
    if (!node) continue;
    // A neighbour shelf without a node is left out, so the node's list can be shorter than the one
    // in the file.
    for (const std::string& name : file.shelves[s].neighbours)
      if (sort::Node* n = board.nodes[index.at(name)].Get()) node->neighbourNodeList.push_back(n);
  }
  return board;
}

namespace {
// Each kind of failure gets its own message and an empty result. Warnings about unknown members
// are printed even when parsing failed, since a misspelt name may explain the error.
std::optional<BoardFile> ReadBoard(const std::string& path, std::ostream& err) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    err << "lab: " << path << " is a directory, not a board file\n";
    return std::nullopt;
  }
  if (!std::filesystem::exists(path, ec)) {
    err << "lab: no such file: " << path << "\n";
    return std::nullopt;
  }
  auto text = engine::Files::ReadText(path);
  if (!text) {
    err << "lab: cannot read " << path << "\n";
    return std::nullopt;
  }
  auto parsed = ParseBoardFile(*text);
  if (!parsed.board) err << "lab: " << parsed.error << "\n";
  for (const std::string& member : parsed.passedOver)
    err << "lab: warning: " << member << " is no member of a board file; read past (its default plays)\n";
  return parsed.board;
}

// A slot that no live node holds is written with an empty shelf name and slot -1, so the names are
// right only if this runs before the moves change the board.
nlohmann::ordered_json MovesJson(const LabBoard& board, const sort::Path& path) {
  auto place = [&](const sort::NodeSlot* slot) {
    auto at = board.Locate(slot);
    nlohmann::ordered_json j;
    j["shelf"] = at.first >= 0 ? board.file.shelves[static_cast<std::size_t>(at.first)].name : "";
    j["slot"] = at.second;
    return j;
  };
  nlohmann::ordered_json moves = nlohmann::ordered_json::array();
  for (const sort::SubPath& move : path.GetSubPathList()) {
    nlohmann::ordered_json m;
    m["from"] = place(move.fromSlot.Get());
    m["to"] = place(move.targetSlot.Get());
    m["score"] = move.subPathScore;
    moves.push_back(std::move(m));
  }
  return moves;
}
}  // namespace

int RunSearch(const std::string& path, std::ostream& out, std::ostream& err) {
  auto file = ReadBoard(path, err);
  if (!file) return 2;
  LabBoard board = BuildBoard(*file);
  // What every slot held before the pass, to tell whether the pass put the board back as it was.
  std::vector<std::pair<sort::NodeSlot*, sort::NodeItem*>> before;
  for (auto& node : board.nodes)
    if (node)
      for (const auto& slot : node->nodeSlots) before.emplace_back(slot.Get(), slot->GetItem());

  // Each path event replaces the one before, so the last path reported is printed. If none comes,
  // the moves are an empty array and the score is 0.
  std::shared_ptr<sort::Path> found;
  engine::Subscriptions subs;
  subs.Add(sort::AlgoManager::FoundPath, [&](std::shared_ptr<sort::Path> p) { found = std::move(p); });
  // The counter is static, so it is zeroed here for \"examinations\" to cover this pass alone.
  sort::AlgoManager::CurrentLoopCount = 0;
  // One search, reported at once: no frames run here to spread it over.
  board.search->searchWorkPerFrame = 0;
  board.search->MainLoop(true);

  bool restored = true;
  // Compares item pointers, not colours: two items of the same colour that traded slots still make
  // \"restored\" false.
  for (auto& [slot, item] : before) restored = restored && slot->GetItem() == item;

  nlohmann::ordered_json result;
  result["moves"] = found ? MovesJson(board, *found) : nlohmann::ordered_json::array();
  result["score"] = found ? found->GetPathScore() : 0;
  result["examinations"] = sort::AlgoManager::CurrentLoopCount;
  result["restored"] = restored;
  out << result.dump() << "\n";
  board.Destroy();
  return 0;
}

int RunPlay(const std::string& path, float seconds, unsigned seed, std::ostream& out, std::ostream& err,
            const PlayHooks& hooks) {
  // A NaN would make the loop condition below false at once, and an infinite limit would never
  // stop a board that keeps moving, so both are refused before the file is read.
  if (!std::isfinite(seconds) || seconds <= 0.0f) {
    err << "lab: --seconds must be a finite number above 0\n";
    return 2;
  }
  auto file = ReadBoard(path, err);
  if (!file) return 2;
  // Seeded before the board is built, so random draws during both setup and play start from the
  // given seed.
  engine::Random::InitState(seed);
  LabBoard board = BuildBoard(*file);
  // Nodes stand apart on a line, slots side by side, so that moves travel and effects have a place.
  constexpr float kShelfGap = 4.0f, kSlotSpacing = 0.5f;
  float x = 0.0f;
  for (std::size_t s = 0; s < board.nodes.size(); ++s) {
    const float width = static_cast<float>(board.file.shelves[s].capacity) * kSlotSpacing;
    if (board.nodes[s]) {
      board.nodes[s]->transform()->SetPosition({x, 0.0f, 0.0f});
      for (std::size_t i = 0; i < board.nodes[s]->nodeSlots.size(); ++i)
        board.nodes[s]->nodeSlots[i]->transform()->SetLocalPosition({static_cast<float>(i) * kSlotSpacing, 0.0f, 0.0f});
    }
    // Shelves without a node take up room too. A first shelf of capacity 4 is 2 units wide, so the
    // second starts at x = 6.
    x += width + kShelfGap;
  }

  double lastActivity = engine::Time::timeAsDouble();
  engine::Subscriptions subs;
  // Heard before the animation starts the path, so every move is named by the shelf and slot it
  // was found on (a first move that empties its node would otherwise have no shelf left).
  subs.Add(sort::AlgoManager::FoundPath, [&](std::shared_ptr<sort::Path> p) {
    // A path found inside another pass is not played; the outer pass's path is.
    if (!p || p->GetSubPathList().empty() || sort::AlgoManager::IsSearching()) return;
    lastActivity = engine::Time::timeAsDouble();
    nlohmann::ordered_json line;
    line["path"] = MovesJson(board, *p);
    line["score"] = p->GetPathScore();
    out << line.dump() << "\n";
  });
  subs.Add(sort::Node::ItemsClearedAction, [&](sort::Node* node, std::vector<sort::NodeItem*> items) {
    lastActivity = engine::Time::timeAsDouble();
    int shelf = -1;
    // The node is looked up by pointer among the live ones; if it is already gone, the clear is
    // printed with an empty shelf name.
    for (std::size_t s = 0; s < board.nodes.size(); ++s)
      if (board.nodes[s].Get() == node) shelf = static_cast<int>(s);
    nlohmann::ordered_json clear;
    clear["shelf"] = shelf >= 0 ? board.file.shelves[static_cast<std::size_t>(shelf)].name : "";
    clear["colour"] = items.empty() || !items[0] ? 0 : static_cast<int>(items[0]->nodeItemType);
    clear["count"] = static_cast<int>(items.size());
    nlohmann::ordered_json line;
    line["clear"] = std::move(clear);
    out << line.dump() << "\n";
  });
  auto* animation = engine::GameObject::Create("NodeAnimationManager")->AddComponent<sort::NodeAnimationManager>();
  if (hooks.built) hooks.built(board);

  // Nothing plays before the first search (the flag's start value only says no path has played
  // yet); a board with nothing to search is then at rest at once.
  sort::NodeAnimationManager::IsTotalAnimationEnded = true;
  engine::Engine::Tick();  // first frame: the components start
  if (hooks.frame) hooks.frame(board);
  sort::AlgoManager::CurrentLoopCount = 0;
  sort::AlgoManager::NodePlacedAction.Raise(true);
  // Counted from after the first frame, so starting the components does not use up the allowed
  // time.
  const double end = engine::Time::timeAsDouble() + static_cast<double>(seconds);
  constexpr double kRest = 3.0;
  bool rested = false;
  while (engine::Time::timeAsDouble() < end) {
    engine::Engine::Tick();
    if (hooks.frame) hooks.frame(board);
    // Any one of these keeps the board awake: a path still animating, a node animation, a search
    // under way, or a node that is settling.
    bool busy = !sort::NodeAnimationManager::IsTotalAnimationEnded ||
                !sort::NodeAnimationManager::IsAllNodeAnimationEnded || sort::AlgoManager::IsSearching();
    for (const auto& node : board.nodes)
      if (node && node->IsSettling()) busy = true;
    if (busy) {
      lastActivity = engine::Time::timeAsDouble();
      continue;
    }
    // The quiet time runs from the last busy frame, path or clear: if that was at 10 s, the board
    // counts as rested on the first frame at or after 13 s. Any new activity starts the wait
    // again.
    if (engine::Time::timeAsDouble() - lastActivity >= kRest) {
      rested = true;
      if (hooks.rested) hooks.rested(board);
      break;
    }
  }
  // Printed whether the board rested or time ran out, and before Destroy, which would leave no
  // nodes to read.
  out << WriteBoardFile(board.Snapshot()) << "\n";
  // The handlers refer to locals of this function, so they are dropped before the teardown can
  // raise anything.
  subs.Clear();
  board.Destroy();
  engine::Destroy(animation->gameObject());
  if (!rested) {
    err << "lab: stopped after " << seconds << " s of game time before the board came to rest\n";
    return 3;
  }
  return 0;
}

}  // namespace lab
