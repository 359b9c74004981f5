#include "engine/render/Haptics.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

namespace {
void EnsureResetHook() {
  static bool added = false;
  if (!added) {
    added = true;
    Engine::AddResetHook([] { Haptics::Reset_(); });
  }
}
}  // namespace

void Haptics::Initialize() {
  EnsureResetHook();
  initialized_ = true;
}

void Haptics::Play(int preset) {
  EnsureResetHook();
  played_.push_back({preset, Time::frameCount, Time::realtimeSinceStartup});
  Debug::Log("Haptic preset " + std::to_string(preset));
}

void Haptics::Reset_() {
  initialized_ = false;
  played_.clear();
}

}  // namespace engine
