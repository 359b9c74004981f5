#pragma once
// Where played sounds go. The window's sound device is one sink; tests install a recording one.
// Game code never talks to a sink directly: it plays named effects through engine::Audio.
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine {

class AudioSink {
 public:
  virtual ~AudioSink() = default;
  // Starts the clip now, mixed over whatever already plays. `volume` is in [0, 1].
  virtual void Play(const AudioClip& clip, float volume) = 0;
  // The clip's samples will not be played again (it was replaced or the registry cleared): a sink
  // that keeps converted copies lets go of its copy.
  virtual void Forget(const AudioClip& /*clip*/) {}
};

// Remembers what was played, in order, with the frame it was played in.
class RecordingAudioSink : public AudioSink {
 public:
  struct Entry {
    std::string name;
    float volume = 1.0f;
    int frame = 0;
    float length = 0.0f;
  };
  void Play(const AudioClip& clip, float volume) override;
  std::vector<Entry> played;
  // How many times the named clip was played.
  int Count(const std::string& name) const;
  std::vector<std::string> Names() const;
};

}  // namespace engine
