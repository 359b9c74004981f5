/*
 * Builds each effect as a list of synth voices that sound together, offset by their start times.
 * RegisterSoundEffects hands the audio engine one closure per effect name; when a closure runs, it
 * calls SoundRecipe with that name and passes the voices to MakeClip. Tone and Noise are the
 * helpers that fill in a voice, and no state is kept between calls.
 */
#include "content/audio/SoundEffects.h"

#include "engine/audio/Audio.h"
#include "shell/GameSounds.h"

namespace content {

namespace {
using engine::synth::Note;
using engine::synth::Voice;
using engine::synth::Wave;
using Sounds = Quarn::Loft::Sound::GameSounds;

// Sets only the fields passed in; attack, release, low-pass and vibrato keep Voice's defaults
// unless the caller changes them afterwards.
Voice Tone(Wave wave, float startHz, float endHz, float start, float duration, float gain, float decay) {
  Voice v;
  v.wave = wave;
  v.startHz = startHz;
  v.endHz = endHz;
  v.start = start;
  v.duration = duration;
  v.gain = gain;
  v.decay = decay;
  return v;
}

Voice Noise(float start, float duration, float gain, float lowpassHz, float decay) {
  Voice v = Tone(Wave::Noise, 1.0f, 1.0f, start, duration, gain, decay);
  v.lowpassHz = lowpassHz;
  v.attack = 0.001f;
  return v;
}

// Semitones from A4 of the notes used (C major around C5).
constexpr float kC5 = 3.0f, kE5 = 7.0f, kG5 = 10.0f, kC6 = 15.0f, kE6 = 19.0f, kG6 = 22.0f;
}  // namespace

std::vector<Voice> SoundRecipe(const std::string& name) {
  if (name == Sounds::PickUp)  // a light rising blip
    return {Tone(Wave::Sine, 520.0f, 820.0f, 0.0f, 0.09f, 0.35f, 18.0f),
            Tone(Wave::Triangle, 1040.0f, 1640.0f, 0.0f, 0.06f, 0.08f, 30.0f)};
  if (name == Sounds::Drop)  // a wooden knock: a low falling tone over a muffled click
    return {Tone(Wave::Triangle, 260.0f, 150.0f, 0.0f, 0.14f, 0.55f, 26.0f),
            Noise(0.0f, 0.035f, 0.35f, 1800.0f, 60.0f)};
  // The buzzes run from 0 to 0.09 and from 0.11 to 0.23, and the sine lasts 0.23, so it bridges
  // the gap between them.
  if (name == Sounds::DropRefused)  // two low, dull buzzes going down
    return {Tone(Wave::Square, 196.0f, 185.0f, 0.0f, 0.09f, 0.16f, 10.0f),
            Tone(Wave::Square, 165.0f, 147.0f, 0.11f, 0.12f, 0.16f, 10.0f),
            Tone(Wave::Sine, 98.0f, 92.0f, 0.0f, 0.23f, 0.25f, 6.0f)};
  if (name == Sounds::BookLand)  // a paper tap
    return {Noise(0.0f, 0.045f, 0.45f, 2600.0f, 70.0f), Tone(Wave::Sine, 700.0f, 480.0f, 0.0f, 0.04f, 0.2f, 60.0f)};
  if (name == Sounds::Clear)  // a quick bright arpeggio with a shimmer
    return {Tone(Wave::Sine, Note(kC6), Note(kC6), 0.0f, 0.2f, 0.3f, 14.0f),
            Tone(Wave::Sine, Note(kE6), Note(kE6), 0.05f, 0.2f, 0.3f, 14.0f),
            Tone(Wave::Sine, Note(kG6), Note(kG6), 0.1f, 0.3f, 0.3f, 10.0f),
            Tone(Wave::Triangle, Note(kC6 + 12.0f), Note(kC6 + 12.0f), 0.1f, 0.25f, 0.06f, 12.0f),
            Noise(0.0f, 0.25f, 0.05f, 9000.0f, 12.0f)};
  if (name == Sounds::GoalFill)  // a soft bell
    return {Tone(Wave::Sine, Note(kE6), Note(kE6), 0.0f, 0.35f, 0.3f, 9.0f),
            Tone(Wave::Sine, Note(kE6 + 12.0f), Note(kE6 + 12.0f), 0.0f, 0.2f, 0.08f, 16.0f)};
  if (name == Sounds::Win) {  // a rising fanfare ending on a held chord
    std::vector<Voice> v;
    const float notes[] = {kC5, kE5, kG5, kC6};
    // Notes start 0.11 apart but the first three last 0.16, so each overlaps the next by 0.05. The
    // fourth starts at 0.33 and is held for 0.7.
    for (int i = 0; i < 4; ++i) {
      v.push_back(Tone(Wave::Triangle, Note(notes[i]), Note(notes[i]), 0.11f * i, i < 3 ? 0.16f : 0.7f, 0.3f,
                       i < 3 ? 8.0f : 3.0f));
      v.push_back(Tone(Wave::Sine, Note(notes[i] + 12.0f), Note(notes[i] + 12.0f), 0.11f * i, i < 3 ? 0.14f : 0.6f,
                       0.1f, i < 3 ? 10.0f : 4.0f));
    }
    // E5 and G5 join at 0.33 for 0.7, exactly the start and length of the final C6, which
    // completes the chord. Moving the arpeggio's timing means moving these too.
    v.push_back(Tone(Wave::Sine, Note(kE5), Note(kE5), 0.33f, 0.7f, 0.18f, 3.0f));
    v.push_back(Tone(Wave::Sine, Note(kG5), Note(kG5), 0.33f, 0.7f, 0.18f, 3.0f));
    v.back().release = 0.2f;
    return v;
  }
  if (name == Sounds::Lose) {  // a slow, wobbling fall
    std::vector<Voice> v;
    const float notes[] = {kG5 - 12.0f, kE5 - 12.0f, kC5 - 12.0f};
    // Starts are 0, 0.22 and 0.44, with the first two notes overlapping their successor by 0.02.
    // Only the last note slides, down one semitone, and only it gets a vibrato depth.
    for (int i = 0; i < 3; ++i) {
      Voice t = Tone(Wave::Triangle, Note(notes[i]), Note(notes[i] - (i == 2 ? 1.0f : 0.0f)), 0.22f * i,
                     i < 2 ? 0.24f : 0.6f, 0.35f, i < 2 ? 4.0f : 2.5f);
      t.vibratoHz = 5.5f;
      t.vibratoDepth = i == 2 ? 0.3f : 0.0f;
      t.release = 0.08f;
      v.push_back(t);
    }
    return v;
  }
  return {};
}

void RegisterSoundEffects() {
  const char* const* effects = Sounds::Effects();
  // Names that already have a sound are skipped, so an earlier registration wins and a repeated
  // call does not replace it.
  for (int i = 0; i < Sounds::EffectCount; ++i)
    if (!engine::Audio::Has(effects[i])) {
      // The closure keeps its own copy of the name because it can run long after this loop has
      // ended.
      const std::string name = effects[i];
      engine::Audio::RegisterRecipe(name, [name] { return engine::synth::MakeClip(name, SoundRecipe(name)); });
    }
}

}  // namespace content
