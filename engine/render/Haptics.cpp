/*
 * Stands in for a vibrator by logging and recording each play, whether or not Initialize was
 * called.
 */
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
  // Dropping half at once avoids shifting the whole record on each play: at 256 entries the oldest
  // 128 go, and this play makes 129.
  if (played_.size() >= kRecordLimit) played_.erase(played_.begin(), played_.begin() + kRecordLimit / 2);
  played_.push_back({preset, Time::frameCount, Time::realtimeSinceStartup});
  ++playedCount_;
  Debug::Log("Haptic preset " + std::to_string(preset));
}

void Haptics::Reset_() {
  initialized_ = false;
  played_.clear();
  playedCount_ = 0;
}

}  // namespace engine
