// Integer members of JSON records: a value that does not fit the member is an error naming it, never
// a silent wrap or truncation (the level list once accepted 1e10 as INT_MIN and soft-locked a level).
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/io/Json.h"
#include "level/LevelData.h"

namespace {

// The initial values matter: a member absent from the JSON keeps its own, which is why an empty
// object must read back a count of 5.
struct Counts {
  std::int32_t count = 5;
  std::uint8_t small = 1;
  std::int64_t big = 0;
  std::vector<std::int32_t> list;
  float ratio = 0.5f;
  std::string text;
};
ENGINE_JSON_RECORD(Counts, count, small, big, list, ratio, text)

TEST(JsonRecordTest, IntegerMembersTakeOnlyWholeValuesInRange) {
  struct Case {
    const char* json;
    bool ok;
    // Compared only for accepted rows; the 0 in refused rows is filler.
    std::int32_t count;       // when ok
    const char* errorNames;   // when not ok
  };
  // The rows sit on both sides of each limit: 2147483647 fits and 2147483648 is one too many, 256
  // is one past the largest uint8, and 9.3e18 is just above the int64 maximum of about 9.22e18.
  // 3.0 passes because it is whole, while -0.5 must fail although cutting it to 0 would fit.
  const std::vector<Case> cases = {
      {R"({"count": 3})", true, 3, ""},
      {R"({"count": 3.0})", true, 3, ""},
      {R"({"count": -2147483648})", true, INT_MIN, ""},
      {R"({"count": 2147483647})", true, INT_MAX, ""},
      {R"({})", true, 5, ""},
      {R"({"count": 1e40})", false, 0, "count"},
      {R"({"count": -1e40})", false, 0, "count"},
      {R"({"count": 1e10})", false, 0, "count"},
      {R"({"count": 2147483648})", false, 0, "count"},
      {R"({"count": 2.9})", false, 0, "count"},
      {R"({"count": -0.5})", false, 0, "count"},
      {R"({"count": "3"})", false, 0, ""},
      {R"({"small": 256})", false, 0, "small"},
      {R"({"small": -1})", false, 0, "small"},
      {R"({"big": 9.3e18})", false, 0, "big"},
      {R"({"list": [1, 2.5]})", false, 0, "list"},
      {R"({"list": [1, 1e12]})", false, 0, "list"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    auto r = engine::FromJson<Counts>(c.json);
    // Stops here on a mismatch, so the value is not read from a failed result.
    ASSERT_EQ(r.ok(), c.ok) << r.error;
    if (c.ok) EXPECT_EQ(r.value->count, c.count);
    else EXPECT_NE(r.error.find(c.errorNames), std::string::npos) << r.error;
  }
  // Floats are not integers: a large float member is fine.
  auto r = engine::FromJson<Counts>(R"({"ratio": 1e30, "big": 9000000000, "list": [4, 5.0]})");
  ASSERT_TRUE(r.ok()) << r.error;
  // Needs more than 32 bits, so passing through a narrower integer on the way would change it.
  EXPECT_EQ(r.value->big, 9000000000LL);
  EXPECT_EQ(r.value->list, (std::vector<std::int32_t>{4, 5}));
}

TEST(JsonRecordTest, AnOutOfRangeLevelCountIsRefusedNamingTheMember) {
  // Spliced in as bare text, so the parser sees numbers and not strings. 2.9 is refused for its
  // fraction, the other two for their size.
  for (const char* bad : {"1e10", "-1e10", "2.9"}) {
    SCOPED_TRACE(bad);
    auto r = engine::FromJson<Main::Scripts::Sort::Randomizer::LevelData>(std::string(R"({"minItemCount": )") + bad + R"(, "maxItemCount": 4})");
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error.find("minItemCount"), std::string::npos) << r.error;
  }
  auto ok = engine::FromJson<Main::Scripts::Sort::Randomizer::LevelData>(R"({"minItemCount": 2, "maxItemCount": 4})");
  ASSERT_TRUE(ok.ok()) << ok.error;
  EXPECT_EQ(ok.value->minItemCount, 2);
}

TEST(JsonRecordTest, WritingInvalidUtf8ReplacesItInsteadOfEndingTheProcess) {
  Counts c;
  // Neither byte can occur in valid UTF-8. The space after them also ends the hex escape, which
  // would otherwise take the following "e" as another digit.
  c.text = std::string("ok \xff\xfe end");
  std::string out = engine::ToJson(c);
  // EF BF BD is U+FFFD, the replacement character; only the first one is checked, right after the
  // intact text.
  EXPECT_NE(out.find("ok \xEF\xBF\xBD"), std::string::npos) << out;
  EXPECT_NE(out.find(" end"), std::string::npos);
  EXPECT_TRUE(engine::ParseJson(out).ok());
}

}  // namespace
