#include "engine/ui/AlphaGroup.h"

#include <algorithm>

#include "engine/core/GameObject.h"

namespace engine::ui {

namespace {
// Visits the enabled groups from the object upwards until one ignores its parents; stops early when
// `visit` answers false.
template <class F>
void ForGroups(const GameObject* go, F&& visit) {
  for (const Transform* t = go ? go->transform() : nullptr; t; t = t->parent()) {
    bool stop = false;
    for (AlphaGroup* g : t->gameObject()->GetComponents<AlphaGroup>()) {
      if (!g->enabled()) continue;
      if (!visit(*g)) return;
      stop = stop || g->ignoreParentGroups;
    }
    if (stop) return;
  }
}
}  // namespace

float AlphaGroup::CombinedAlpha(const GameObject* go) {
  float a = 1.0f;
  ForGroups(go, [&](const AlphaGroup& g) {
    a *= std::clamp(g.alpha, 0.0f, 1.0f);
    return true;
  });
  return a;
}

bool AlphaGroup::AllowsRaycasts(const GameObject* go) {
  bool ok = true;
  ForGroups(go, [&](const AlphaGroup& g) {
    ok = g.blocksRaycasts;
    return ok;
  });
  return ok;
}

bool AlphaGroup::AllowsInteraction(const GameObject* go) {
  bool ok = true;
  ForGroups(go, [&](const AlphaGroup& g) {
    ok = g.interactable;
    return ok;
  });
  return ok;
}

}  // namespace engine::ui
