#pragma once
// A group setting for everything under an object: the alpha multiplies the colour of every graphic
// below it, and the group can make its subtree ignore the pointer or stop its controls from acting.
#include "engine/core/Component.h"

namespace engine {
class GameObject;
}

namespace engine::ui {

class AlphaGroup : public Component {
 public:
  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;
  // Groups above this one stop counting at it.
  bool ignoreParentGroups = false;

  // The product of the enabled groups' alphas on the object and its parents.
  static float CombinedAlpha(const GameObject* go);
  static bool AllowsRaycasts(const GameObject* go);
  static bool AllowsInteraction(const GameObject* go);
};

}  // namespace engine::ui
