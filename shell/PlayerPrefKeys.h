#pragma once
// Typed access to the game's keys in the prefs store. Every value is a 32-bit integer; a flag is
// stored as 1 or 0 and reads true only at 1.
#include <string>

class PlayerPrefKeys {
 public:
  static constexpr const char* ReachedLevelKey = "ReachedLevel";
  static constexpr const char* CurrentLevelKey = "CurrentLevel";
  static constexpr const char* CurrentLeagueKey = "CurrentLeague";
  static constexpr const char* IsTutorialFinishedKey = "IsTutorialFinished";
  static constexpr const char* VibrationStateKey = "VibrationState";
  static constexpr const char* SoundStateKey = "SoundState";
  static constexpr const char* PromptShownCountPrefix = "prompt_shown_count_";
  static constexpr const char* ColorBlindModeKey = "ColorBlindMode";

  static int ReachedLevel();
  static void SetReachedLevel(int value);
  static int CurrentLevel();
  static void SetCurrentLevel(int value);
  static int CurrentLeague();
  static void SetCurrentLeague(int value);

  static bool IsTutorialFinished();
  static void SetIsTutorialFinished(bool value);
  // Switching either setting on confirms it with a medium haptic.
  static bool VibrationState();
  static void SetVibrationState(bool value);
  static bool SoundState();
  static void SetSoundState(bool value);

  // Books in hues told apart without red and green, their symbols drawn in full contrast.
  static bool ColorBlindMode();
  static void SetColorBlindMode(bool value);

  static int GetPromptShownCount(const std::string& promptID);
  static void IncreasePromptShownCount(const std::string& promptID);
};
