/*
 * Keeps clips by name and forwards play requests to one current sink, which it does not own. The
 * registry, sink, master volume and set of warned names are static and so shared by the whole
 * program. Play checks the sink, the name and the volume in that order before the sink hears of
 * the clip.
 */
#include "engine/audio/Audio.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

bool Audio::Register(AudioClipPtr clip) {
  if (!clip || clip->name.empty() || clip->samples.empty() || clip->sampleRate <= 0) {
    Debug::LogWarning("Audio: a clip needs a name, samples and a sample rate; " +
                      std::string(clip && !clip->name.empty() ? "\"" + clip->name + "\" is" : "one was") +
                      " not registered");
    return false;
  }
  auto it = clips_.find(clip->name);
  if (it != clips_.end()) {
    // The sink is told while the map still holds the old clip; the assignment below may destroy
    // it.
    if (sink_ && it->second) sink_->Forget(*it->second);
    it->second = std::move(clip);
  } else {
    std::string name = clip->name;
    clips_.emplace(std::move(name), std::move(clip));
  }
  return true;
}

AudioClipPtr Audio::Find(std::string_view name) {
  auto it = clips_.find(name);
  return it == clips_.end() ? nullptr : it->second;
}

bool Audio::Play(std::string_view name, float volume) {
  // Tested before the name, so a silent run gives no unknown-name warnings.
  if (!sink_) return false;
  auto it = clips_.find(name);
  if (it == clips_.end()) {
    // emplace reports true only on the first insertion, which limits the warning to one per name.
    if (warnedUnknown_.emplace(std::string(name), true).second)
      Debug::LogWarning("Audio: no sound named \"" + std::string(name) + "\"");
    return false;
  }
  // NaN would pass through the clamp and the test against 0 below, and reach the sink.
  if (!std::isfinite(volume)) return false;
  // A volume of 0.8 under a master volume of 0.5 reaches the sink as 0.4.
  float v = std::clamp(volume, 0.0f, 1.0f) * masterVolume_;
  if (v <= 0.0f) return false;
  sink_->Play(*it->second, v);
  return true;
}

AudioSink* Audio::SetSink(AudioSink* sink) {
  AudioSink* previous = sink_;
  sink_ = sink;
  return previous;
}

void Audio::SetMasterVolume(float volume) {
  masterVolume_ = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f;
}

void Audio::Reset_() {
  if (sink_)
    for (auto& [name, clip] : clips_) sink_->Forget(*clip);
  clips_.clear();
  warnedUnknown_.clear();
  sink_ = nullptr;
  masterVolume_ = 1.0f;
}

void RecordingAudioSink::Play(const AudioClip& clip, float volume) {
  played.push_back({clip.name, volume, Time::frameCount, clip.length()});
}

int RecordingAudioSink::Count(const std::string& name) const {
  return static_cast<int>(std::count_if(played.begin(), played.end(), [&](const Entry& e) { return e.name == name; }));
}

std::vector<std::string> RecordingAudioSink::Names() const {
  std::vector<std::string> names;
  names.reserve(played.size());
  for (const Entry& e : played) names.push_back(e.name);
  return names;
}

}  // namespace engine
