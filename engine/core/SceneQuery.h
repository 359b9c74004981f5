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

template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
  std::vector<T*> out;
  for (Component* c : detail::AllComponents_()) {
    if (c->IsDestroyed()) continue;
    if (!includeInactive && !c->gameObject()->activeInHierarchy()) continue;
    if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
  }
  return out;
}

}  // namespace engine
