#include "level/BookHolder.h"

namespace Main::Scripts::Sort::BookHolder {

void BookHolder::SetNode(Node* node) {
  // A holder listens to one node at a time.
  _placed.Clear();
  _node = node;
  if (node) _placed.Add(node->Placed, [this] { SetNodeNull(); });
}

void BookHolder::SetNodeNull() {
  _placed.Clear();
  _node = nullptr;
}

}  // namespace Main::Scripts::Sort::BookHolder
