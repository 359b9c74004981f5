#pragma once
// Named sound effects. Content registers clips once (made by its own code, see Synth.h) and game
// code plays them by name; where the sound goes is the current sink (none: silent, as headless runs
// are). Whether the player wants sound is the game's decision, taken before it calls Play.
// A clip may also be registered as a recipe: it is made only when something can hear it (a sink is
// or becomes set) or asks for it (Find), so a run without sound never pays for making it.
//
//   engine::Audio::Register(clip);             // "Drop", say
//   engine::Audio::Play("Drop", 0.8f);
#include <functional>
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
  // Registers how to make the clip of that name, replacing a clip or recipe of the same name. With
  // a sink set the clip is made now; otherwise when a sink is set or the clip is asked for.
  static bool RegisterRecipe(std::string name, std::function<AudioClipPtr()> make);
  // How many recipes are registered and not made yet.
  static int pendingCount() { return static_cast<int>(recipes_.size()); }
  // The registered clip of that name (made now from its recipe if need be), or null.
  static AudioClipPtr Find(std::string_view name);
  // Whether a clip or a recipe goes by that name (nothing is made).
  static bool Has(std::string_view name) { return clips_.count(name) > 0 || recipes_.count(name) > 0; }

  // Plays the named clip on the current sink. False (and nothing played) when no sink is set, the
  // name is unknown (a warning, once per name) or the volume is not above 0.
  static bool Play(std::string_view name, float volume = 1.0f);

  // The sink sounds go to (not owned; null: silent); a sink makes every clip still a recipe. The
  // previous sink is returned.
  static AudioSink* SetSink(AudioSink* sink);
  static AudioSink* sink() { return sink_; }

  // A factor on every volume, in [0, 1].
  static void SetMasterVolume(float volume);
  static float masterVolume() { return masterVolume_; }

  // Every clip forgotten, no sink, full volume (tests).
  static void Reset_();

 private:
  // Makes the recipe of that name and registers its clip (a recipe that makes none is dropped).
  static AudioClipPtr Make(std::string_view name);

  static inline std::map<std::string, AudioClipPtr, std::less<>> clips_;
  static inline std::map<std::string, std::function<AudioClipPtr()>, std::less<>> recipes_;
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
