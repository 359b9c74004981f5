/*
 * Turns the flag mask into placed cells and links them. GenerateHexagonalGrid makes every cell
 * first, then SetNeighbours lets each look up the others through GetHexTile, and GenerateHolder
 * finally parents and centres them. The list _generatedTiles backs these lookups, so linking
 * before it is filled would miss neighbours.
 */
#include "hexsort/GridHandler.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace Main::Scripts::CairnSortAlgorithm::Scripts::Grid::Controller {

// Negative sizes become 0 and give an empty mask. The flags are sized from the clamped members,
// which must stay declared before flags_.
HexagonalGridMask::HexagonalGridMask(std::int32_t columns, std::int32_t rows, bool value)
    : columns_(std::max(0, columns)), rows_(std::max(0, rows)),
      flags_(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_), value) {}

bool HexagonalGridMask::Get(std::int32_t column, std::int32_t row) const {
  if (column < 0 || row < 0 || column >= columns_ || row >= rows_) return false;
  // Flags are stored row by row: column 1 of row 2 in a 3-column mask is index 7.
  return flags_[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(column)];
}

void HexagonalGridMask::Set(std::int32_t column, std::int32_t row, bool value) {
  if (column < 0 || row < 0 || column >= columns_ || row >= rows_) return;
  flags_[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(column)] = value;
}

std::int32_t HexagonalGridMask::CountSet() const {
  return static_cast<std::int32_t>(std::count(flags_.begin(), flags_.end(), true));
}

void GridHandler::GenerateHexagonalGrid() {
  _generatedTiles.clear();
  std::vector<engine::Transform*> created;
  const std::int32_t C = hexagonalGrid.Columns(), R = hexagonalGrid.Rows();
  // The spacing corrections divide by C - 1; a one-column board is built without them.
  float spread = 0.0f;
  if (C > 1) spread = 1.0f / static_cast<float>(C - 1);
  else if (C == 1 && hexagonalGrid.CountSet() > 0)
    engine::Debug::LogError("GridHandler: a one-column mask is not supported; its cells are placed without the spacing correction", this);
  for (std::int32_t i = 0; i < R; ++i) {
    for (std::int32_t j = 0; j < C; ++j) {
      // Rows are read from the bottom up: with R = 3, i = 0 reads mask row 2.
      if (!hexagonalGrid.Get(j, R - 1 - i)) continue;
      Base::GridCell* cell = tile.Instantiate(nullptr);
      if (!cell) {
        engine::Debug::LogError("GridHandler: the cell template made no cell; the grid stops here", this);
        // The cells made so far are still linked and gathered, so a failure leaves a smaller but
        // connected board.
        SetNeighbours();
        GenerateHolder(created, {C, R}, HolderName);
        return;
      }
      created.push_back(cell->transform());
      cell->Init({i, j});
      _generatedTiles.emplace_back(cell);
      const float fi = static_cast<float>(i), fj = static_cast<float>(j);
      // Odd rows sit 0.4 further right. In a 3 by 3 mask spread is 0.5, so cell (1,1) gets x =
      // 0.85 + 0.4 - 0.035 = 1.215 and z = 0.85 - 0.13 + 0.06 = 0.78.
      const float x = 0.85f * fj + ((i % 2) != 0 ? 0.4f : 0.0f) - 0.07f * spread;
      const float z = 0.85f * fi - 0.13f * fi + (0.12f * spread) * fi;
      cell->transform()->SetPosition({x, 0.0f, z});
    }
  }
  SetNeighbours();
  GenerateHolder(created, {C, R}, HolderName);
}

// A linear search; null for a coordinate whose mask flag was unset or whose cell is gone.
Base::GridCell* GridHandler::GetHexTile(Base::Vector2Int gridCoordinate) const {
  for (const auto& cell : _generatedTiles)
    if (cell && cell->gridCoordinate == gridCoordinate) return cell.Get();
  return nullptr;
}

void GridHandler::SetNeighbours() {
  for (const auto& cell : _generatedTiles)
    if (cell) cell->FindNeighbour();
}

engine::GameObject* GridHandler::GenerateHolder(const std::vector<engine::Transform*>& objects, glm::ivec2 gridSize,
                                                const std::string& holderName) {
  // Looked up before the new holder exists, because both carry the same name.
  if (engine::GameObject* old = engine::GameObject::Find(holderName)) engine::Destroy(old);
  auto* holder = engine::GameObject::Create(holderName);
  holder->transform()->SetPosition(
      {static_cast<float>(gridSize.x - 1) * 0.5f, 0.0f, static_cast<float>(gridSize.y - 1) * 0.5f});
  // The cells keep their world positions while being attached, so moving the holder to the origin
  // afterwards shifts them all: by -1 in x and z for a 3 by 3 mask.
  for (engine::Transform* t : objects) t->SetParent(holder->transform(), true);
  holder->transform()->SetPosition({0.0f, 0.0f, 0.0f});
  return holder;
}

}  // namespace Main::Scripts::CairnSortAlgorithm::Scripts::Grid::Controller
