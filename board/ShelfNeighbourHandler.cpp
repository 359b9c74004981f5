/*
 * Switches the trigger volumes on and off and turns each overlap with another shelf's body into an
 * entry in this shelf's neighbour list.
 */
#include "board/ShelfNeighbourHandler.h"

#include "board/Shelf.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace Main::Scripts::Sort::Shelf {

void ShelfNeighbourHandler::OpenColliders() {
  if (triggers) triggers->SetActive(true);
}

void ShelfNeighbourHandler::CloseColliders() {
  if (triggers) triggers->SetActive(false);
}

void ShelfNeighbourHandler::OnTriggerEnter(engine::Collider* other) {
  // Overlaps reported while the volumes are inactive do not count as neighbours.
  if (!triggers || !triggers->activeInHierarchy() || !shelf || !other) return;
  engine::Rigidbody* body = other->attachedRigidbody();
  if (!body) return;
  if (auto* neighbour = body->gameObject()->GetComponent<Shelf>()) shelf->TryAddNeighbour(neighbour);
}

}  // namespace Main::Scripts::Sort::Shelf
