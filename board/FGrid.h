#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/vec3.hpp>

#include "board/FTile.h"
#include "common/Singleton.h"
#include "engine/core/Event.h"

namespace Main::Scripts::Sort::Shelf {
class Shelf;
}

namespace Main::Scripts::GridSystem {

// A rectangular placement grid in the XZ plane. The level flow places shelves where the scene
// puts them; the grid is there for boards laid out cell by cell.
class FGrid : public Singleton<FGrid> {
 public:
  engine::Event<Interfaces::IPlaceableObject*, Interfaces::IPlaceableTile*> OnObjectPlacedOnTileInGrid;
  engine::Event<Interfaces::IPlaceableObject*, Interfaces::IPlaceableTile*> OnObjectRemovedOnTileInGrid;
  engine::Event<> OnInitDone;

  float size = 1.0f;
  std::int32_t width = 1;
  std::int32_t height = 1;
  float XOffset = 0.0f;
  float YOffset = 0.0f;
  bool drawOnGizmos = false;  // editor drawing only
  float scaleOnGizmos = 1.0f;

  // Tiles[x][y]; empty entries until the grid is initialised on its first frame.
  std::vector<std::vector<std::unique_ptr<FTile>>> Tiles;

  void Awake() override;
  void Start() override;

  void InitializeGrid();
  bool IsInitialized() const { return _fGridInitialized; }

  FTile* GetFTile(std::int32_t x, std::int32_t y) const;
  FTile* GetTile(const FTile* fTile, std::int32_t x, std::int32_t y) const;
  std::vector<Sort::Shelf::Shelf*> GetViableNeighbours(const FTile* tile) const;
  FTile* FindEmptySlot() const;
  FTile* GetNearestFTileOnFGrid(const glm::vec3& position) const;
  FTile* GetNearestFTileOnFGridNoOffset(const glm::vec3& position) const;
  void ClearTile(FTile* tile);

 private:
  FTile* Nearest(const glm::vec3& position, float offsetX, float offsetZ) const;
  bool InGrid(std::int64_t x, std::int64_t y) const;

  bool _fGridInitialized = false;
};

}  // namespace Main::Scripts::GridSystem
