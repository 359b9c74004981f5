#pragma once
// A small synthesiser for short effects: a sound is a few voices (a wave or noise, a pitch glide,
// an envelope) summed into one clip. The same recipe always renders the same samples.
//
//   engine::synth::Voice ding;
//   ding.startHz = ding.endHz = 1320.0f;
//   ding.duration = 0.3f; ding.decay = 12.0f;
//   engine::Audio::Register(engine::synth::Render("Ding", {ding}));
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine::synth {

enum class Wave { Sine, Triangle, Square, Saw, Noise };

struct Voice {
  Wave wave = Wave::Sine;
  // Pitch at the voice's start and end (an even glide in pitch between them); unused for noise.
  float startHz = 440.0f;
  float endHz = 440.0f;
  float start = 0.0f;     // seconds from the clip's start
  float duration = 0.1f;  // seconds, release included
  float gain = 0.5f;
  float attack = 0.004f;   // seconds of linear rise
  float decay = 0.0f;      // exponential fall per second after the attack (0: held)
  float release = 0.02f;   // seconds of linear fall at the end
  float lowpassHz = 0.0f;  // one-pole low-pass on this voice (0: none)
  float vibratoHz = 0.0f;  // pitch wobble
  float vibratoDepth = 0.0f;  // in semitones
};

// Renders the voices, sums them and keeps the sum inside full scale with a soft limiter. The clip
// lasts until the last voice ends, plus `tail` seconds of silence. Voices with no duration or no
// gain are skipped; the clip of no audible voice is empty.
AudioClip Render(std::string name, const std::vector<Voice>& voices, int sampleRate = AudioClip::kDefaultSampleRate,
                 float tail = 0.01f, std::uint32_t noiseSeed = 1);
std::shared_ptr<const AudioClip> MakeClip(std::string name, const std::vector<Voice>& voices);

// The frequency of a note given in semitones from A4 (440 Hz).
float Note(float semitonesFromA4);

// Peak and root-mean-square level of a clip, in [0, 1] of full scale.
float Peak(const AudioClip& clip);
float Rms(const AudioClip& clip);

}  // namespace engine::synth
