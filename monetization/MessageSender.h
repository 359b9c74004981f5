#pragma once
// Short toasts ("Video not ready"): each message pops up from the middle of its holder, rises a
// quarter of the screen, waits and fades. Consecutive messages take the holders in turn.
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
  };

  std::vector<engine::Ref<engine::ui::RectTransform>> messageHolders;  // authored
  float scaleUpDuration = 0.3f;                                        // authored
  float alphaDuration = 0.3f;                                          // authored
  float waitTime = 1.0f;
  engine::AnimationCurve animationCurve = engine::AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f);  // authored

  void SpawnMessage(const std::string& message);
  int Cursor() const { return cursor; }

 private:
  void BuildHolders();
  engine::Routine AdNotReadyAnimation(engine::Ref<engine::ui::RectTransform> t, engine::Ref<engine::ui::AlphaGroup> alphaGroup);

  std::vector<MessageHolder> _messageHolders;
  bool _built = false;
  int cursor = 0;
};
