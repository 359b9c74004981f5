/*
 * Lights the shelves around the one a carried node hovers over. The pick-up event stores the node,
 * Update casts from it while its status is Drag, and Light swaps the lit set when the hovered
 * shelf changes. _lit remembers what was switched on, so exactly that is switched off.
 */
#include "content/scenes/NeighbourHint.h"

#include "board/BoardFeedback.h"
#include "board/Node.h"
#include "board/NodeRaycaster.h"
#include "board/NodeStatus.h"
#include "board/Shelf.h"
#include "content/prefabs/ShelfPrefab.h"
#include "engine/core/GameObject.h"

namespace content {

namespace shelf = Main::Scripts::Sort::Shelf;
namespace input = Main::Scripts::Input;

void NeighbourHint::OnEnable() {
  _subscriptions.Clear();
  _subscriptions.Add(Main::Scripts::Sort::BoardFeedback::NodePickedUp, [this](Main::Scripts::Sort::Node* node) {
    _carried = node ? node->GetComponent<input::NodeStatus>() : nullptr;
  });
}

void NeighbourHint::Update() {
  if (!_carried && _lit.empty() && !_hovered) return;  // the usual frame: nothing carried
  shelf::Shelf* hovered = nullptr;
  if (_carried && _carried->nodeStatus == input::NodeStatus::Status::Drag) {
    if (auto* caster = _carried->GetComponent<input::NodeRaycaster>())
      if (auto hit = caster->ShellHoverCast())
        if (hit->rigidbody) hovered = hit->rigidbody->gameObject()->GetComponent<shelf::Shelf>();
  } else {
    _carried = nullptr;
  }
  // The second test clears shelves still lit when both the old and the new hover read as null.
  if (hovered != _hovered.Get() || (!hovered && !_lit.empty())) Light(hovered);
}

void NeighbourHint::OnDisable() {
  _subscriptions.Clear();
  _carried = nullptr;
  Light(nullptr);
}

void NeighbourHint::Light(shelf::Shelf* hovered) {
  // Old hints go off first, so a shelf neighbouring both hovers ends up lit.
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
