/*
 * Builds a width by height table of tiles in the XZ plane and answers look-ups by index, by step
 * from a tile and by world position. Awake sizes the table with null entries; Start fills it once
 * through InitializeGrid and then raises OnInitDone, so a look-up made in between gives null even
 * for an index in range. The table owns the tiles and callers get bare pointers.
 */
#include "board/FGrid.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "board/Shelf.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

namespace Main::Scripts::GridSystem {

void FGrid::Awake() {
  if (width < 0 || height < 0) {
    engine::Debug::LogError("FGrid \"" + gameObject()->name + "\": width and height must not be negative (" +
                            std::to_string(width) + " x " + std::to_string(height) + "); the grid stays empty");
    width = std::max(width, 0);
    height = std::max(height, 0);
  }
  // The look-ups check indices against width and height, not against the table, so neither may
  // grow after this point.
  Tiles.clear();
  Tiles.resize(static_cast<std::size_t>(width));
  for (auto& column : Tiles) column.resize(static_cast<std::size_t>(height));
}

void FGrid::Start() { InitializeGrid(); }

void FGrid::InitializeGrid() {
  // A second run would replace the tiles and leave pointers handed out earlier dangling.
  if (_fGridInitialized) return;
  _fGridInitialized = true;
  const glm::vec3 right(1.0f, 0.0f, 0.0f);
  const glm::vec3 forward(0.0f, 0.0f, 1.0f);
  for (std::int32_t x = 0; x < width; ++x) {
    for (std::int32_t y = 0; y < height; ++y) {
      auto tile = std::make_unique<FTile>();
      tile->fGrid = this;
      tile->IsActive = true;
      tile->XIndex = x;
      tile->YIndex = y;
      // Relative to the grid's own position: with size 2 and XOffset 0.5, column 3 lies at x = 0.5
      // + 3 * 2 = 6.5.
      tile->LocalPos = right * XOffset + forward * YOffset + right * (static_cast<float>(x) * size) +
                       forward * (static_cast<float>(y) * size);
      Tiles[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)] = std::move(tile);
    }
  }
  OnInitDone.Raise();
}

bool FGrid::InGrid(std::int64_t x, std::int64_t y) const { return x >= 0 && x < width && y >= 0 && y < height; }

FTile* FGrid::GetFTile(std::int32_t x, std::int32_t y) const {
  if (x < 0 || x >= width) {
    engine::Debug::Log("X index out of range");
    return nullptr;
  }
  if (y < 0 || y >= height) {
    engine::Debug::Log("Y index out of range");
    return nullptr;
  }
  return Tiles[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)].get();
}

FTile* FGrid::GetTile(const FTile* fTile, std::int32_t x, std::int32_t y) const {
  if (!fTile) return nullptr;
  // Widened to 64 bits so that a large step cannot overflow before InGrid has checked it.
  const std::int64_t tx = static_cast<std::int64_t>(fTile->XIndex) + x;
  const std::int64_t ty = static_cast<std::int64_t>(fTile->YIndex) + y;
  if (!InGrid(tx, ty)) return nullptr;
  return Tiles[static_cast<std::size_t>(tx)][static_cast<std::size_t>(ty)].get();
}

// Looks at the four cells sharing a side with the tile, not at the diagonals; a null tile gives an
// empty list.
std::vector<Sort::Shelf::Shelf*> FGrid::GetViableNeighbours(const FTile* tile) const {
  std::vector<Sort::Shelf::Shelf*> shelves;
  static constexpr std::int32_t kOffsets[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  for (const auto& o : kOffsets) {
    FTile* neighbour = GetTile(tile, o[0], o[1]);
    if (!neighbour || !neighbour->IsActive || neighbour->IsEmpty()) continue;
    shelves.push_back(dynamic_cast<Sort::Shelf::Shelf*>(neighbour->PlacedObject()));
  }
  return shelves;
}

FTile* FGrid::FindEmptySlot() const {
  // Runs along x first: with width 3, tile (2, 0) is tried before (0, 1).
  for (std::int32_t y = 0; y < height; ++y)
    for (std::int32_t x = 0; x < width; ++x) {
      FTile* tile = Tiles[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)].get();
      if (tile && tile->IsEmpty()) return tile;
    }
  return nullptr;
}

FTile* FGrid::Nearest(const glm::vec3& position, float offsetX, float offsetZ) const {
  if (width <= 0 || height <= 0) return nullptr;
  // Written as a negation so that a NaN size is refused as well.
  if (!(size > 0.0f) || !std::isfinite(size)) {
    engine::Debug::LogError("FGrid \"" + gameObject()->name + "\": tile size must be above 0; no nearest tile");
    return nullptr;
  }
  const glm::vec3 origin = transform()->position();
  // With size 2, no offset and 4 columns, 5 units along gives 2.5 and column 2, while 9 units
  // gives 4.5, is clamped to 4 and ends at column 3. A position off the grid therefore yields an
  // edge tile.
  const auto index = [&](float along, float gridAlong, float offset, std::int32_t count) {
    const float raw = (along - gridAlong - offset) / size;
    // A NaN would pass through the clamp, and converting it to an integer is undefined.
    if (!std::isfinite(raw)) return std::int32_t{0};
    // Halves go to the even neighbour; the clamp comes before the conversion so nothing overflows.
    const float rounded = std::nearbyint(std::clamp(raw, -1.0f, static_cast<float>(count)));
    return std::clamp(static_cast<std::int32_t>(rounded), std::int32_t{0}, count - 1);
  };
  const std::int32_t x = index(position.x, origin.x, offsetX, width);
  const std::int32_t y = index(position.z, origin.z, offsetZ, height);
  return Tiles[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)].get();
}

FTile* FGrid::GetNearestFTileOnFGrid(const glm::vec3& position) const { return Nearest(position, XOffset, YOffset); }
FTile* FGrid::GetNearestFTileOnFGridNoOffset(const glm::vec3& position) const { return Nearest(position, 0.0f, 0.0f); }

void FGrid::ClearTile(FTile* tile) {
  if (tile) tile->ClearTile();
}

}  // namespace Main::Scripts::GridSystem
