/*
 * Opens an offscreen window and checks that its audio output serves as the engine's sink until the
 * window closes. Clips are converted when played and then kept, so the count of kept clips shows
 * when a conversion is made, reused or dropped.
 */
#include <gtest/gtest.h>

#include "content/audio/SoundEffects.h"
#include "engine/audio/Audio.h"
#include "frontend/AudioOutput.h"
#include "frontend/Window.h"
#include "shell/GameSounds.h"
#include "support/Headless.h"

namespace {

using Quarn::Loft::Sound::GameSounds;

class AudioOutputTest : public testsupport::HeadlessTest {
 protected:
  frontend::Window window;
  void SetUp() override {
    HeadlessTest::SetUp();
    // Cleared before the window opens, so the sink seen later is the one this window installs.
    engine::Audio::Reset_();
    frontend::WindowOptions o;
    o.offscreen = true;
    ASSERT_TRUE(window.Open(o));
  }
  void TearDown() override {
    window.Close();
    engine::Audio::Reset_();
    HeadlessTest::TearDown();
  }
};

// The tests mix on SDL's dummy driver: everything runs, nothing is heard.
TEST_F(AudioOutputTest, TheWindowsDeviceBecomesTheSinkAndConvertsEachClipOnce) {
  frontend::AudioOutput* out = window.audio();
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(engine::Audio::sink(), out);
  EXPECT_GT(out->deviceRate(), 0);
  EXPECT_GE(out->deviceChannels(), 1);
  content::RegisterSoundEffects();
  for (int round = 0; round < 3; ++round)
    for (int i = 0; i < GameSounds::EffectCount; ++i) EXPECT_TRUE(engine::Audio::Play(GameSounds::Effects()[i]));
  // Three rounds but one conversion per effect: the later rounds play from what is kept.
  EXPECT_EQ(out->cachedClips(), static_cast<std::size_t>(GameSounds::EffectCount));

  // A clip replaced while it may be playing: the old conversion goes, the new one plays.
  engine::Audio::Register(engine::synth::MakeClip(GameSounds::Win, content::SoundRecipe(GameSounds::Clear)));
  // Registering a clip again drops its conversion at once; the replacement is converted only when
  // played.
  EXPECT_EQ(out->cachedClips(), static_cast<std::size_t>(GameSounds::EffectCount - 1));
  EXPECT_TRUE(engine::Audio::Play(GameSounds::Win));
  EXPECT_EQ(out->cachedClips(), static_cast<std::size_t>(GameSounds::EffectCount));

  window.Close();
  EXPECT_EQ(engine::Audio::sink(), nullptr) << "a closed window leaves the game silent";
  EXPECT_FALSE(engine::Audio::Play(GameSounds::Win));
}

}  // namespace
