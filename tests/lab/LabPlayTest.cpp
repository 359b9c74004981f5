#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "board/lab/Lab.h"
#include "engine/core/Random.h"
#include "support/BoardBuilder.h"
#include "support/BookLedger.h"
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
  std::vector<nlohmann::json> Play(const std::string& board, float seconds = 30.0f, int exitCode = 0) {
    std::string path = dataDir + "/board.json";
    std::ofstream(path) << board;
    std::ostringstream out, err;
    EXPECT_EQ(lab::RunPlay(path, seconds, 7, out, err), exitCode) << err.str();
    lastErr = err.str();
    std::vector<nlohmann::json> lines;
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    return lines;
  }
  std::string lastErr;
};

int Books(const nlohmann::json& finalBoard) {
  int n = 0;
  for (const auto& shelf : finalBoard["shelves"])
    if (shelf.contains("items"))
      for (int c : shelf["items"]) n += c > 0 ? 1 : 0;
  return n;
}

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

TEST_F(LabPlayTest, TheFinalBoardCanBeFedBackAndARunCutShortSaysSoAndExitsWithThree) {
  auto first = Play(R"({"shelves": [
    {"name": "A", "capacity": 4, "neighbours": ["B"], "items": [3, 0, 3]},
    {"name": "B", "capacity": 4, "neighbours": ["A"], "items": [4, 3]}]})",
                    0.2f, 3);
  EXPECT_NE(lastErr.find("before the board came to rest"), std::string::npos) << lastErr;
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(Books(first.back()), 4);
  auto again = Play(first.back().dump());
  ASSERT_FALSE(again.empty());
  EXPECT_TRUE(again.back().contains("shelves"));
  EXPECT_EQ(Books(again.back()), 4);
}

TEST_F(LabPlayTest, AMoveSkippedInAPathNeverLetsALaterOneOverwriteABook) {
  // The path's third move needs the slot the skipped first one would have emptied: four reds stay.
  auto lines = Play(R"({"shelves": [
    {"name": "A", "capacity": 3, "neighbours": ["B"], "items": [1]},
    {"name": "B", "capacity": 3, "neighbours": ["A"], "items": [1, 1, 1]}]})");
  ASSERT_FALSE(lines.empty());
  for (const auto& line : lines) EXPECT_FALSE(line.contains("clear")) << line;
  EXPECT_EQ(Books(lines.back()), 4) << lines.back();
}

TEST_F(LabPlayTest, AFirstMoveThatEmptiesItsNodeNamesItsRealSource) {
  auto lines = Play(R"({"shelves": [
    {"name": "A", "capacity": 6, "neighbours": ["B"], "items": [1, 1, 1, 1, 0, 0]},
    {"name": "B", "capacity": 2, "neighbours": ["A"], "items": [1]}]})");
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0]["path"][0]["from"], nlohmann::json::parse(R"({"shelf": "B", "slot": 0})"));
  EXPECT_EQ(lines[1]["clear"], nlohmann::json::parse(R"({"shelf": "A", "colour": 1, "count": 5})"));
}

TEST_F(LabPlayTest, AClearIsNamedByTheNodeThatClearedNotTheNearestOne) {
  // A long shelf whose reds sit at its far end, next to a short shelf: the clear's position lies
  // nearer the short shelf's node.
  std::string items = "[";
  for (int i = 0; i < 24; ++i) items += "0,";
  items += "1,1,1,1,1]";
  auto lines = Play(R"({"shelves": [{"name": "Long", "capacity": 29, "items": )" + items +
                    R"(}, {"name": "Short", "capacity": 3, "items": [2]}]})");
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0]["clear"]["shelf"], "Long") << lines[0];
  EXPECT_EQ(lines[0]["clear"]["count"], 5);
}

