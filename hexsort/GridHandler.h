#pragma once
// The hex board: generates its cells from a flag mask, one per set flag, and links each cell to its
// existing neighbours.
#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "common/Singleton.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "hexsort/GridCell.h"

namespace Main::Scripts::CairnSortAlgorithm::Scripts::Grid::Controller {

// A two-dimensional flag mask: columns by rows, row 0 drawn at the top.
class HexagonalGridMask {
 public:
  HexagonalGridMask() : HexagonalGridMask(3, 3, true) {}
  HexagonalGridMask(std::int32_t columns, std::int32_t rows, bool value = false);

  std::int32_t Columns() const { return columns_; }
  std::int32_t Rows() const { return rows_; }
  // False outside the mask.
  bool Get(std::int32_t column, std::int32_t row) const;
  void Set(std::int32_t column, std::int32_t row, bool value);
  std::int32_t CountSet() const;

 private:
  std::int32_t columns_ = 0;
  std::int32_t rows_ = 0;
  std::vector<bool> flags_;
};

class GridHandler : public Singleton<GridHandler> {
 public:
  static constexpr const char* HolderName = "HexagonalGrid";

  // Authored.
  HexagonalGridMask hexagonalGrid;
  engine::PrefabComponent<Base::GridCell> tile;

  const std::vector<engine::Ref<Base::GridCell>>& GeneratedTiles() const { return _generatedTiles; }

  // Builds the cells of the mask under one "HexagonalGrid" object (replacing an earlier one), each
  // named and placed by its coordinate, then links the neighbours.
  void GenerateHexagonalGrid();
  Base::GridCell* GetHexTile(Base::Vector2Int gridCoordinate) const;
  void SetNeighbours();
  // Gathers the objects under a fresh holder of that name, shifted so the mask's middle is the origin.
  static engine::GameObject* GenerateHolder(const std::vector<engine::Transform*>& objects, glm::ivec2 gridSize,
                                            const std::string& holderName);

 private:
  std::vector<engine::Ref<Base::GridCell>> _generatedTiles;
};

}  // namespace Main::Scripts::CairnSortAlgorithm::Scripts::Grid::Controller
