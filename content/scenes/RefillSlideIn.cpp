/*
 * Each frame LateUpdate compares the node in each tracked holder with the one last seen there. A
 * new node that can't be taken yet has its place stored, is pushed to the right and then eased
 * back. Glide slots and holders share an index, so both lists must keep their order.
 */
#include "content/scenes/RefillSlideIn.h"

#include <algorithm>

#include "board/NodeStatus.h"
#include "engine/core/Time.h"
#include "engine/tween/Ease.h"
#include "level/NodeCreatorManager.h"

namespace content {

namespace sort = Main::Scripts::Sort;
using Status = Main::Scripts::Input::NodeStatus::Status;

static_assert(RefillSlideIn::kStaggerSeconds * (sort::NodeCreatorManager::HolderCount - 1) +
                      RefillSlideIn::kGlideSeconds <
                  sort::NodeCreatorManager::CreationDelay,
              "a refilled node has arrived before it can be taken");

void RefillSlideIn::Awake() { _glides.resize(std::min<std::size_t>(holders.size(), kMaxHolders)); }

float RefillSlideIn::ArriveSeconds() const {
  // The max keeps the unsigned count from wrapping when there are no holders. Three holders give
  // 0.025 * 2 + 0.15 = 0.2 s.
  return kStaggerSeconds * static_cast<float>(std::max<std::size_t>(_glides.size(), 1) - 1) + kGlideSeconds;
}

int RefillSlideIn::Gliding() const {
  return static_cast<int>(std::count_if(_glides.begin(), _glides.end(), [](const Glide& g) { return g.active; }));
}

void RefillSlideIn::LateUpdate() {
  for (std::size_t i = 0; i < _glides.size(); ++i) {
    Glide& g = _glides[i];
    sort::Node* node = holders[i] ? holders[i]->GetNode() : nullptr;
    if (node != g.node.Get()) {
      g.node = node;
      g.active = false;
      // A node not ready to be taken yet is a refill's (the first ones are ready at once).
      const auto* status = node ? node->Status() : nullptr;
      if (status && status->nodeStatus == Status::None) {
        g.active = true;
        g.home = node->transform()->localPosition();
        g.elapsed = 0.0f;
        g.delay = kStaggerSeconds * static_cast<float>(i);
        node->transform()->SetLocalPosition(g.home + glm::vec3(kDistance, 0.0f, 0.0f));
        continue;  // it shows where it starts this frame
      }
    }
    if (!g.active) continue;
    // Here the remembered node reads null too, so the change test above saw no difference and left
    // the glide active.
    if (!node) {
      g.active = false;
      continue;
    }
    const Status status = node->Status() ? node->Status()->nodeStatus : Status::None;
    if (status == Status::Drag || status == Status::OnBoard) {  // the player has it: hands off
      g.active = false;
      continue;
    }
    g.elapsed += engine::Time::deltaTime;
    // Negative until the holder's turn, so the clamp keeps the node waiting at full distance.
    // Holder 2 (delay 0.05) at 0.125 s has t = 0.5, eased to 0.875, and stands 0.625 right of
    // home.
    const float t = std::clamp((g.elapsed - g.delay) / kGlideSeconds, 0.0f, 1.0f);
    if (t >= 1.0f || status == Status::Stationary) {
      node->transform()->SetLocalPosition(g.home);
      g.active = false;
      continue;
    }
    const float left = 1.0f - engine::ease::Evaluate(engine::Ease::OutCubic, t);
    node->transform()->SetLocalPosition(g.home + glm::vec3(kDistance * left, 0.0f, 0.0f));
  }
}

}  // namespace content
