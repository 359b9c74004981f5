/*
 * Keeps track of what stands on one grid cell. The raw interface pointer is stored beside a Ref to
 * the same object, and PlacedObject consults the Ref before handing the pointer out.
 */
#include "board/FTile.h"

#include <algorithm>

#include "board/FGrid.h"
#include "engine/core/Transform.h"

namespace Main::Scripts::GridSystem {

Interfaces::IPlaceableObject* FTile::PlacedObject() const {
  // The flag tells a destroyed engine object from one that never was an engine object, whose Ref
  // is null from the start.
  if (_placedIsEngineObject && !_placedEngineObject) return nullptr;
  return _placedObject;
}

glm::vec3 FTile::WorldPos() const {
  const glm::vec3 gridPos = fGrid ? fGrid->transform()->position() : glm::vec3(0.0f);
  return gridPos + LocalPos;
}

void FTile::AddNeighbour(FTile* fTile) {
  if (!fTile || fTile == this) return;
  if (std::find(neighbours.begin(), neighbours.end(), fTile) == neighbours.end()) neighbours.push_back(fTile);
}

void FTile::SetPlacedObject(Interfaces::IPlaceableObject* placeableObject) {
  _placedObject = placeableObject;
  auto* object = dynamic_cast<engine::Object*>(placeableObject);
  _placedIsEngineObject = object != nullptr;
  _placedEngineObject = object;
}

// The argument is ignored: the tile is emptied whichever object is passed.
void FTile::SetPlacedObjectNull(Interfaces::IPlaceableObject*) { ClearTile(); }

void FTile::ClearTile() {
  _placedObject = nullptr;
  _placedEngineObject = nullptr;
  _placedIsEngineObject = false;
}

}  // namespace Main::Scripts::GridSystem
