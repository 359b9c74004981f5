#pragma once
#include <string>

#include "engine/core/Event.h"
#include "engine/core/Log.h"

namespace engine {

class Application {
 public:
  // Where the game keeps its prefs and files: --data-dir, else $XDG_DATA_HOME/shelfsort, else
  // ~/.local/share/shelfsort. Created on first use.
  static const std::string& persistentDataPath();
  static void SetPersistentDataPath(std::string path);
  // Folder of the authored JSON assets (content/assets).
  static std::string assetsPath();
  static void SetAssetsPath(std::string path);

  static bool isFocused() { return focused_; }
  // Reports a focus change to every component (OnApplicationFocus) when it changes.
  static void SetFocus(bool focused);
  // Reports the current focus to every component, changed or not: the launch's focus gain, sent
  // once the first scene is up.
  static void AnnounceFocus();
  // Raised by SetFocus when the focus changes, before the components hear of it.
  static inline Event<bool> focusChanged;
  static void Quit() { quitRequested_ = true; }
  static bool quitRequested() { return quitRequested_; }

  static inline int targetFrameRate = -1;
  static inline std::string version = SHELFSORT_VERSION;
  static inline std::string identifier = "com.quarn.shelfsort";
  static inline std::string productName = "shelfsort";
  static const char* engineVersion() { return "shelfsort-engine " SHELFSORT_VERSION; }

  // (message, stack trace, type) for every log line. The trace of an error or exception is made text
  // only when a handler reads it: a handler that ignores it should take `const StackTrace&`, since
  // one that takes the text (`const std::string&`) has it symbolised on every error.
  static inline Event<const std::string&, const StackTrace&, LogType> logMessageReceived;

  static void Reset_();

 private:
  static inline bool focused_ = true;
  static inline bool quitRequested_ = false;
};

class Screen {
 public:
  static inline int width = 720;
  static inline int height = 1280;
  static inline float dpi = 320.0f;
  static inline int sleepTimeout = -2;  // -2: system setting, -1: never sleep
  static constexpr int NeverSleep = -1;
};

}  // namespace engine
