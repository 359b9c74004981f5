#pragma once
// Refills glide in: the nodes of a refill come into the holders from beyond the right edge of the
// board, one after another, instead of appearing in place. Only the look: they arrive within
// kArriveSeconds, before the node supply lets them be taken (NodeCreatorManager::CreationDelay), so
// where and when a node can be taken stays as it was. The level's first nodes, ready at once,
// stand in place from the start.
#include <vector>

#include <glm/vec3.hpp>

#include "board/Node.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "level/BookHolder.h"

namespace content {

class RefillSlideIn : public engine::Component {
 public:
  static constexpr float kGlideSeconds = 0.15f;   // each node's way in
  static constexpr float kStaggerSeconds = 0.025f;  // holder i sets off this much after holder i - 1
  static constexpr float kDistance = 5.0f;        // to the right of its place, in its holder's units
  static constexpr int kMaxHolders = 8;

  // Authored: the holders, in order.
  std::vector<engine::Ref<Main::Scripts::Sort::BookHolder::BookHolder>> holders;

  void Awake() override;
  void LateUpdate() override;
  // The longest way in: the last holder's start plus its glide.
  float ArriveSeconds() const;
  int Gliding() const;

 private:
  struct Glide {
    engine::Ref<Main::Scripts::Sort::Node> node;  // the node last seen in the holder
    glm::vec3 home{0.0f};                          // its place (local: put back exactly)
    float elapsed = 0.0f;
    float delay = 0.0f;
    bool active = false;
  };
  std::vector<Glide> _glides;  // one per holder, sized once
};

}  // namespace content
