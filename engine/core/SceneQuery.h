#pragma once
// Look-ups over the active objects of every loaded scene, in creation order.
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace engine {

namespace detail {
// Every component in creation order, destroyed ones until the end of the frame.
const std::vector<Component*>& AllComponents_();
}  // namespace detail

template <class T>
T* FindObjectOfType(bool includeInactive = false) {
  for (Component* c : detail::AllComponents_()) {
    if (c->IsDestroyed()) continue;
    if (!includeInactive && !c->gameObject()->activeInHierarchy()) continue;
    if (auto* t = dynamic_cast<T*>(c)) return t;
  }
  return nullptr;
}

// The same into a caller's list (cleared first), so that a caller asking every frame keeps its room.
template <class T>
void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) {
  out.clear();
  for (Component* c : detail::AllComponents_()) {
    if (c->IsDestroyed()) continue;
    if (!includeInactive && !c->gameObject()->activeInHierarchy()) continue;
    if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
  }
}

template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
  std::vector<T*> out;
  FindObjectsOfType(out, includeInactive);
  return out;
}

}  // namespace engine
