/*
 * Checks the clip registry with its playback path, and the synthesizer that renders clips from
 * voices. The registry tests put clips or recipes in by name, set a recording sink for a scope and
 * read back what reached it. Registry, sink and master volume are shared static state, so the
 * fixture resets around each test. The synthesizer tests need no such state: they render from
 * plain voice values and measure the samples.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/audio/Audio.h"
#include "engine/audio/Synth.h"
#include "support/Headless.h"
#include "support/LogRecorder.h"

namespace {

using engine::Audio;
using engine::AudioClip;
using engine::RecordingAudioSink;
namespace synth = engine::synth;

// Builds a constant-level clip at the default rate. Tests give clips different sample counts so
// that the length tells which one was found or played.
std::shared_ptr<const AudioClip> Clip(const std::string& name, std::size_t samples = 100) {
  auto c = std::make_shared<AudioClip>();
  c->name = name;
  c->samples.assign(samples, 1000);
  return c;
}

// Counts what the sink was told to let go of.
struct ForgettingSink : RecordingAudioSink {
  std::vector<const AudioClip*> forgotten;
  // Keeps addresses only, for comparison. A test that wants to match one must hold the clip
  // itself, or the address could be reused.
  void Forget(const AudioClip& clip) override { forgotten.push_back(&clip); }
};

class AudioTest : public testsupport::HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    // The registry is static, so clips, warnings already given or a volume from an earlier test
    // would otherwise carry over.
    Audio::Reset_();
  }
  void TearDown() override {
    Audio::Reset_();
    HeadlessTest::TearDown();
  }
};

// The level heard is the volume limited to 1, times the master volume: 3.0 at full master gives
// 1.0, and 0.5 at master 0.5 gives 0.25. A result of zero, a negative volume or NaN must not reach
// the sink at all.
TEST_F(AudioTest, PlayReachesTheSinkOnlyForAKnownClipAnAudibleVolumeAndASink) {
  ASSERT_TRUE(Audio::Register(Clip("Tick")));
  RecordingAudioSink sink;
  struct Case {
    const char* what;
    const char* name;
    float volume;
    float master;
    bool withSink;
    bool played;
    float heard;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {"plain", "Tick", 1.0f, 1.0f, true, true, 1.0f},
      {"half", "Tick", 0.5f, 1.0f, true, true, 0.5f},
      {"too loud is full", "Tick", 3.0f, 1.0f, true, true, 1.0f},
      {"master scales", "Tick", 0.5f, 0.5f, true, true, 0.25f},
      {"silent volume", "Tick", 0.0f, 1.0f, true, false, 0.0f},
      {"negative volume", "Tick", -1.0f, 1.0f, true, false, 0.0f},
      {"not a number", "Tick", nan, 1.0f, true, false, 0.0f},
      {"master off", "Tick", 1.0f, 0.0f, true, false, 0.0f},
      {"unknown", "Tock", 1.0f, 1.0f, true, false, 0.0f},
      {"no sink", "Tick", 1.0f, 1.0f, false, false, 0.0f},
  };
  for (const Case& c : cases) {
    sink.played.clear();
    Audio::SetMasterVolume(c.master);
    // Lives for one pass of the loop, so the previous sink is back before the next case sets its
    // own.
    engine::ScopedAudioSink scoped(c.withSink ? &sink : nullptr);
    EXPECT_EQ(Audio::Play(c.name, c.volume), c.played) << c.what;
    // Must stop the test on a mismatch, because the lines below index the first entry.
    ASSERT_EQ(sink.played.size(), c.played ? 1u : 0u) << c.what;
    if (c.played) {
      EXPECT_EQ(sink.played[0].name, "Tick") << c.what;
      EXPECT_FLOAT_EQ(sink.played[0].volume, c.heard) << c.what;
    }
  }
  EXPECT_EQ(Audio::sink(), nullptr) << "the scoped sink put the previous one back";
}

TEST_F(AudioTest, AnUnknownNameWarnsOnceAndBadClipsAreRefused) {
  testsupport::LogRecorder log;
  RecordingAudioSink sink;
  engine::ScopedAudioSink scoped(&sink);
  EXPECT_FALSE(Audio::Play("Missing"));
  EXPECT_FALSE(Audio::Play("Missing"));
  // The second miss of the same name adds no warning.
  EXPECT_EQ(log.Count(engine::LogType::Warning), 1);

  auto noSamples = std::make_shared<AudioClip>();
  noSamples->name = "Empty";
  auto noName = Clip("");
  // Copied because the helper returns a pointer to a const clip. It has a name and samples, so the
  // zero rate is the only reason left to refuse it.
  auto noRate = std::make_shared<AudioClip>(*Clip("NoRate"));
  noRate->sampleRate = 0;
  EXPECT_FALSE(Audio::Register(noSamples));
  EXPECT_FALSE(Audio::Register(noName));
  EXPECT_FALSE(Audio::Register(noRate));
  EXPECT_FALSE(Audio::Register(nullptr));
  EXPECT_FALSE(Audio::Has("Empty"));
  EXPECT_FALSE(Audio::Has("NoRate"));
  // One warning for the missing name plus one for each of the four refused clips.
  EXPECT_EQ(log.Count(engine::LogType::Warning), 5);
}

TEST_F(AudioTest, ReplacingAClipPlaysTheNewOneAndTheSinkForgetsTheOld) {
  ForgettingSink sink;
  engine::ScopedAudioSink scoped(&sink);
  auto first = Clip("Bell", 100), second = Clip("Bell", 300);
  Audio::Register(first);
  Audio::Register(second);
  ASSERT_EQ(sink.forgotten.size(), 1u);
  // The local pointer still owns the replaced clip, so its address stays unique for this
  // comparison.
  EXPECT_EQ(sink.forgotten[0], first.get());
  ASSERT_TRUE(Audio::Play("Bell"));
  // 300 samples identify the second clip; the first would give 100.
  EXPECT_FLOAT_EQ(sink.played.back().length, 300.0f / AudioClip::kDefaultSampleRate);
  Audio::Reset_();
  EXPECT_EQ(sink.forgotten.size(), 2u) << "clearing the registry lets go of every clip";
  EXPECT_FALSE(Audio::Has("Bell"));
}

// A run with nothing to hear never makes a recipe's clip; a sink or a look-up makes it, once.
TEST_F(AudioTest, ARecipeIsMadeOnlyWhenSomethingCanHearOrAsksForIt) {
  int made = 0;
  // Returns a recipe that counts its runs. The name is captured by value because the recipe is
  // kept after this call returns, while the counter is shared by reference.
  auto recipe = [&made](const std::string& name) {
    return [&made, name] {
      ++made;
      return std::shared_ptr<const AudioClip>(Clip(name));
    };
  };
  ASSERT_TRUE(Audio::RegisterRecipe("Chime", recipe("Chime")));
  ASSERT_TRUE(Audio::RegisterRecipe("Gong", recipe("Gong")));
  EXPECT_TRUE(Audio::Has("Chime"));
  // Refused before the recipe runs, so the count stays at 0 and both recipes stay pending.
  EXPECT_FALSE(Audio::Play("Chime")) << "no sink";
  EXPECT_EQ(made, 0);
  EXPECT_EQ(Audio::pendingCount(), 2);

  // Makes this one clip only; "Chime" stays pending until a sink is set.
  ASSERT_NE(Audio::Find("Gong"), nullptr);
  EXPECT_EQ(made, 1) << "asked for: made";
  EXPECT_EQ(Audio::Find("Gong"), Audio::Find("Gong"));
  EXPECT_EQ(made, 1) << "made once";

  RecordingAudioSink sink;
  {
    engine::ScopedAudioSink scoped(&sink);
    EXPECT_EQ(made, 2) << "a sink makes what is left before the first play";
    EXPECT_EQ(Audio::pendingCount(), 0);
    EXPECT_TRUE(Audio::Play("Chime"));
    ASSERT_TRUE(Audio::RegisterRecipe("Bell", recipe("Bell")));
    EXPECT_EQ(made, 3) << "with a sink set a recipe is made at once";
  }
  // Making "Gong" and "Bell" rendered clips but played nothing.
  EXPECT_EQ(sink.Names(), std::vector<std::string>{"Chime"});

  // A recipe that makes nothing, or a clip of another name, leaves nothing behind; bad recipes are refused.
  testsupport::LogRecorder log;
  // Registering succeeds because the recipe has not run yet: no sink is set here. The failure
  // appears at the first look-up, which also drops the entry, so the look-ups must come before the
  // checks that the names are gone.
  ASSERT_TRUE(Audio::RegisterRecipe("Hum", [] { return std::shared_ptr<const AudioClip>(); }));
  ASSERT_TRUE(Audio::RegisterRecipe("Buzz", [] { return std::shared_ptr<const AudioClip>(Clip("Other")); }));
  EXPECT_EQ(Audio::Find("Hum"), nullptr);
  EXPECT_EQ(Audio::Find("Buzz"), nullptr);
  EXPECT_FALSE(Audio::Has("Hum"));
  EXPECT_FALSE(Audio::Has("Buzz"));
  EXPECT_FALSE(Audio::Has("Other"));
  EXPECT_FALSE(Audio::RegisterRecipe("", recipe("x")));
  EXPECT_FALSE(Audio::RegisterRecipe("Nothing", nullptr));
  // One each for the two failed recipes, the empty name and the null recipe.
  EXPECT_EQ(log.Count(engine::LogType::Warning), 4);

  // A recipe replaces a clip of its name and a clip replaces a recipe.
  Audio::Register(Clip("Bell", 300));
  EXPECT_FLOAT_EQ(Audio::Find("Bell")->length(), 300.0f / AudioClip::kDefaultSampleRate);
  ASSERT_TRUE(Audio::RegisterRecipe("Bell", recipe("Bell")));
  EXPECT_FLOAT_EQ(Audio::Find("Bell")->length(), 100.0f / AudioClip::kDefaultSampleRate);
  ASSERT_TRUE(Audio::RegisterRecipe("Gong", recipe("Gong")));
  Audio::Register(Clip("Gong", 50));
  // The finished clip must also remove the waiting recipe, or a later look-up could build it and
  // replace the clip.
  EXPECT_EQ(Audio::pendingCount(), 0);
  EXPECT_FLOAT_EQ(Audio::Find("Gong")->length(), 50.0f / AudioClip::kDefaultSampleRate);
}

TEST(SynthTest, EveryWaveRendersAudibleClickFreeAndTheSameEachTime) {
  for (synth::Wave wave : {synth::Wave::Sine, synth::Wave::Triangle, synth::Wave::Square, synth::Wave::Saw,
                           synth::Wave::Noise}) {
    synth::Voice v;
    v.wave = wave;
    v.startHz = 300.0f;
    v.endHz = 600.0f;
    v.start = 0.05f;
    v.duration = 0.2f;
    v.gain = 0.8f;
    v.decay = 5.0f;
    v.lowpassHz = wave == synth::Wave::Noise ? 3000.0f : 0.0f;
    AudioClip a = synth::Render("W", {v}, 44100, 0.02f);
    AudioClip b = synth::Render("W", {v}, 44100, 0.02f);
    const int w = static_cast<int>(wave);
    EXPECT_EQ(a.samples, b.samples) << w;
    // 0.05 s before the voice, 0.2 s of voice and 0.02 s of tail make 0.27 s.
    EXPECT_NEAR(a.length(), 0.27f, 0.001f) << w;
    EXPECT_GT(synth::Rms(a), 0.02f) << w;
    EXPECT_LE(synth::Peak(a), 1.0f) << w;
    // Silent before the voice starts and after it ends: no click at either edge.
    EXPECT_EQ(a.samples[100], 0) << w;
    EXPECT_EQ(a.samples.back(), 0) << w;
    // Index 2207 is two samples into the voice. The level must still be low there, so even a
    // square wave has to fade in.
    EXPECT_LT(std::abs(a.samples[static_cast<std::size_t>(0.05f * 44100) + 2]), 2000) << w;
  }
}

TEST(SynthTest, LoudSumsStayInsideFullScaleAndSilentVoicesGiveAnEmptyClip) {
  std::vector<synth::Voice> loud(6);
  // Six equal voices in step would add up to several times full scale. The sum must be brought
  // under 0.98 yet stay above 0.9, so scaling it down too far fails as well.
  for (auto& v : loud) v.gain = 1.0f, v.duration = 0.1f;
  AudioClip clip = synth::Render("Loud", loud);
  EXPECT_LE(synth::Peak(clip), 0.98f);
  EXPECT_GT(synth::Peak(clip), 0.9f);

  synth::Voice quiet;
  quiet.gain = 0.0f;
  synth::Voice brief;
  brief.duration = 0.0f;
  // Neither voice can be heard, one for its gain and one for its duration, so no samples are made.
  EXPECT_TRUE(synth::Render("None", {quiet, brief}).samples.empty());
  EXPECT_TRUE(synth::Render("None", {}).samples.empty());
  // The argument counts semitones from 440 Hz: 12 doubles it to 880, and -9 gives 440 * 2^(-9/12),
  // about 261.63.
  EXPECT_NEAR(synth::Note(12.0f), 880.0f, 0.01f);
  EXPECT_NEAR(synth::Note(-9.0f), 261.63f, 0.01f);
}

TEST(SynthTest, APitchGlideEndsAtItsTargetPitch) {
  synth::Voice v;
  v.startHz = 200.0f;
  v.endHz = 800.0f;
  v.duration = 0.5f;
  // Without fades or a tail, the first and last windows hold the voice at a level where sign
  // changes can be counted.
  v.attack = 0.0f;
  v.release = 0.0f;
  AudioClip clip = synth::Render("Glide", {v}, 44100, 0.0f);
  // Zero crossings in the first and the last 50 ms give the pitch there.
  auto crossings = [&](std::size_t from, std::size_t to) {
    int n = 0;
    for (std::size_t i = from + 1; i < to; ++i) n += (clip.samples[i - 1] < 0) != (clip.samples[i] < 0);
    // A cycle crosses zero twice, so half the count over 0.05 s is the pitch in Hz. One crossing
    // more or less moves it by 10 Hz, hence the wide tolerances.
    return n / 2.0f / 0.05f;
  };
  const std::size_t window = 2205;
  // The window is a tenth of the 22050 samples, so its middle lies 5% into the glide. Pitch grows
  // by a constant ratio, fourfold in all: 200 * 4^0.05 is about 214 Hz here, and 800 / 4^0.05
  // about 746 Hz at the end.
  EXPECT_NEAR(crossings(0, window), 200.0f * std::pow(4.0f, 0.05f), 25.0f);
  EXPECT_NEAR(crossings(clip.samples.size() - window, clip.samples.size()), 800.0f / std::pow(4.0f, 0.05f), 40.0f);
}

}  // namespace
