/*
 * Keeps a registry of sounds by name and passes plays to the current sink. A name is held either
 * as a finished clip or as a recipe, because registering one form removes the other. Make turns a
 * recipe into a clip, and is reached when a sink is set, when a recipe arrives while one is set,
 * or through Find.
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
  if (auto r = recipes_.find(clip->name); r != recipes_.end()) recipes_.erase(r);
  auto it = clips_.find(clip->name);
  if (it != clips_.end()) {
    // The sink hears of the old clip while the registry still holds it, before the assignment can
    // free it.
    if (sink_ && it->second) sink_->Forget(*it->second);
    it->second = std::move(clip);
  } else {
    // The key is copied first because `clip` is null once it has been moved from.
    std::string name = clip->name;
    clips_.emplace(std::move(name), std::move(clip));
  }
  return true;
}

bool Audio::RegisterRecipe(std::string name, std::function<AudioClipPtr()> make) {
  if (name.empty() || !make) {
    Debug::LogWarning("Audio: a recipe needs a name and a way to make its clip; " +
                      std::string(name.empty() ? "one was" : "\"" + name + "\" is") + " not registered");
    return false;
  }
  if (auto it = clips_.find(name); it != clips_.end()) {
    if (sink_ && it->second) sink_->Forget(*it->second);
    clips_.erase(it);
  }
  const std::string key = name;
  recipes_[std::move(name)] = std::move(make);
  if (sink_) Make(key);
  return true;
}

AudioClipPtr Audio::Make(std::string_view name) {
  auto r = recipes_.find(name);
  if (r == recipes_.end()) return nullptr;
  // `name` may view the map's own key, as it does when SetSink calls, so it must not be used after
  // the erase.
  const std::string key = r->first;
  const std::function<AudioClipPtr()> make = std::move(r->second);
  // Erased before it runs: a recipe that looks up its own name gets null instead of recursing, and
  // a failed one is not tried again.
  recipes_.erase(r);
  AudioClipPtr clip = make();
  if (clip && clip->name != key) {
    Debug::LogWarning("Audio: the recipe of \"" + key + "\" made a clip of another name; not registered");
    return nullptr;
  }
  return Register(clip) ? clip : nullptr;
}

AudioClipPtr Audio::Find(std::string_view name) {
  auto it = clips_.find(name);
  return it != clips_.end() ? it->second : Make(name);
}

bool Audio::Play(std::string_view name, float volume) {
  // Leaves before the lookup, so a silent run neither makes the clip nor warns about an unknown
  // name.
  if (!sink_) return false;
  AudioClipPtr clip = Find(name);
  if (!clip) {
    if (warnedUnknown_.emplace(std::string(name), true).second)
      Debug::LogWarning("Audio: no sound named \"" + std::string(name) + "\"");
    return false;
  }
  // NaN would pass through both the clamp and the test against 0, so it has to be stopped here.
  if (!std::isfinite(volume)) return false;
  float v = std::clamp(volume, 0.0f, 1.0f) * masterVolume_;
  if (v <= 0.0f) return false;
  sink_->Play(*clip, v);
  return true;
}

AudioSink* Audio::SetSink(AudioSink* sink) {
  AudioSink* previous = sink_;
  sink_ = sink;
  // Each Make removes its recipe even when it fails, which is what ends this loop.
  if (sink_)
    while (!recipes_.empty()) Make(recipes_.begin()->first);
  return previous;
}

void Audio::SetMasterVolume(float volume) {
  masterVolume_ = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f;
}

void Audio::Reset_() {
  // Must come before the clear and the null sink, as Forget needs both the clips and the sink.
  if (sink_)
    for (auto& [name, clip] : clips_) sink_->Forget(*clip);
  clips_.clear();
  recipes_.clear();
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
