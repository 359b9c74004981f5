// What a long session keeps must not grow with its length.
#include <gtest/gtest.h>

#include "engine/render/Haptics.h"
#include "support/Headless.h"

namespace {

using LongSessionTest = testsupport::HeadlessTest;

TEST_F(LongSessionTest, TheHapticsRecordKeepsOnlyTheLatestPlays) {
  for (int i = 0; i < 20000; ++i) engine::Haptics::Play(i % 7);
  EXPECT_LE(engine::Haptics::played().size(), engine::Haptics::kRecordLimit);
  // The lower bound leaves room for dropping old plays in chunks, while still requiring at least
  // half the limit to be kept.
  EXPECT_GE(engine::Haptics::played().size(), engine::Haptics::kRecordLimit / 2);
  EXPECT_EQ(engine::Haptics::PlayedCount(), 20000);
  EXPECT_EQ(engine::Haptics::LastPreset(), 19999 % 7);
  EXPECT_EQ(engine::Haptics::played().back().preset, 19999 % 7);
  // 19999 is 7 times 2857, so the last two presets are 6 and 0, in that order.
  EXPECT_EQ(engine::Haptics::played()[engine::Haptics::played().size() - 2].preset, 19998 % 7);
}

}  // namespace
