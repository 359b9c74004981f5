#pragma once
#include <functional>
#include <map>
#include <memory>

#include "engine/routine/Routine.h"

namespace Main::Scripts::Utilities {

// One shared wait object per exact duration, so frequent waits allocate nothing.
class WaiterHelpers {
 public:
  static const engine::WaitForSeconds& GetWait(float duration);
  static const engine::WaitForSecondsRealtime& GetWaitRealTime(float duration);
  // Waits `delay` seconds of game time, then calls `action` if it is set. Start it as a routine.
  static engine::Routine InvokeAction(std::function<void()> action, float delay);

  static std::map<float, std::unique_ptr<engine::WaitForSeconds>>& WaitDictionary();
  static std::map<float, std::unique_ptr<engine::WaitForSecondsRealtime>>& WaitRealTimeDictionary();
  static void ResetStatics_();
};

}  // namespace Main::Scripts::Utilities
