#pragma once
#include <cstdint>
#include <vector>

#include "board/NodeItemData.h"
#include "common/Singleton.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "level/BookHolder.h"
#include "level/LevelData.h"

namespace Main::Scripts::Sort::BookHolder {

// Chooses what the holders' nodes are built from: the level's first contents at the start, freshly
// generated ones at every refill.
class BookHolderHandler : public Singleton<BookHolderHandler> {
 public:
  std::vector<engine::Ref<BookHolder>> bookHolders;  // authored, in order; the scene has three

  void OnEnable() override;
  void OnDisable() override;
  void Start() override;

  void SetBookHoldersData(bool isRandom);
  BookHolder* GetBookHolder(int i) const;
  bool CheckBookHoldersEmpty() const;
  // For each holder still holding a node: the item count of the contents it was built from.
  std::vector<std::int32_t> GetBookHoldersItemCount() const;
  // The same into `counts` (cleared first), which keeps its storage: for checks made every frame.
  void GetBookHoldersItemCount(std::vector<std::int32_t>& counts) const;

  const std::vector<NodeItemData>& StationaryData() const { return stationaryData; }
  Randomizer::LevelData* LevelData() const { return _levelData; }

 private:
  void Subscribe();

  Randomizer::LevelData* _levelData = nullptr;
  std::vector<NodeItemData> stationaryData;
  engine::Subscriptions _subscriptions;
};

}  // namespace Main::Scripts::Sort::BookHolder
