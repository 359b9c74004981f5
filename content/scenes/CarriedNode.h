#pragma once
// The node in the player's hand, as it looks: drawn over the books, padlocks and their labels
// while carried (the tutorial's hand hidden meanwhile), and, let go where it cannot go, sent home
// with a wobble from where it was dropped instead of jumping back.
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace Main::Scripts::Sort {
class Node;
}

namespace content {

class CarriedNode : public engine::Component {
 public:
  static constexpr float kReturnSeconds = 0.28f;

  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

 private:
  void SetLayer(Main::Scripts::Sort::Node* node, int layer);
  void ReturnHome();
  void ShowHand();

  engine::Ref<Main::Scripts::Sort::Node> _carried;
  glm::vec3 _lastCarried{0.0f};  // where the carried node was last seen, in world units
  bool _refused = false;
  engine::Ref<engine::GameObject> _hiddenHand;
  engine::Subscriptions _subscriptions;
};

// The node turns a little left and right a few times: "no", after `delay` seconds.
void ShakeHead(Main::Scripts::Sort::Node* node, float delay = 0.0f);

}  // namespace content
