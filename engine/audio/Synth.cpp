/*
 * Renders short sounds from voice recipes into 16-bit mono clips. Render sizes one float buffer to
 * the last voice's end, then adds each voice in turn: oscillator, low-pass filter, then gain and
 * envelope. The finished sum is limited and converted to integers. Peak and Rms measure such a
 * clip afterwards.
 */
#include "engine/audio/Synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine::synth {

namespace {

// The phase counts cycles, not radians, and only its fraction matters. Noise ignores it and
// advances the caller's generator state once per sample instead.
float Oscillator(Wave wave, double phase, std::uint32_t& noise) {
  const double p = phase - std::floor(phase);  // one cycle in [0, 1)
  switch (wave) {
    case Wave::Sine: return static_cast<float>(std::sin(2.0 * std::numbers::pi * p));
    // Rises from -1 at p = 0 to 1 at p = 0.5, then falls through 0 at p = 0.75.
    case Wave::Triangle: return static_cast<float>(p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p);
    case Wave::Square: return p < 0.5 ? 0.8f : -0.8f;  // a little lower: squares sound louder
    case Wave::Saw: return static_cast<float>(2.0 * p - 1.0) * 0.8f;
    case Wave::Noise:
      noise ^= noise << 13;
      noise ^= noise >> 17;
      noise ^= noise << 5;
      return static_cast<float>(noise) / 2147483648.0f - 1.0f;
  }
  return 0.0f;
}

// The product of three factors, each at most 1. With attack 0.004, decay 12, duration 0.3 and
// release 0.02, the level at t = 0.104 is exp(-1.2), about 0.30, as the rise is over and the
// release has not begun.
float Envelope(const Voice& v, float t) {
  if (t < 0.0f || t >= v.duration) return 0.0f;
  float a = v.attack > 0.0f ? std::min(1.0f, t / v.attack) : 1.0f;
  float d = v.decay > 0.0f ? std::exp(-v.decay * std::max(0.0f, t - v.attack)) : 1.0f;
  float left = v.duration - t;
  float r = v.release > 0.0f ? std::min(1.0f, left / v.release) : 1.0f;
  return a * d * r;
}

}  // namespace

AudioClip Render(std::string name, const std::vector<Voice>& voices, int sampleRate, float tail,
                 std::uint32_t noiseSeed) {
  AudioClip clip;
  clip.name = std::move(name);
  clip.sampleRate = sampleRate > 0 ? sampleRate : AudioClip::kDefaultSampleRate;
  const double rate = clip.sampleRate;
  float end = 0.0f;
  for (const Voice& v : voices)
    if (v.duration > 0.0f && v.gain > 0.0f && std::isfinite(v.start) && std::isfinite(v.duration))
      end = std::max(end, std::max(0.0f, v.start) + v.duration);
  if (end <= 0.0f) return clip;
  // A last voice ending at 0.5 s with a tail of 0.25 s at 1000 samples per second gives 750
  // samples.
  const auto total = static_cast<std::size_t>(std::ceil((end + std::max(0.0f, tail)) * rate));
  std::vector<float> mix(total, 0.0f);
  // The xorshift generator would stay at 0 for ever, so a zero seed becomes 1. The voices share
  // this state, so reordering noise voices changes the samples.
  std::uint32_t noise = noiseSeed ? noiseSeed : 1u;
  for (const Voice& v : voices) {
    if (!(v.duration > 0.0f && v.gain > 0.0f)) continue;
    const float start = std::max(0.0f, v.start);
    const auto first = static_cast<std::size_t>(start * rate);
    const auto count = static_cast<std::size_t>(v.duration * rate);
    // The floor of 1 Hz keeps the ratio f1 / f0 below positive and finite.
    const double f0 = std::max(1.0f, v.startHz), f1 = std::max(1.0f, v.endHz);
    // One-pole low-pass coefficient.
    const float alpha = v.lowpassHz > 0.0f
                            ? static_cast<float>(1.0 - std::exp(-2.0 * std::numbers::pi * v.lowpassHz / rate))
                            : 1.0f;
    double phase = 0.0;
    float filtered = 0.0f;
    for (std::size_t i = 0; i < count && first + i < total; ++i) {
      const float t = static_cast<float>(static_cast<double>(i) / rate);
      const double k = count > 1 ? static_cast<double>(i) / static_cast<double>(count - 1) : 0.0;
      // Equal steps of k give equal musical intervals: from 440 to 880 Hz the midpoint is about
      // 622 Hz, not 660.
      double hz = f0 * std::pow(f1 / f0, k);
      if (v.vibratoHz > 0.0f && v.vibratoDepth != 0.0f)
        hz *= std::pow(2.0, v.vibratoDepth / 12.0 * std::sin(2.0 * std::numbers::pi * v.vibratoHz * t));
      float s = Oscillator(v.wave, phase, noise);
      // Adding up the phase, rather than computing it from hz and t, keeps the wave continuous
      // while the pitch moves; a jump would be heard as a click.
      phase += hz / rate;
      filtered += alpha * (s - filtered);
      mix[first + i] += filtered * v.gain * Envelope(v, t);
    }
  }
  clip.samples.resize(total);
  for (std::size_t i = 0; i < total; ++i) {
    // Soft limit: quiet sums pass almost unchanged, loud ones bend below full scale.
    const float y = std::tanh(mix[i]);
    // A mix value of 0.5 becomes tanh(0.5), about 0.462, and is stored as 14788; no sample goes
    // beyond 32000 either way.
    clip.samples[i] = static_cast<std::int16_t>(std::lround(std::clamp(y, -1.0f, 1.0f) * 32000.0f));
  }
  return clip;
}

std::shared_ptr<const AudioClip> MakeClip(std::string name, const std::vector<Voice>& voices) {
  return std::make_shared<const AudioClip>(Render(std::move(name), voices));
}

// Twelve semitones double the frequency, so 12 gives 880 Hz and -12 gives 220 Hz.
float Note(float semitonesFromA4) { return 440.0f * std::pow(2.0f, semitonesFromA4 / 12.0f); }

float Peak(const AudioClip& clip) {
  int peak = 0;
  for (std::int16_t s : clip.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
  return static_cast<float>(peak) / 32767.0f;
}

float Rms(const AudioClip& clip) {
  // An empty clip would otherwise divide by zero.
  if (clip.samples.empty()) return 0.0f;
  double sum = 0.0;
  for (std::int16_t s : clip.samples) sum += static_cast<double>(s) * s;
  return static_cast<float>(std::sqrt(sum / static_cast<double>(clip.samples.size())) / 32767.0);
}

}  // namespace engine::synth
