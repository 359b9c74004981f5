#pragma once
// A headless test with the board's and the level content's statics reset, and helpers to write
// level records and boards briefly.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "board/NodeItemData.h"
#include "engine/core/Application.h"
#include "engine/core/Ref.h"
#include "level/LevelData.h"
#include "level/LevelStatics.h"
#include "support/BoardBuilder.h"
#include "support/Headless.h"
#include "telemetry/RemoteConfigs.h"

namespace testsupport {

namespace rnd = Main::Scripts::Sort::Randomizer;

// "RRB" -> {Red, Red, Blue}
inline sort::NodeItemData Items(std::string_view letters) {
  sort::NodeItemData data;
  for (char c : letters) data.items.push_back(static_cast<sort::NodeItemType>(ColourOfLetter(c)));
  return data;
}

inline std::string Letters(const sort::NodeItemData& data) {
  std::string out;
  for (auto t : data.items) out += ColourLetter(t);
  return out;
}

// A record that meets every rule: easy, R B G creatable, 2 to 4 items, goal 30.
inline rnd::LevelData ValidLevel(int levelIndex = 1) {
  rnd::LevelData level;
  level.stationaryData = {Items("RRB"), Items("BG"), Items("GGR")};
  level.creatableItemTypes = {sort::NodeItemType::Red, sort::NodeItemType::Blue, sort::NodeItemType::Green};
  level.minItemCount = 2;
  level.maxItemCount = 5;
  level.goal = 30.0f;
  level.levelIndex = levelIndex;
  return level;
}

// One row per difficulty with a straight curve and no new-colour chance.
inline rnd::DifficultyDataSo FullTable() {
  rnd::DifficultyDataSo table;
  for (auto d : {rnd::Difficulty::Easy, rnd::Difficulty::Medium, rnd::Difficulty::Hard})
    table.data.push_back({d, engine::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f), 0.0f});
  return table;
}

class LevelTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    ResetAll();
    board = std::make_unique<BoardBuilder>(false);
  }
  void TearDown() override {
    board.reset();
    HeadlessTest::TearDown();
    ResetAll();
    engine::Application::SetAssetsPath("");
  }
  static void ResetAll() {
    ResetBoardStatics();
    Main::Scripts::Sort::ResetLevelStatics();
    OrvoSDK::RemoteConfigs::Reset_();
  }

  std::vector<engine::Ref<sort::Node>> Board(const std::vector<std::string>& nodes) {
    std::vector<engine::Ref<sort::Node>> out;
    for (const auto& n : nodes) out.push_back(board->MakeNode(n));
    return out;
  }

  std::unique_ptr<BoardBuilder> board;
};

}  // namespace testsupport
