/*
 * Turns board file text into a result that holds either a board or a one-line error, plus a list
 * of the members passed over, and checks each of the three. The tests move from accepted text and
 * its defaults, through a write and a second read, to a table of refused texts and the limits on
 * size. Each test builds its own text and keeps no state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <string>

#include "board/lab/BoardFile.h"

namespace {

TEST(BoardFileTest, ReadsTheDocumentedExample) {
  auto r = lab::ParseBoardFile(R"({
    "matchCount": 4,
    "shelves": [
      {"name": "S1", "capacity": 6, "neighbours": ["S2", "S3"], "items": [1, 1, 2, 0, 0, 0]},
      {"name": "S2", "capacity": 5, "neighbours": ["S1"], "items": [2, 2]},
      {"name": "S3", "capacity": 4, "neighbours": ["S1"], "ignored": true}
    ]})");
  // Must be an ASSERT: the board is dereferenced right after, and the reader's own error is the
  // useful message when it is missing.
  ASSERT_TRUE(r.board) << r.error;
  const auto& b = *r.board;
  EXPECT_EQ(b.matchCount, 4);
  ASSERT_EQ(b.shelves.size(), 3u);
  EXPECT_EQ(b.shelves[0].neighbours, (std::vector<std::string>{"S2", "S3"}));
  EXPECT_EQ(*b.shelves[1].items, (std::vector<int>{2, 2}));
  // A shelf without "items" keeps the optional unset, which differs from an empty list. S3's
  // "ignored" member does not stop the file from being read.
  EXPECT_FALSE(b.shelves[2].items);
  // An empty shelf array is accepted, and a missing matchCount becomes 5.
  EXPECT_EQ(lab::ParseBoardFile(R"({"shelves": []})").board->matchCount, 5);
}

// A misspelt member ("matchcount", "neighbors") was read past without a word, and its default
// played: no neighbours, five to clear. It is still read past, and named.
TEST(BoardFileTest, MembersTheFormatDoesNotHaveAreNamed) {
  auto r = lab::ParseBoardFile(R"({"matchcount": 3, "shelves": [
      {"name": "A", "capacity": 2, "neighbors": ["B"]}, {"name": "B", "capacity": 2, "items": [1]}]})");
  ASSERT_TRUE(r.board) << r.error;
  EXPECT_EQ(r.board->matchCount, 5);
  EXPECT_TRUE(r.board->shelves[0].neighbours.empty());
  // The whole vector is compared, so order counts: the file's own members come first, then those
  // of the shelves, each prefixed with its shelf.
  EXPECT_EQ(r.passedOver, (std::vector<std::string>{"\"matchcount\"", "shelf \"A\": \"neighbors\""}));
  // The other side of the rule: a file that uses each known member must report nothing.
  EXPECT_TRUE(lab::ParseBoardFile(R"({"matchCount": 3, "shelves": [{"name": "A", "capacity": 2, "neighbours": [],
      "items": [1]}]})").passedOver.empty());
}

TEST(BoardFileTest, WritesWhatItReads) {
  auto first = lab::ParseBoardFile(
      R"({"shelves": [{"name": "A", "capacity": 2, "neighbours": ["B"], "items": [3]}, {"name": "B", "capacity": 1}]})");
  ASSERT_TRUE(first.board);
  auto again = lab::ParseBoardFile(lab::WriteBoardFile(*first.board));
  ASSERT_TRUE(again.board) << again.error;
  // Texts are compared, not structs: writing, reading and writing again must give the same text.
  // Shelf B has no items and shelf A no matchCount beside it, so absent values go through the
  // cycle too.
  EXPECT_EQ(lab::WriteBoardFile(*again.board), lab::WriteBoardFile(*first.board));
  // Equal texts would also result if the writer dropped the items both times, so one value is
  // checked directly.
  EXPECT_EQ(*again.board->shelves[0].items, (std::vector<int>{3}));
}

// One refused text. `what` only labels a failure, and `message` is searched for anywhere in the
// error.
struct BadCase {
  const char* what;
  const char* text;
  const char* message;  // part of the one-line error
};

TEST(BoardFileTest, EveryInvalidFileGetsOneLineNamingTheShelfAndTheProblem) {
  // The huge and fractional numbers check that values are judged before they are narrowed to int.
  // 18446744073709551615 cast to a 32-bit int would be reported as -1, and 2.5 cut to 2 would pass
  // as a valid colour. Capacities 0 and 65 each lie just outside the accepted range.
  const BadCase cases[] = {
      {"malformed", R"({"shelves": [)", "malformed JSON"},
      {"not an object", R"([1, 2])", "one JSON object"},
      {"no shelves", R"({"matchCount": 5})", "\"shelves\" must be an array"},
      {"missing name", R"({"shelves": [{"capacity": 3}]})", "shelf #1: missing name"},
      {"duplicate name", R"({"shelves": [{"name": "A", "capacity": 3}, {"name": "A", "capacity": 2}]})",
       "shelf \"A\": duplicate name"},
      {"unknown neighbour", R"({"shelves": [{"name": "A", "capacity": 3, "neighbours": ["Z"]}]})",
       "shelf \"A\": unknown neighbour \"Z\""},
      {"self neighbour", R"({"shelves": [{"name": "A", "capacity": 3, "neighbours": ["A"]}]})",
       "shelf \"A\": lists itself"},
      {"capacity 0", R"({"shelves": [{"name": "A", "capacity": 0}]})", "shelf \"A\": capacity 0 is out of range"},
      {"capacity 65", R"({"shelves": [{"name": "A", "capacity": 65}]})", "shelf \"A\": capacity 65 is out of range"},
      {"capacity text", R"({"shelves": [{"name": "A", "capacity": "3"}]})", "shelf \"A\": capacity must be"},
      {"too many items", R"({"shelves": [{"name": "A", "capacity": 2, "items": [1, 1, 1]}]})",
       "shelf \"A\": 3 items are more than its capacity 2"},
      {"colour 7", R"({"shelves": [{"name": "A", "capacity": 2, "items": [7]}]})",
       "shelf \"A\": colour 7 is outside 0 to 6"},
      {"colour -1", R"({"shelves": [{"name": "A", "capacity": 2, "items": [-1]}]})",
       "shelf \"A\": colour -1 is outside 0 to 6"},
      {"match count 0", R"({"matchCount": 0, "shelves": []})", "matchCount must be at least 1"},
      {"a number beyond a double", R"({"shelves": [{"name": "A", "capacity": 2, "items": [1e400]}]})",
       "malformed JSON"},
      {"a huge colour", R"({"shelves": [{"name": "A", "capacity": 2, "items": [18446744073709551615]}]})",
       "colour 18446744073709551615 is outside"},
      {"a fractional colour", R"({"shelves": [{"name": "A", "capacity": 2, "items": [2.5]}]})",
       "colour 2.5 is outside"},
      {"a huge capacity", R"({"shelves": [{"name": "A", "capacity": 18446744073709551615}]})",
       "capacity 18446744073709551615 is out of range"},
      {"empty name", R"({"shelves": [{"name": "", "capacity": 2}]})", "empty name"},
      {"duplicate neighbour", R"({"shelves": [{"name": "A", "capacity": 2, "neighbours": ["B", "B"]},
                                             {"name": "B", "capacity": 2}]})",
       "shelf \"A\": neighbour \"B\" is listed twice"},
      {"empty neighbour name", R"({"shelves": [{"name": "A", "capacity": 2, "neighbours": [""]}]})",
       "shelf \"A\": a neighbour has an empty name"},
  };
  // The checks inside are EXPECTs, so one failing row does not hide the rows after it.
  for (const auto& c : cases) {
    auto r = lab::ParseBoardFile(c.text);
    EXPECT_FALSE(r.board) << c.what;
    EXPECT_NE(r.error.find(c.message), std::string::npos) << c.what << ": " << r.error;
    // The error must not end in a newline either.
    EXPECT_EQ(r.error.find('\n'), std::string::npos) << c.what;
  }
}

TEST(BoardFileTest, BoardsBeyondWhatTheGameCouldHoldAreRefused) {
  // Builds n shelves S0, S1, ... whose neighbours are the next ones, wrapping at the end: with n =
  // 20, S19 starts with S0. As long as `neighbours` is below n, no shelf lists itself or repeats a
  // name, so only the counts can be at fault.
  auto shelves = [](int n, int neighbours) {
    std::string text = R"({"shelves": [)";
    for (int i = 0; i < n; ++i) {
      text += std::string(i ? "," : "") + R"({"name": "S)" + std::to_string(i) + R"(", "capacity": 2, "neighbours": [)";
      for (int k = 0; k < neighbours; ++k) text += std::string(k ? "," : "") + "\"S" + std::to_string((i + k + 1) % n) + "\"";
      text += "]}";
    }
    return text + "]}";
  };
  // The limit itself is still accepted; one more shelf is refused. The expected message spells out
  // 201 and 200, so changing the constant means changing the text here.
  EXPECT_TRUE(lab::ParseBoardFile(shelves(lab::kMaxShelves, 2)).board);
  auto many = lab::ParseBoardFile(shelves(lab::kMaxShelves + 1, 2));
  EXPECT_FALSE(many.board);
  EXPECT_NE(many.error.find("201 shelves; at most 200"), std::string::npos) << many.error;
  // Twenty shelves leave 19 possible neighbours each, enough for both 16 and 17 different names.
  EXPECT_TRUE(lab::ParseBoardFile(shelves(20, lab::kMaxNeighbours)).board);
  auto crowded = lab::ParseBoardFile(shelves(20, lab::kMaxNeighbours + 1));
  EXPECT_FALSE(crowded.board);
  EXPECT_NE(crowded.error.find("17 neighbours; at most 16"), std::string::npos) << crowded.error;
}

}  // namespace
