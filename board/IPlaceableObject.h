/*
 * Declares what an object must offer to stand on grid tiles; the calls take lists, so one object
 * can cover several tiles.
 */
#pragma once
#include <vector>

namespace engine {
class Transform;
}

namespace Main::Scripts::Interfaces {

// Declared only, since the two interfaces name each other through pointers.
class IPlaceableTile;

// Something that occupies tiles of a placement grid.
class IPlaceableObject {
 public:
  virtual ~IPlaceableObject() = default;
  virtual void Place(const std::vector<IPlaceableTile*>& tiles) = 0;
  virtual void Remove(const std::vector<IPlaceableTile*>& tiles) = 0;
  virtual void SetPlacedTile(const std::vector<IPlaceableTile*>& tiles) = 0;
  virtual void SetPlacedTileNull(const std::vector<IPlaceableTile*>& tiles) = 0;
  virtual engine::Transform* GetTransform() = 0;
};

}  // namespace Main::Scripts::Interfaces
