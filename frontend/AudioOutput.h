#pragma once
// The sound device: plays the engine's clips through SDL's mixer. Opened by the window; when no
// device can be opened the game goes on silent. With SDL_AUDIODRIVER=dummy (tests, offscreen
// runs) the device exists and mixes, but nothing is heard.
#include <map>
#include <memory>
#include <vector>

#include "engine/audio/AudioSink.h"

struct Mix_Chunk;

namespace frontend {

class AudioOutput : public engine::AudioSink {
 public:
  AudioOutput() = default;
  ~AudioOutput() override;
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  // Opens the device and makes this the engine's sink. False (and a log line) when it cannot.
  bool Open();
  // Stops every sound, closes the device and takes this sink out of the engine.
  void Close();
  bool isOpen() const { return open_; }

  void Play(const engine::AudioClip& clip, float volume) override;
  void Forget(const engine::AudioClip& clip) override;

  // Clips converted to the device's format so far (each once).
  std::size_t cachedClips() const { return chunks_.size(); }
  int deviceRate() const { return rate_; }
  int deviceChannels() const { return channels_; }

 private:
  struct Converted {
    std::vector<std::uint8_t> bytes;  // the chunk points into these
    Mix_Chunk* chunk = nullptr;
  };
  Converted* ChunkFor(const engine::AudioClip& clip);
  void FreeChunks();

  bool open_ = false;
  bool ownsAudioSubsystem_ = false;
  int rate_ = 0;
  int channels_ = 0;
  unsigned short format_ = 0;
  engine::AudioSink* previousSink_ = nullptr;
  std::map<const engine::AudioClip*, std::unique_ptr<Converted>> chunks_;
};

}  // namespace frontend
