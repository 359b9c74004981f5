#pragma once
#include "engine/core/Event.h"

// What the splash start-up runs just before it hands over to the first level, for the services that
// sit above the shell (the user-journey timer subscribes itself here).
struct SplashHooks {
  static inline engine::Event<> BeforeFirstLevel;
};
