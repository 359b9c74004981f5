/*
 * Subscribes to the sibling node's InitDone while enabled; with no node on the object nothing is
 * subscribed.
 */
#include "board/NodeColliderSizeHandler.h"

#include "board/Node.h"

namespace Main::Scripts::Input {

void NodeColliderSizeHandler::OnEnable() {
  _node = GetComponent<Sort::Node>();
  if (_node) _subscriptions.Add(_node->InitDone, [this] { SetScaleByItemCount(); });
}

void NodeColliderSizeHandler::OnDisable() { _subscriptions.Clear(); }

}  // namespace Main::Scripts::Input
