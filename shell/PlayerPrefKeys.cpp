/*
 * Keeps the game's progress, settings and prompt counts as integers in the prefs store, each with
 * a fallback for a key that is not stored yet. Counters are logged as they are written and the
 * vibration and sound settings may answer with a haptic, while the other values are written
 * silently.
 */
#include "shell/PlayerPrefKeys.h"

#include "engine/core/Log.h"
#include "engine/io/Prefs.h"
#include "shell/HapticManager.h"

namespace {
// The default becomes 1 or 0 so that a missing key goes through the same comparison. A stored 2
// reads false even where the default is true.
bool ReadFlag(const char* key, bool defaultValue) { return engine::PlayerPrefs::GetInt(key, defaultValue ? 1 : 0) == 1; }

void SetCounter(const char* key, const char* logText, int value) {
  engine::PlayerPrefs::SetInt(key, value);
  engine::Debug::Log(std::string(logText) + " " + std::to_string(value));
}

// The write comes first, so whatever the haptic call reads from the store is already the new
// value.
void SetSetting(const char* key, bool value) {
  engine::PlayerPrefs::SetInt(key, value ? 1 : 0);
  if (value) Quarn::Loft::Haptic::HapticManager::Haptic(Quarn::Loft::Haptic::HapticType::MediumImpact);
}
}  // namespace

// Levels count from 1, so an empty store gives level 1; the league starts from 0.
int PlayerPrefKeys::ReachedLevel() { return engine::PlayerPrefs::GetInt(ReachedLevelKey, 1); }
void PlayerPrefKeys::SetReachedLevel(int value) { SetCounter(ReachedLevelKey, "-----> ReachedLevel Set : ", value); }
int PlayerPrefKeys::CurrentLevel() { return engine::PlayerPrefs::GetInt(CurrentLevelKey, 1); }
void PlayerPrefKeys::SetCurrentLevel(int value) { SetCounter(CurrentLevelKey, "-----> CurrentLevel Set : ", value); }
int PlayerPrefKeys::CurrentLeague() { return engine::PlayerPrefs::GetInt(CurrentLeagueKey, 0); }
void PlayerPrefKeys::SetCurrentLeague(int value) { SetCounter(CurrentLeagueKey, "-----> CurrentLeague Set : ", value); }

bool PlayerPrefKeys::IsTutorialFinished() { return ReadFlag(IsTutorialFinishedKey, false); }
void PlayerPrefKeys::SetIsTutorialFinished(bool value) { engine::PlayerPrefs::SetInt(IsTutorialFinishedKey, value ? 1 : 0); }
bool PlayerPrefKeys::VibrationState() { return ReadFlag(VibrationStateKey, true); }
void PlayerPrefKeys::SetVibrationState(bool value) { SetSetting(VibrationStateKey, value); }
bool PlayerPrefKeys::SoundState() { return ReadFlag(SoundStateKey, true); }
void PlayerPrefKeys::SetSoundState(bool value) { SetSetting(SoundStateKey, value); }

bool PlayerPrefKeys::ColorBlindMode() { return ReadFlag(ColorBlindModeKey, false); }
void PlayerPrefKeys::SetColorBlindMode(bool value) { engine::PlayerPrefs::SetInt(ColorBlindModeKey, value ? 1 : 0); }

int PlayerPrefKeys::GetPromptShownCount(const std::string& promptID) {
  return engine::PlayerPrefs::GetInt(PromptShownCountPrefix + promptID, 0);
}
// Each prompt has a key of its own, the prefix followed by its ID. A prompt without a stored count
// reads 0, so the first call stores 1 and the second 2.
void PlayerPrefKeys::IncreasePromptShownCount(const std::string& promptID) {
  engine::PlayerPrefs::SetInt(PromptShownCountPrefix + promptID, GetPromptShownCount(promptID) + 1);
}
