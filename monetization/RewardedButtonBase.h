#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"

// Base of a button that pays with a rewarded video; what a press does is the derived button's.
class RewardedButtonBase : public engine::Component {
 public:
  engine::Ref<engine::ui::Button> acceptButton;  // authored
  std::string rewardedID;                        // authored
  bool isTriggeredRW = false;

  const std::string& RewardedID() const { return rewardedID; }
  virtual void Accept() {}
};
