#pragma once
#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

#include "board/IPlaceableObject.h"
#include "board/IPlaceableTile.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace Main::Scripts::GridSystem {

class FGrid;

// One cell of the placement grid, owned by its grid.
class FTile : public Interfaces::IPlaceableTile {
 public:
  FGrid* fGrid = nullptr;
  std::int32_t XIndex = 0;
  std::int32_t YIndex = 0;
  glm::vec3 LocalPos{0.0f};
  bool IsActive = true;
  std::vector<FTile*> neighbours;

  // The placed object, or null; an object whose scene object has been destroyed reads as gone.
  Interfaces::IPlaceableObject* PlacedObject() const;
  bool IsEmpty() const { return PlacedObject() == nullptr; }
  glm::vec3 WorldPos() const;

  void AddNeighbour(FTile* fTile);
  void SetPlacedObject(Interfaces::IPlaceableObject* placeableObject) override;
  void SetPlacedObjectNull(Interfaces::IPlaceableObject* placeableObject) override;
  void ClearTile() override;
  FGrid* GetFGrid() override { return fGrid; }
  std::int32_t GetX() const { return XIndex; }
  std::int32_t GetY() const { return YIndex; }

 private:
  Interfaces::IPlaceableObject* _placedObject = nullptr;
  // Set when the placed object is also an engine object, so that its destruction empties the tile.
  engine::Ref<engine::Object> _placedEngineObject;
  bool _placedIsEngineObject = false;
};

}  // namespace Main::Scripts::GridSystem
