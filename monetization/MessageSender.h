#pragma once
// Short toasts ("Video not ready"): each message pops up from the middle of its holder, rises a
// quarter of the screen, waits and fades. Consecutive messages take the holders in turn. Toasts on
// screen together stack: the newest rises to the usual place and the older ones move up out of its
// way, each a little more than the height of those newer than it, so no two ever cover each other.
#include <cstdint>
#include <string>
#include <vector>

#include "common/Singleton.h"
#include "engine/core/Ref.h"
#include "engine/render/AnimationCurve.h"
#include "engine/routine/Routine.h"
#include "engine/ui/AlphaGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

class MessageSender : public Singleton<MessageSender> {
 public:
  struct MessageHolder {
    engine::Ref<engine::ui::RectTransform> rect;
    engine::Ref<engine::ui::Text> text;
    engine::Ref<engine::ui::AlphaGroup> alphaGroup;
    glm::vec2 rise{0.0f};  // where the toast animation has it, before the stacking lift
    float lift = 0.0f;     // how far it stands above that now, moving towards liftTarget
    float liftTarget = 0.0f;
    std::uint64_t order = 0;  // when it was spawned: newer toasts stand below older ones
  };
  // The room a newer toast leaves under an older one, as a share of the newer one's height.
  static constexpr float kStackSpacing = 1.1f;
  // How fast an older toast moves up out of the way: the share of the way left it covers per
  // second of game time (about a tenth of a second in all).
  static constexpr float kLiftRate = 20.0f;

  std::vector<engine::Ref<engine::ui::RectTransform>> messageHolders;  // authored
  float scaleUpDuration = 0.3f;                                        // authored
  float alphaDuration = 0.3f;                                          // authored
  float waitTime = 1.0f;
  engine::AnimationCurve animationCurve = engine::AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f);  // authored

  void SpawnMessage(const std::string& message);
  int Cursor() const { return cursor; }
  void LateUpdate() override;

 private:
  void BuildHolders();
  void Restack();
  bool Showing(const MessageHolder& h) const;
  void Place(MessageHolder& h);
  engine::Routine AdNotReadyAnimation(std::size_t holder, engine::Ref<engine::ui::RectTransform> t,
                                      engine::Ref<engine::ui::AlphaGroup> alphaGroup);

  std::vector<MessageHolder> _messageHolders;
  bool _built = false;
  int cursor = 0;
  std::uint64_t _spawned = 0;
  std::vector<std::size_t> _byAge;  // scratch for Restack, kept to spare an allocation per message
};
