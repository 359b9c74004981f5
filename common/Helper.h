#pragma once
#include <functional>

#include "engine/routine/Routine.h"

class Helper {
 public:
  // Waits `delay` seconds of game time, calls `action`, then lasts one more frame. Start it as a routine.
  static engine::Routine InvokeAction(std::function<void()> action, float delay);
};
