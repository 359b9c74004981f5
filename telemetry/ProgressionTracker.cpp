/*
 * Keeps the player's level and per-level try counts in PlayerPrefs, and times the current level in
 * static fields. A level runs from StartLevelDurationRecord to StopLevelDurationRecord; in
 * between, HandlePausedTime marks a pause and AddPausedDuration, called on resume, adds its length
 * to the time taken out. CurrentLevelDuration holds the last computed result and outlives the
 * stop, so it can be read afterwards.
 */
#include "telemetry/ProgressionTracker.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <limits>

#include "engine/core/Time.h"
#include "engine/io/Prefs.h"
#include "telemetry/Utilities.h"

namespace OrvoSDK {

namespace {
double Clock() { return engine::Time::timeAsDouble(); }

// Invariant culture, permissive: blanks around, a sign, group separators.
bool ParseLevel(const std::string& text, int64_t& out) {
  // The whole text must be used up: " 1,234 " gives 1234, while "12a" stops at the letter and is
  // refused. On failure out is left unchanged.
  std::string digits;
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  bool any = false;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (std::isdigit(static_cast<unsigned char>(c))) {
      digits.push_back(c);
      any = true;
    } else if (c == ',' && any) {
      continue;
    } else {
      break;
    }
  }
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  // Ten digits are enough for the 32-bit range and keep strtoll far from overflow; the range check
  // below then refuses values such as 4294967296.
  if (!any || i != text.size() || digits.size() > 10) return false;
  int64_t v = std::strtoll(digits.c_str(), nullptr, 10);
  if (negative) v = -v;
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return false;
  out = v;
  return true;
}
}  // namespace

std::string ProgressionTracker::GetPlayerLevel() { return engine::PlayerPrefs::GetString(PlayerLevelKey, "1"); }

void ProgressionTracker::SetPlayerLevel(const std::string& value) { engine::PlayerPrefs::SetString(PlayerLevelKey, value); }

std::string ProgressionTracker::TryCountKey(const std::string& level) {
  // The level text goes into the key as it stands, so "7" and "07" have separate counts. Level "7"
  // uses "Orvo_Player_Game_Level_7_Try_Count".
  return "Orvo_Player_Game_Level_" + level + "_Try_Count";
}

int32_t ProgressionTracker::CurrentLevelTryCount() { return engine::PlayerPrefs::GetInt(TryCountKey(GetPlayerLevel()), 0); }

void ProgressionTracker::IncrementLevelTryCount() {
  const std::string key = TryCountKey(GetPlayerLevel());
  engine::PlayerPrefs::SetInt(key, engine::PlayerPrefs::GetInt(key, 0) + 1);
}

void ProgressionTracker::StartLevelDurationRecord() {
  // A repeated start while the level plays must not restart the clock or drop the pauses collected
  // so far.
  if (IsLevelPlaying) return;
  IsLevelPlaying = true;
  LevelStartTime = Clock();
  PausedLevelDuration = 0;
}

void ProgressionTracker::StopLevelDurationRecord() {
  IsLevelPlaying = false;
  // Has to come before the two resets below, since it reads both fields.
  CalculateLevelDuration();
  LevelStartTime = 0;
  PausedLevelDuration = 0;
}

void ProgressionTracker::CalculateLevelDuration() {
  // Started at 100.0, paused at 110.0, resumed at 115.0 and stopped at 130.0, a level gives 130 -
  // 100 - 5 = 25.0 seconds.
  CurrentLevelDuration = Utilities::RoundHalfEven(Clock() - LevelStartTime - PausedLevelDuration, 1);
}

void ProgressionTracker::HandlePausedTime() {
  if (!IsLevelPlaying) return;
  RecordPausedTime();
  CalculateLevelDuration();
}

void ProgressionTracker::RecordPausedTime() { PausedTime = Clock(); }

void ProgressionTracker::AddPausedDuration() {
  // PausedTime is 0 until a pause has been recorded; without this check a resume with no pause
  // would take out the whole clock time.
  if (PausedTime > 0) PausedLevelDuration += Clock() - PausedTime;
}

void ProgressionTracker::IncrementPlayerLevel() {
  const float now = static_cast<float>(Clock());
  // Calls less than two seconds after the last accepted one are ignored: after one at 50.0, a call
  // at 51.5 does nothing and one at 52.0 counts. The starting value of -100 lets the first call
  // through even at clock 0.
  if (now - LastLevelIncrementTime < 2.0f) return;
  int64_t level = 0;
  // A stored level that is not a number is left as it is, but the two-second window still starts.
  if (ParseLevel(GetPlayerLevel(), level)) SetPlayerLevel(std::to_string(level + 1));
  LastLevelIncrementTime = now;
}

void ProgressionTracker::Reset_() {
  // The level and the try counts in PlayerPrefs are not touched.
  CurrentLevelDuration = 0;
  PausedLevelDuration = 0;
  PausedTime = 0;
  LastPostedProgressionEvent = LevelEvent::None;
  LastLevelIncrementTime = -100.0f;
  LevelStartTime = 0;
  IsLevelPlaying = false;
}

}  // namespace OrvoSDK
