#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "board/lab/Lab.h"
#include "support/BoardBuilder.h"
#include "support/Headless.h"

namespace {

class LabSearchTest : public testsupport::HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    testsupport::ResetBoardStatics();
  }
  void TearDown() override {
    HeadlessTest::TearDown();
    testsupport::ResetBoardStatics();
  }
  // Runs `lab search` on a board text; answers the parsed output and the exit code.
  std::pair<nlohmann::json, int> Search(const std::string& board) {
    std::string path = dataDir + "/board.json";
    std::ofstream(path) << board;
    std::ostringstream out, err;
    int code = lab::RunSearch(path, out, err);
    lastError = err.str();
    if (code != 0) return {nlohmann::json(), code};
    return {nlohmann::json::parse(out.str()), code};
  }
  std::string lastError;
};

nlohmann::json Move(const char* from, int fromSlot, const char* to, int toSlot, int score) {
  return {{"from", {{"shelf", from}, {"slot", fromSlot}}}, {"to", {{"shelf", to}, {"slot", toSlot}}}, {"score", score}};
}

// Worked by hand from the search rules. Each pass examines every slot of every neighbour scanned;
// MainLoop makes one pass per registered node, from the same board.
TEST_F(LabSearchTest, TheDocumentedExampleGathersTheBluesOnTheFirstShelf) {
  // S1 slot 2 (blue) takes S2's first blue into its first empty slot (3), scoring 1 (no match);
  // the moved blue in slot 3 then takes S2's second blue into slot 4. Per pass: 5 + 5 + 1 + 2 + 5.
  auto [out, code] = Search(R"({"matchCount": 5, "shelves": [
    {"name": "S1", "capacity": 6, "neighbours": ["S2", "S3"], "items": [1, 1, 2, 0, 0, 0]},
    {"name": "S2", "capacity": 5, "neighbours": ["S1"], "items": [2, 2]},
    {"name": "S3", "capacity": 4, "neighbours": ["S1"]}]})");
  ASSERT_EQ(code, 0);
  EXPECT_EQ(out["moves"], nlohmann::json::array({Move("S2", 0, "S1", 3, 1), Move("S2", 1, "S1", 4, 1)}));
  EXPECT_EQ(out["score"], 2);
  EXPECT_EQ(out["examinations"], 36);
  EXPECT_EQ(out["restored"], true);
}

TEST_F(LabSearchTest, TheFifthRedCompletesAMatchAndScoresSixOrTenWithTwoRedNeighbours) {
  // A full match scores 6. Then A is full with a match: each of its remaining four red slots still
  // scans B's three slots. Per pass 1 + 4 * 3.
  auto [one, c1] = Search(R"({"shelves": [
    {"name": "A", "capacity": 5, "neighbours": ["B"], "items": [1, 1, 1, 1, 0]},
    {"name": "B", "capacity": 3, "neighbours": ["A"], "items": [1]}]})");
  ASSERT_EQ(c1, 0);
  EXPECT_EQ(one["moves"], nlohmann::json::array({Move("B", 0, "A", 4, 6)}));
  EXPECT_EQ(one["examinations"], 26);

  // Two neighbours hold red: each offers a 10; the later neighbour wins the tie. B, as a selected
  // node, then sees A full with a match and skips it without examining. Per pass 2 + 4 * 6.
  auto [two, c2] = Search(R"({"shelves": [
    {"name": "A", "capacity": 5, "neighbours": ["B", "C"], "items": [1, 1, 1, 1, 0]},
    {"name": "B", "capacity": 3, "neighbours": ["A"], "items": [1]},
    {"name": "C", "capacity": 3, "neighbours": ["A"], "items": [1]}]})");
  ASSERT_EQ(c2, 0);
  EXPECT_EQ(two["moves"], nlohmann::json::array({Move("C", 0, "A", 4, 10)}));
  EXPECT_EQ(two["score"], 10);
  EXPECT_EQ(two["examinations"], 78);  // three passes of 26
  EXPECT_EQ(two["restored"], true);
}

TEST_F(LabSearchTest, NoSharedColourGivesAnEmptyPath) {
  auto [out, code] = Search(R"({"shelves": [
    {"name": "A", "capacity": 3, "neighbours": ["B"], "items": [1]},
    {"name": "B", "capacity": 3, "neighbours": ["A"], "items": [2]}]})");
  ASSERT_EQ(code, 0);
  EXPECT_TRUE(out["moves"].empty());
  EXPECT_EQ(out["score"], 0);
  EXPECT_EQ(out["examinations"], 12);  // two passes, each node scanning the other's three slots
}

TEST_F(LabSearchTest, InvalidFilesExitWithTwoAndOneLine) {
  auto [out, code] = Search(R"({"shelves": [{"name": "A", "capacity": 99}]})");
  EXPECT_EQ(code, 2);
  EXPECT_NE(lastError.find("shelf \"A\": capacity 99 is out of range"), std::string::npos) << lastError;
  EXPECT_EQ(std::count(lastError.begin(), lastError.end(), '\n'), 1);
  std::ostringstream o, e;
  EXPECT_EQ(lab::RunSearch(dataDir + "/missing.json", o, e), 2);
  EXPECT_TRUE(o.str().empty());
}

}  // namespace

namespace {

// The designer learns of a misspelt member on standard error; the search still runs and its output
// (standard output) stays the JSON it always was.
TEST_F(LabSearchTest, AMisspeltMemberIsNamedOnStandardErrorAndTheSearchRuns) {
  auto [out, code] = Search(R"({"shelves": [{"name": "A", "capacity": 6, "neighbors": ["B"], "items": [1, 1]},
                                           {"name": "B", "capacity": 6, "items": [1]}]})");
  EXPECT_EQ(code, 0) << lastError;
  EXPECT_EQ(out["moves"].size(), 0u);  // no neighbours were read: nothing can move
  EXPECT_EQ(lastError, "lab: warning: shelf \"A\": \"neighbors\" is no member of a board file; read past (its default plays)\n");
}

}  // namespace
