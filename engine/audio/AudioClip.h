#pragma once
// A short sound held in memory: mono 16-bit samples at a fixed rate, known by name.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct AudioClip {
  static constexpr int kDefaultSampleRate = 44100;

  std::string name;
  int sampleRate = kDefaultSampleRate;
  std::vector<std::int16_t> samples;

  // Seconds of sound.
  float length() const {
    return sampleRate > 0 ? static_cast<float>(samples.size()) / static_cast<float>(sampleRate) : 0.0f;
  }
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace engine
