#pragma once
// The fixed set of icons that fly to the counter after a win: each child carries a
// MoneyIconAnimations, and Init() sends them all off.
#include <glm/vec3.hpp>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace Quarn::Loft::UI::Currency {

// One flying icon: each time it is enabled it spins and flies from where it stands to `target`,
// raising onComplete on arrival; disabled, it goes back to where it started.
class MoneyIconAnimations : public engine::Component {
 public:
  engine::Ref<engine::Transform> target;
  engine::Event<> onComplete;

  // The money counter's animation length (1.5 without a counter).
  float duration() const;
  glm::vec3 StartPos() const { return startPos; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  glm::vec3 startPos{0.0f};
};

class MoneyIconGroup : public engine::Component {
 public:
  // Authored: where the icons go (the counter icon).
  engine::Ref<engine::Transform> target;

  void OnEnable() override;
  // Activates every icon (starting its flight); on arrival it punches the target and hides.
  void Init();

  const std::vector<engine::Ref<MoneyIconAnimations>>& Anims() const { return anims; }

 private:
  void CollectIcons();
  std::vector<engine::Ref<MoneyIconAnimations>> anims;
};

}  // namespace Quarn::Loft::UI::Currency
