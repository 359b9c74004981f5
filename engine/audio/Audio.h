#pragma once
// Named sound effects. Content registers clips once (made by its own code, see Synth.h) and game
// code plays them by name; where the sound goes is the current sink (none: silent, as headless runs
// are). Whether the player wants sound is the game's decision, taken before it calls Play.
//
//   engine::Audio::Register(clip);             // "Drop", say
//   engine::Audio::Play("Drop", 0.8f);
#include <map>
#include <string>
#include <string_view>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSink.h"

namespace engine {

class Audio {
 public:
  // Adds the clip under its name, replacing a clip of the same name. A clip without a name or
  // without samples is refused with a warning.
  static bool Register(AudioClipPtr clip);
  // The registered clip of that name, or null.
  static AudioClipPtr Find(std::string_view name);
  static bool Has(std::string_view name) { return Find(name) != nullptr; }

  // Plays the named clip on the current sink. False (and nothing played) when no sink is set, the
  // name is unknown (a warning, once per name) or the volume is not above 0.
  static bool Play(std::string_view name, float volume = 1.0f);

  // The sink sounds go to (not owned; null: silent). The previous sink is returned.
  static AudioSink* SetSink(AudioSink* sink);
  static AudioSink* sink() { return sink_; }

  // A factor on every volume, in [0, 1].
  static void SetMasterVolume(float volume);
  static float masterVolume() { return masterVolume_; }

  // Every clip forgotten, no sink, full volume (tests).
  static void Reset_();

 private:
  static inline std::map<std::string, AudioClipPtr, std::less<>> clips_;
  static inline std::map<std::string, bool, std::less<>> warnedUnknown_;
  static inline AudioSink* sink_ = nullptr;
  static inline float masterVolume_ = 1.0f;
};

// Installs a sink for the life of the object and puts the previous one back afterwards.
class ScopedAudioSink {
 public:
  explicit ScopedAudioSink(AudioSink* sink) : previous_(Audio::SetSink(sink)) {}
  ~ScopedAudioSink() { Audio::SetSink(previous_); }
  ScopedAudioSink(const ScopedAudioSink&) = delete;
  ScopedAudioSink& operator=(const ScopedAudioSink&) = delete;

 private:
  AudioSink* previous_;
};

}  // namespace engine
