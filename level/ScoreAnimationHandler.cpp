/*
 * Answers a cleared node by sending a pooled sprite from its place on screen to the target. The
 * score is reported in two steps: BeforeScore and UpdateScore at take-off, Fill once the sprite
 * has shrunk away. The events are static, so listeners need no handler instance to subscribe.
 */
#include "level/ScoreAnimationHandler.h"

#include "board/Node.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "level/ItemColourNames.h"
#include "level/ScoreAnimation.h"

namespace Main::Scripts::Sort {

std::string ScoreAnimationHandler::SpriteTag(NodeItemType type) { return std::string(ColourName(type)) + "Sprite"; }

void ScoreAnimationHandler::Awake() {
  _pool = CairnSortAlgorithm::Utilities::GenericObjectPool::Instance();
  _camera = engine::Camera::main();
}

void ScoreAnimationHandler::OnEnable() {
  _subscriptions.Add(Node::DestroyAction,
                     [this](glm::vec3 pos, NodeItemType type, float count) { CreateItemSprite(pos, type, count); });
}

void ScoreAnimationHandler::OnDisable() { _subscriptions.Clear(); }

void ScoreAnimationHandler::CreateItemSprite(glm::vec3 worldPos, NodeItemType itemType, float itemCount) {
  // Either may have been missing in Awake, so both are looked up again here.
  if (!_camera) _camera = engine::Camera::main();
  if (!_pool) _pool = CairnSortAlgorithm::Utilities::GenericObjectPool::Instance();
  const std::string tag = SpriteTag(itemType);
  ScoreAnimation* sprite = nullptr;
  if (_camera && _pool) {
    const glm::vec3 screen = _camera->WorldToScreenPoint(worldPos);
    // Depth is dropped because only the screen point matters on this layer; the sprite becomes a
    // sibling of the handler.
    sprite = _pool->Spawn<ScoreAnimation>(tag, glm::vec3(screen.x, screen.y, 0.0f), transform()->parent());
  }
  BeforeScore.Raise();
  UpdateScore.Raise(itemCount);
  if (!sprite || !target) {
    // The clear still counts and lands at once, so the level can be won without its sprites.
    engine::Debug::LogError("ScoreAnimationHandler: no sprite \"" + tag + "\" or no camera, pool or target; the clear lands at once",
                            this);
    Fill.Raise(itemCount);
    return;
  }
  // Read once at take-off, so a target that moves during the flight is not followed.
  const glm::vec3 to = target->position();
  engine::Ref<CairnSortAlgorithm::Utilities::GenericObjectPool> pool = _pool;
  // The callback holds the pool rather than the handler, so it does not need the handler to
  // outlive the flight. The tag is copied because the release must name the one used to spawn.
  sprite->GoToPoint({to.x, to.y}, moveEase, duration, [pool, tag, sprite, itemCount] {
    Fill.Raise(itemCount);
    if (auto* p = pool.Get()) p->ReleasePooledObject(tag, sprite);
  });
}

void ScoreAnimationHandler::ResetStatics_() {
  Fill.Clear();
  UpdateScore.Clear();
  BeforeScore.Clear();
}

}  // namespace Main::Scripts::Sort
