#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "board/lab/Lab.h"
#include "support/BoardBuilder.h"
#include "support/Headless.h"

namespace {

class LabPlayTest : public testsupport::HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    testsupport::ResetBoardStatics();
  }
  void TearDown() override {
    HeadlessTest::TearDown();
    testsupport::ResetBoardStatics();
  }
  // The printed JSON lines of `lab play`.
  std::vector<nlohmann::json> Play(const std::string& board, float seconds = 30.0f) {
    std::string path = dataDir + "/board.json";
    std::ofstream(path) << board;
    std::ostringstream out, err;
    EXPECT_EQ(lab::RunPlay(path, seconds, 7, out, err), 0) << err.str();
    std::vector<nlohmann::json> lines;
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    return lines;
  }
};

TEST_F(LabPlayTest, APathPlaysThenTheNodesSortAndTheEmptiedOneGoes) {
  // The path of `lab search` plays; S2, emptied by the moves, is destroyed at once; S1 packs its
  // items to the front, largest colour first.
  auto lines = Play(R"({"shelves": [
    {"name": "S1", "capacity": 6, "neighbours": ["S2", "S3"], "items": [1, 1, 2, 0, 0, 0]},
    {"name": "S2", "capacity": 5, "neighbours": ["S1"], "items": [2, 2]},
    {"name": "S3", "capacity": 4, "neighbours": ["S1"]}]})");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["path"].size(), 2u);
  EXPECT_EQ(lines[0]["score"], 2);
  const auto& board = lines[1];
  EXPECT_EQ(board["shelves"][0]["items"], nlohmann::json::array({2, 2, 2, 1, 1, 0}));
  EXPECT_FALSE(board["shelves"][1].contains("items"));
  EXPECT_FALSE(board["shelves"][2].contains("items"));
  EXPECT_EQ(board["matchCount"], 5);
}

TEST_F(LabPlayTest, TheFifthRedClearsItsNodeAndTheOtherKeepsItsBlue) {
  auto lines = Play(R"({"shelves": [
    {"name": "A", "capacity": 6, "neighbours": ["B"], "items": [1, 1, 1, 1, 0, 0]},
    {"name": "B", "capacity": 3, "neighbours": ["A"], "items": [1, 2]}]})");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["path"], nlohmann::json::parse(R"([{"from": {"shelf": "B", "slot": 0},
                                                          "to": {"shelf": "A", "slot": 4}, "score": 6}])"));
  EXPECT_EQ(lines[1]["clear"], nlohmann::json::parse(R"({"shelf": "A", "colour": 1, "count": 5})"));
  EXPECT_FALSE(lines[2]["shelves"][0].contains("items"));  // emptied by the clear, then destroyed
  EXPECT_EQ(lines[2]["shelves"][1]["items"], nlohmann::json::array({2, 0, 0}));
}

TEST_F(LabPlayTest, TheFinalBoardCanBeFedBackAndAShortRunStillEndsWithIt) {
  auto first = Play(R"({"shelves": [
    {"name": "A", "capacity": 4, "neighbours": ["B"], "items": [3, 0, 3]},
    {"name": "B", "capacity": 4, "neighbours": ["A"], "items": [4, 3]}]})",
                    0.2f);
  ASSERT_FALSE(first.empty());
  auto again = Play(first.back().dump());
  ASSERT_FALSE(again.empty());
  EXPECT_TRUE(again.back().contains("shelves"));
}

}  // namespace
