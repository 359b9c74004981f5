#include "content/scenes/NeighbourHint.h"

#include "board/NodeRaycaster.h"
#include "board/NodeStatus.h"
#include "board/Shelf.h"
#include "content/prefabs/ShelfPrefab.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneQuery.h"

namespace content {

namespace shelf = Main::Scripts::Sort::Shelf;
namespace input = Main::Scripts::Input;

void NeighbourHint::Update() {
  shelf::Shelf* hovered = nullptr;
  for (input::NodeStatus* status : engine::FindObjectsOfType<input::NodeStatus>()) {
    if (status->nodeStatus != input::NodeStatus::Status::Drag) continue;
    auto* caster = status->GetComponent<input::NodeRaycaster>();
    if (!caster) continue;
    if (auto hit = caster->ShellHoverCast())
      if (hit->rigidbody) hovered = hit->rigidbody->gameObject()->GetComponent<shelf::Shelf>();
    break;  // one finger, one dragged node
  }
  if (hovered != _hovered.Get() || (!hovered && !_lit.empty())) Light(hovered);
}

void NeighbourHint::OnDisable() { Light(nullptr); }

void NeighbourHint::Light(shelf::Shelf* hovered) {
  for (auto& s : _lit) SetHint(s.Get(), false);
  _lit.clear();
  _hovered = hovered;
  if (!hovered) return;
  for (const auto& n : hovered->NeighbourShelves()) {
    if (!n || n.Get() == hovered) continue;
    SetHint(n.Get(), true);
    _lit.push_back(n);
  }
}

void NeighbourHint::SetHint(shelf::Shelf* s, bool on) {
  if (!s) return;
  if (engine::Transform* hint = s->transform()->Find(kNeighbourHintName)) hint->gameObject()->SetActive(on);
}

}  // namespace content
