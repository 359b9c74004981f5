#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace Main::Scripts::Sort::Shelf {

class Shelf;

// Finds the shelf's neighbours with short-lived trigger volumes. It sits on the shelf's own object
// (the one with the physics body), where the body's trigger reports arrive.
class ShelfNeighbourHandler : public engine::Component {
 public:
  // Holds the neighbour trigger volumes; inactive except while neighbours are being discovered.
  engine::Ref<engine::GameObject> triggers;
  engine::Ref<Shelf> shelf;

  void OpenColliders();
  void CloseColliders();

  void OnTriggerEnter(engine::Collider* other) override;
};

}  // namespace Main::Scripts::Sort::Shelf
