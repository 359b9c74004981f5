#include "content/scenes/CarriedNode.h"

#include "board/BoardFeedback.h"
#include "board/Node.h"
#include "board/NodeStatus.h"
#include "content/prefabs/BoardPrefabs.h"
#include "content/prefabs/TutorialPrefab.h"
#include "engine/core/GameObject.h"
#include "engine/render/Renderer.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenShortcuts.h"

#include <glm/geometric.hpp>

namespace content {

namespace sort = Main::Scripts::Sort;

void CarriedNode::OnEnable() {
  _subscriptions.Clear();
  _subscriptions.Add(sort::BoardFeedback::NodePickedUp, [this](sort::Node* node) {
    if (!node) return;
    // A node picked up while still on its way home: the hand has it now.
    engine::Tweens::Kill(static_cast<const void*>(node->transform()));
    _carried = node;
    _lastCarried = node->transform()->position();
    SetLayer(node, kCarriedLayer);
    // The tutorial's hand steps aside while the player's own does the move.
    if (auto* hand = engine::GameObject::Find(kTutorialHandModelName)) {
      _hiddenHand = hand;
      hand->SetActive(false);
    }
  });
  // Raised before the board puts the node back: the way home starts once it has, this frame.
  _subscriptions.Add(sort::BoardFeedback::NodeDropRefused, [this] { _refused = true; });
}

void CarriedNode::OnDisable() {
  _subscriptions.Clear();
  _carried = nullptr;
  _refused = false;
}

void CarriedNode::LateUpdate() {
  sort::Node* node = _carried.Get();
  if (!node) return;
  if (_refused) {
    _refused = false;
    ReturnHome();
    return;
  }
  const auto* status = node->Status();
  if (status && status->nodeStatus == Main::Scripts::Input::NodeStatus::Status::Drag) {
    _lastCarried = node->transform()->position();
    return;
  }
  // Placed, or sent home without a refusal (a cancelled drag): back among the books.
  SetLayer(node, kBookLayer);
  _carried = nullptr;
  ShowHand();
}

void CarriedNode::ShowHand() {
  if (auto* hand = _hiddenHand.Get()) hand->SetActive(true);
  _hiddenHand = nullptr;
}

void CarriedNode::SetLayer(sort::Node* node, int layer) {
  // Once per pick-up and drop, not per frame.
  node->ForEachComponentInChildren<engine::Renderer>([layer](engine::Renderer* r) { r->sortingOrder = layer; }, true);
}

void CarriedNode::ReturnHome() {
  sort::Node* node = _carried.Get();
  if (!node) return;
  SetLayer(node, kBookLayer);
  _carried = nullptr;
  ShowHand();
  // The board has put it back in its holder already; it travels there from where it was let go,
  // overshooting a little, then shakes its head.
  engine::Transform* t = node->transform();
  const glm::vec3 home = t->localPosition();
  if (glm::distance(t->position(), _lastCarried) < 1e-3f) return;  // let go at home: nothing to show
  t->SetPosition(_lastCarried);
  engine::LocalMoveTo(t, home, kReturnSeconds).SetEase(engine::Ease::OutBack).SetLink(node->gameObject());
  ShakeHead(node, kReturnSeconds);
}

void ShakeHead(sort::Node* node, float delay) {
  if (!node) return;
  // An even count of swings ends where it began: upright.
  engine::SweepEulerAngles(node->transform(), {0.0f, 0.0f, 0.0f}, {0.0f, 9.0f, 0.0f}, 0.09f)
      .SetDelay(delay)
      .SetLoops(4, engine::LoopType::Yoyo)
      .SetLink(node->gameObject());
}

}  // namespace content
