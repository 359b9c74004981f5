/*
 * Plays a whole seeded game on the Ring mask with a recording sink in place of the audio output,
 * then compares the recorded sounds with the totals the auto player reports. The sound preference
 * is set before play, once on and once off.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "content/scenes/HexAutoPlayer.h"
#include "engine/audio/Audio.h"
#include "engine/core/Scene.h"
#include "shell/GameSounds.h"
#include "shell/PlayerPrefKeys.h"
#include "HexFixture.h"

namespace hextest {
namespace {

using Quarn::Loft::Sound::GameSounds;

class HexSoundsTest : public HexTest {
 protected:
  engine::RecordingAudioSink sink;
  std::unique_ptr<engine::ScopedAudioSink> scoped;
  void SetUp() override {
    HexTest::SetUp();
    scoped = std::make_unique<engine::ScopedAudioSink>(&sink);
  }
  void TearDown() override {
    // The scoped sink was given a pointer to the recording one, so it is released first.
    scoped.reset();
    engine::SceneManager::ClearRegisteredScenes();
    HexTest::TearDown();
  }
  content::HexAutoPlayResult PlayRing() {
    content::HexAutoPlayOptions options;
    options.mask = "Ring";
    options.seed = 3;
    std::ostringstream out;
    return content::HexAutoPlay(options, out);
  }
};

TEST_F(HexSoundsTest, PickUpSeatingLandingsAndTheFullBoardAreHeard) {
  PlayerPrefKeys::SetSoundState(true);
  auto result = PlayRing();
  engine::Engine::RunFrames(2);
  ASSERT_TRUE(result.boardFull);
  EXPECT_EQ(sink.Count(GameSounds::PickUp), result.placements);
  EXPECT_EQ(sink.Count(GameSounds::Drop), result.placements);
  // A landing per move or switch pair, some of them close enough to sound as one.
  EXPECT_GT(sink.Count(GameSounds::BookLand), result.pathsWithMoves / 2);
  EXPECT_LE(sink.Count(GameSounds::BookLand), result.moves);
  EXPECT_EQ(sink.Count(GameSounds::Win), 1);
}

// The full board is asserted first, so that silence cannot come from a game that was never played.
TEST_F(HexSoundsTest, WithTheSoundSwitchOffNothingIsHeard) {
  PlayerPrefKeys::SetSoundState(false);
  auto result = PlayRing();
  engine::Engine::RunFrames(2);
  ASSERT_TRUE(result.boardFull);
  EXPECT_TRUE(sink.played.empty());
}

}  // namespace
}  // namespace hextest
