#pragma once
#include <string>

#include <glm/vec3.hpp>

#include "board/NodeItemType.h"
#include "common/GenericObjectPool.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/render/Camera.h"
#include "engine/tween/Ease.h"

namespace Main::Scripts::Sort {

// Turns every clear into a sprite that flies from the board to the goal bar. Sits on the
// screen-space UI layer, where screen points are positions.
class ScoreAnimationHandler : public engine::Component {
 public:
  // Authored.
  float duration = 1.0f;
  engine::Ease moveEase = engine::Ease::InOutSine;
  engine::Ref<engine::Transform> target;

  static inline engine::Event<float> Fill;         // a sprite has landed and vanished
  static inline engine::Event<float> UpdateScore;  // a sprite sets off
  static inline engine::Event<> BeforeScore;       // just before UpdateScore

  // "RedSprite" for Red, and so on.
  static std::string SpriteTag(NodeItemType type);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  void CreateItemSprite(glm::vec3 worldPos, NodeItemType itemType, float itemCount);

  static void ResetStatics_();

 private:
  engine::Ref<CairnSortAlgorithm::Utilities::GenericObjectPool> _pool;
  engine::Ref<engine::Camera> _camera;
  engine::Subscriptions _subscriptions;
};

}  // namespace Main::Scripts::Sort
