/*
 * Declares how an occupant is recorded on a tile and cleared from it, so that placing code need
 * not know the tile's class.
 */
#pragma once

namespace Main::Scripts::GridSystem {
class FGrid;
}

namespace Main::Scripts::Interfaces {

class IPlaceableObject;

// One cell of a placement grid.
class IPlaceableTile {
 public:
  virtual ~IPlaceableTile() = default;
  virtual void SetPlacedObject(IPlaceableObject* placeableTile) = 0;
  virtual void SetPlacedObjectNull(IPlaceableObject* placeableTile) = 0;
  virtual void ClearTile() = 0;
  virtual GridSystem::FGrid* GetFGrid() = 0;
};

}  // namespace Main::Scripts::Interfaces
