#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "content/scenes/HexAutoPlayer.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Text.h"
#include "hexsort/Algorithm.h"
#include "HexFixture.h"

namespace hextest {
namespace {

namespace hex = Main::Scripts::CairnSortAlgorithm;

// Random games seated to a full board through the real input: after every played path each item
// sits on a slot recording its colour, each node's item list is the items on its slots, and the
// number of items of each colour is the number dealt.
class HexPropertyTest : public HexTest {
 protected:
  void TearDown() override {
    engine::SceneManager::ClearRegisteredScenes();
    HexTest::TearDown();
  }
  void Play(const std::string& mask, unsigned seed, int impatientFrames) {
    std::map<ItemType, int> dealt;
    engine::Subscriptions subs;
    subs.Add(hex::Algorithm::AlgorithmStart, [&](HexNode* node) {
      for (const auto& slot : node->data->nodeSlotData->slots)
        if (slot->IsFull()) ++dealt[slot->itemData];
    });
    int checks = 0;
    content::HexAutoPlayOptions options;
    options.seed = seed;
    options.mask = mask;
    options.impatientFrames = impatientFrames;
    options.onRest = [&](int placement) {
      ++checks;
      auto broken = Violations();
      ASSERT_TRUE(broken.empty()) << mask << " seed " << seed << " placement " << placement << ": " << broken.front();
      ASSERT_EQ(SlotColours(), dealt) << mask << " seed " << seed << " placement " << placement;
      ASSERT_EQ(ItemColours(), dealt) << mask << " seed " << seed << " placement " << placement;
    };
    std::ostringstream out;
    auto result = content::HexAutoPlay(options, out);
    EXPECT_TRUE(result.boardFull) << out.str();
    EXPECT_EQ(result.placements, result.cells);
    EXPECT_GT(checks, 0);
    EXPECT_GT(result.pathsWithMoves, 0) << mask << " seed " << seed;
    engine::Engine::Tick();
    // The game is over: its card shows the score the paths made.
    auto* card = engine::GameObject::Find(content::kHexEndCard);
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->activeInHierarchy()) << mask << " seed " << seed;
    auto* score = engine::GameObject::Find(content::kHexEndScoreText);
    ASSERT_NE(score, nullptr);
    EXPECT_EQ(score->GetComponent<engine::ui::Text>()->text, "SCORE " + std::to_string(result.totalScore));
  }
};

TEST_F(HexPropertyTest, SeededGamesOnEveryMaskKeepTheBoardSound) {
  for (unsigned seed : {1u, 3u, 7u, 11u, 13u})
    for (const char* mask : {"Full3x3", "Ring"}) {
      Play(mask, seed, 0);
      if (HasFatalFailure()) return;
    }
  Play("Large", 5, 0);
}

TEST_F(HexPropertyTest, SeatingDuringTheSearchAndThePlayStepKeepsTheBoardSound) {
  // Each placement comes a few frames after the last: searches are cut short and paths are
  // finished at once when the next arrives.
  for (unsigned seed : {2u, 9u, 17u})
    for (int frames : {1, 4, 25, 70}) {
      Play(seed % 2 ? "Ring" : "Large", seed, frames);
      if (HasFatalFailure()) return;
    }
}

}  // namespace
}  // namespace hextest
