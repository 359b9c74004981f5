/*
 * Plays the engine's mono 16-bit clips through SDL_mixer, converting each to the device's format
 * on first use and keeping the result under the clip's address. Open comes first, since Play does
 * nothing without a device; it also installs this object as the engine's sink and remembers the
 * previous one for Close to put back. Play takes its chunk from ChunkFor, and Forget drops a
 * single clip's entry.
 */
#include "frontend/AudioOutput.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"

namespace frontend {

namespace {
constexpr int kChannels = 16;  // effects that may sound at once
constexpr int kChunkSize = 512;  // about 12 ms at 44.1 kHz: short enough to feel immediate
}  // namespace

AudioOutput::~AudioOutput() { Close(); }

bool AudioOutput::Open() {
  if (open_) return true;
  if (!SDL_WasInit(SDL_INIT_AUDIO)) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      engine::Debug::Log(std::string("No sound: ") + SDL_GetError());
      return false;
    }
    // Remembered so that Close shuts the subsystem down only if it was started here.
    ownsAudioSubsystem_ = true;
  }
  if (Mix_OpenAudio(engine::AudioClip::kDefaultSampleRate, AUDIO_S16SYS, 2, kChunkSize) != 0) {
    engine::Debug::Log(std::string("No sound: ") + Mix_GetError());
    if (ownsAudioSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    ownsAudioSubsystem_ = false;
    return false;
  }
  Mix_AllocateChannels(kChannels);
  // The device may take another rate, format or channel count than requested; ChunkFor converts to
  // these.
  Mix_QuerySpec(&rate_, &format_, &channels_);
  open_ = true;
  previousSink_ = engine::Audio::SetSink(this);
  return true;
}

void AudioOutput::Close() {
  if (!open_) return;
  // A sink installed later by someone else stays in place.
  if (engine::Audio::sink() == this) engine::Audio::SetSink(previousSink_);
  Mix_HaltChannel(-1);
  FreeChunks();
  Mix_CloseAudio();
  if (ownsAudioSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  ownsAudioSubsystem_ = false;
  open_ = false;
}

void AudioOutput::FreeChunks() {
  for (auto& [clip, c] : chunks_)
    if (c->chunk) Mix_FreeChunk(c->chunk);
  chunks_.clear();
}

// Failures are not kept, so a clip that cannot be converted is tried, and warned about, again on
// its next Play.
AudioOutput::Converted* AudioOutput::ChunkFor(const engine::AudioClip& clip) {
  auto it = chunks_.find(&clip);
  if (it != chunks_.end()) return it->second.get();
  // Mono 16-bit at the clip's rate, converted by SDL to whatever the device took.
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, 1, clip.sampleRate, format_, static_cast<Uint8>(channels_), rate_) < 0) {
    engine::Debug::LogWarning("Sound \"" + clip.name + "\" cannot be converted: " + SDL_GetError());
    return nullptr;
  }
  auto c = std::make_unique<Converted>();
  const std::size_t inBytes = clip.samples.size() * sizeof(std::int16_t);
  cvt.len = static_cast<int>(inBytes);
  // SDL converts in place and needs len * len_mult bytes of room: 1000 samples are 2000 bytes, so
  // a len_mult of 4 asks for 8000.
  c->bytes.resize(std::max<std::size_t>(inBytes * static_cast<std::size_t>(std::max(1, cvt.len_mult)), 4));
  std::memcpy(c->bytes.data(), clip.samples.data(), inBytes);
  if (cvt.needed) {
    cvt.buf = c->bytes.data();
    if (SDL_ConvertAudio(&cvt) != 0) {
      engine::Debug::LogWarning("Sound \"" + clip.name + "\" cannot be converted: " + SDL_GetError());
      return nullptr;
    }
    c->bytes.resize(static_cast<std::size_t>(cvt.len_cvt));
  }
  // The chunk borrows these bytes without copying, so it is made after the last resize; moving the
  // unique_ptr into the map leaves them where they are.
  c->chunk = Mix_QuickLoad_RAW(c->bytes.data(), static_cast<Uint32>(c->bytes.size()));
  if (!c->chunk) {
    engine::Debug::LogWarning("Sound \"" + clip.name + "\" cannot be loaded: " + Mix_GetError());
    return nullptr;
  }
  return (chunks_[&clip] = std::move(c)).get();
}

void AudioOutput::Play(const engine::AudioClip& clip, float volume) {
  if (!open_ || clip.samples.empty()) return;
  Converted* c = ChunkFor(clip);
  if (!c) return;
  int channel = Mix_PlayChannel(-1, c->chunk, 0);
  if (channel < 0) return;  // every channel busy: this effect is dropped
  // Volume belongs to the channel and outlasts the sound, so it is set on every play. 0.3 gives
  // 38.9, cut to 38 of 128.
  Mix_Volume(channel, std::clamp(static_cast<int>(volume * MIX_MAX_VOLUME + 0.5f), 0, MIX_MAX_VOLUME));
}

void AudioOutput::Forget(const engine::AudioClip& clip) {
  auto it = chunks_.find(&clip);
  if (it == chunks_.end()) return;
  // A channel may still be reading the samples.
  for (int ch = 0; ch < kChannels; ++ch)
    if (Mix_Playing(ch) && Mix_GetChunk(ch) == it->second->chunk) Mix_HaltChannel(ch);
  Mix_FreeChunk(it->second->chunk);
  chunks_.erase(it);
}

}  // namespace frontend
