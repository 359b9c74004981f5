/*
 * Picks the contents that the next node on each holder is built from. Enabling takes the current
 * level's record, gives it its difficulty row and listens to the node supply, which announces a
 * coming creation with a flag. The flag leads SetBookHoldersData either to fresh draws or to the
 * record's own first contents, and entry i of the result is copied to holder i. The remaining
 * methods read the holders back and change nothing.
 */
#include "level/BookHolderHandler.h"

#include <algorithm>
#include <string>

#include "board/AllNodes.h"
#include "engine/core/Log.h"
#include "level/NodeCreatorManager.h"
#include "level/RandomItem.h"
#include "level/ReferenceManager.h"

namespace Main::Scripts::Sort::BookHolder {

void BookHolderHandler::OnEnable() {
  auto* manager = ReferenceManager::Instance();
  _levelData = manager ? manager->GetCurrentLevelData() : nullptr;
  if (_levelData) {
    // The table held by the level list goes first; the shared one stands in when the list or its
    // table is null.
    auto* table = manager->leveData ? manager->leveData->difficultyDataSo : nullptr;
    _levelData->SetMode(table ? *table : *Randomizer::DifficultyDataSo::Shared());
  } else {
    engine::Debug::LogError("BookHolderHandler: no level record; the holders stay empty", this);
  }
  Subscribe();
}

void BookHolderHandler::Start() {
  // The supply may have been built after this handler was enabled.
  if (_subscriptions.Empty()) Subscribe();
}

void BookHolderHandler::Subscribe() {
  if (!_subscriptions.Empty()) return;
  if (auto* supply = NodeCreatorManager::Instance())
    _subscriptions.Add(supply->BeforeCreation, [this](bool isRandom) { SetBookHoldersData(isRandom); });
}

void BookHolderHandler::OnDisable() { _subscriptions.Clear(); }

void BookHolderHandler::SetBookHoldersData(bool isRandom) {
  if (!_levelData) {
    engine::Debug::LogError("BookHolderHandler: no level record to fill the holders from", this);
    return;
  }
  if (isRandom) {
    // Drawn into the kept contents (the draws read the board, never these): one per holder, in order.
    static const std::vector<engine::Ref<Node>> kNone;
    auto* registry = AllNodes::Instance();
    const auto& board = registry ? registry->allPlacedNodeList : kNone;
    // The resize keeps entries that already exist, together with their item storage.
    stationaryData.resize(bookHolders.size());
    for (std::size_t i = 0; i < bookHolders.size(); ++i)
      Randomizer::RandomItem::GetRandomNodeItemDataInto(board, *_levelData, stationaryData[i]);
  } else {
    stationaryData = _levelData->stationaryData;
  }
  // Only the record's contents can fall short, since the draws were just sized to the holders. On
  // this return the holders keep the data they had.
  if (stationaryData.size() < bookHolders.size()) {
    engine::Debug::LogError("BookHolderHandler: " + std::to_string(stationaryData.size()) + " contents for " +
                                std::to_string(bookHolders.size()) + " holders; the holders are not filled",
                            this);
    return;
  }
  // Room for the largest node the level draws (its count is exclusive), so that the refills'
  // draws and copies stay in kept storage; the first fill makes it.
  const auto room = static_cast<std::size_t>(std::max(_levelData->maxItemCount, 0));
  for (std::size_t i = 0; i < bookHolders.size(); ++i) {
    stationaryData[i].items.reserve(room);
    if (auto* holder = bookHolders[i].Get()) {
      holder->data.items.reserve(room);
      holder->SetData(stationaryData[i]);
    }
  }
}

BookHolder* BookHolderHandler::GetBookHolder(int i) const {
  if (i < 0 || static_cast<std::size_t>(i) >= bookHolders.size()) return nullptr;
  return bookHolders[static_cast<std::size_t>(i)].Get();
}

// A holder whose object is gone counts as empty, and with no holders at all the answer is true.
bool BookHolderHandler::CheckBookHoldersEmpty() const {
  for (const auto& ref : bookHolders)
    if (ref && !ref->IsEmpty()) return false;
  return true;
}

std::vector<std::int32_t> BookHolderHandler::GetBookHoldersItemCount() const {
  std::vector<std::int32_t> counts;
  GetBookHoldersItemCount(counts);
  return counts;
}

// Holders without a node leave no gap: with 3 items, no node and 2 items the result is 3, 2, so a
// position here is not a holder index.
void BookHolderHandler::GetBookHoldersItemCount(std::vector<std::int32_t>& counts) const {
  counts.clear();
  for (const auto& ref : bookHolders)
    if (ref && !ref->IsEmpty()) counts.push_back(static_cast<std::int32_t>(ref->data.items.size()));
}

}  // namespace Main::Scripts::Sort::BookHolder
