#pragma once
// A routine wait that gives up after `timeoutTime` seconds of game time.
#include <functional>
#include <utility>

#include "engine/core/Time.h"

namespace OrvoSDK {

class WaitUntilWithTimeout {
 public:
  WaitUntilWithTimeout(std::function<bool()> predicate, float timeoutTime)
      : predicate_(std::move(predicate)), timeoutTime_(timeoutTime) {}

  bool keepWaiting() {
    elapsed_ += engine::Time::deltaTime;
    return elapsed_ <= timeoutTime_ && !(predicate_ && predicate_());
  }
  float elapsed() const { return elapsed_; }

 private:
  std::function<bool()> predicate_;
  float timeoutTime_;
  float elapsed_ = 0.0f;
};

}  // namespace OrvoSDK