// A random board: a few shelves, small capacities, few colours (so that sets form), neighbours
// drawn at random and not always both ways.
std::string RandomBoard() {
  const int shelves = engine::Random::Range(2, 6);
  const int colours = engine::Random::Range(1, 4);
  nlohmann::json board;
  board["matchCount"] = engine::Random::Range(2, 6);
  for (int s = 0; s < shelves; ++s) {
    nlohmann::json shelf;
    shelf["name"] = "S" + std::to_string(s);
    const int capacity = engine::Random::Range(1, 7);
    shelf["capacity"] = capacity;
    nlohmann::json neighbours = nlohmann::json::array();
    for (int n = 0; n < shelves; ++n)
      if (n != s && engine::Random::Range(0, 3) > 0) neighbours.push_back("S" + std::to_string(n));
    shelf["neighbours"] = neighbours;
    if (engine::Random::Range(0, 5) > 0) {
      nlohmann::json items = nlohmann::json::array();
      const int filled = engine::Random::Range(0, capacity + 1);
      for (int i = 0; i < capacity; ++i) items.push_back(i < filled ? engine::Random::Range(0, colours + 1) : 0);
      shelf["items"] = items;
    }
    board["shelves"].push_back(shelf);
  }
  return board.dump();
}

struct RandomRun {
  int boards = 0, cleared = 0, withPaths = 0, reentries = 0;
};

// Plays `count` random boards to rest with the ledger checked at every frame and the rest check at
// the end. With `tired`, every book starts with a random number of earlier moves, so that many reach
// the visit cap and the search re-enters itself while the move animation listens.
RandomRun PlayRandomBoards(const std::string& dir, int count, unsigned firstSeed, bool tired) {
  RandomRun run;
  const std::string path = dir + "/random.json";
  for (int b = 0; b < count; ++b) {
    engine::Random::InitState(firstSeed + static_cast<unsigned>(b));
    const std::string text = RandomBoard();
    std::ofstream(path, std::ios::trunc) << text;
    testsupport::ResetBoardStatics();
    std::unique_ptr<testsupport::BookLedger> ledger;
    std::vector<std::string> broken;
    engine::Subscriptions subs;
    subs.Add(Main::Scripts::Sort::AlgoManager::NodePlacedAction, [&](bool isNew) {
      if (!isNew && Main::Scripts::Sort::AlgoManager::IsSearching()) ++run.reentries;
    });
    lab::PlayHooks hooks;
    hooks.built = [&](const lab::LabBoard& board) {
      ledger = std::make_unique<testsupport::BookLedger>();
      ledger->CountBoardAsPlaced();
      if (!tired) return;
      for (const auto& node : board.nodes)
        if (node)
          for (auto* item : node->GetAllItem())
            for (int v = engine::Random::Range(0, Main::Scripts::Sort::NodeItem::MaxVisitedCap + 1); v > 0; --v)
              item->IncreaseVisitedCount();
    };
    hooks.frame = [&](const lab::LabBoard&) {
      if (broken.empty()) broken = ledger->Check();
    };
    hooks.rested = [&](const lab::LabBoard&) {
      if (broken.empty()) broken = testsupport::BookLedger::CheckAtRest();
    };
    std::ostringstream out, err;
    const int code = lab::RunPlay(path, 120.0f, 7, out, err, hooks);
    EXPECT_EQ(code, 0) << text << "\n" << err.str();
    EXPECT_TRUE(broken.empty()) << text << "\n" << (broken.empty() ? "" : broken.front());
    if (code != 0 || !broken.empty()) return run;
    ++run.boards;
    run.cleared += ledger->cleared;
    run.withPaths += out.str().find("\"path\"") != std::string::npos ? 1 : 0;
  }
  return run;
}

TEST_F(LabPlayTest, RandomBoardsKeepEveryBookAtEveryFrameAndRestWithEveryBookUpright) {
  constexpr int kBoards = 400;  // thousands more in the board_soak benchmark
  const RandomRun run = PlayRandomBoards(dataDir, kBoards, 1000, false);
  EXPECT_EQ(run.boards, kBoards);
  // The boards exercise what they should: most play paths, many clear.
  EXPECT_GT(run.withPaths, kBoards / 3);
  EXPECT_GT(run.cleared, 0);
}

TEST_F(LabPlayTest, RandomBoardsWithTiredBooksKeepEveryBookThroughTheSearchReentering) {
  constexpr int kBoards = 200;
  const RandomRun run = PlayRandomBoards(dataDir, kBoards, 50000, true);
  EXPECT_EQ(run.boards, kBoards);
  EXPECT_GT(run.reentries, kBoards / 4) << "the visit cap must make the search re-enter often";
}

}  // namespace
