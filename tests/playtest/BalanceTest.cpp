#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <regex>
#include <sstream>

#include <nlohmann/json.hpp>

#include "content/scenes/AutoPlayer.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/io/Files.h"
#include "support/Headless.h"
#include "tests/server/Chromium.h"
#include "playtest/Balance.h"
#include "playtest/GameStatics.h"

namespace {
using json = nlohmann::json;

TEST(BalanceArguments, RecordListsAndShards) {
  struct Case {
    const char* text;
    std::vector<int> records;  // empty: refused
  };
  const std::vector<Case> cases = {
      {"1-24", [] { std::vector<int> v; for (int i = 1; i <= 24; ++i) v.push_back(i); return v; }()},
      {"3", {3}},
      {"7-9,1,4", {1, 4, 7, 8, 9}},
      {"2,2,1-2", {1, 2}},
      {"", {}}, {"0", {}}, {"5-3", {}}, {"a-b", {}}, {"1-", {}}, {"-4", {}}, {"1,,2", {}}, {"1.5", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto r = tools::ParseRecordList(c.text);
    if (c.records.empty()) {
      EXPECT_FALSE(r.has_value());
    } else {
      ASSERT_TRUE(r.has_value());
      EXPECT_EQ(*r, c.records);
    }
  }
  int k = 0, n = 0;
  EXPECT_TRUE(tools::ParseShard("2/3", k, n));
  EXPECT_EQ(k, 2);
  EXPECT_EQ(n, 3);
  for (const char* bad : {"0/3", "4/3", "1/0", "1", "a/b", "1/2/3", "-1/2"}) EXPECT_FALSE(tools::ParseShard(bad, k, n)) << bad;
}

TEST(BalanceSummary, WinRateIntervalAndSpread) {
  tools::BalanceReport report;
  report.records = {5, 6};
  report.runs = {{5, 1, true, "", 10, 20, 12.0}, {5, 2, false, "no fit", 14, 8, 20.0}, {5, 3, true, "", 12, 20, 16.0},
                 {5, 4, false, "time", 30, 4, 900.0}};
  const auto rows = tools::Summarise(report);
  ASSERT_EQ(rows.size(), 2u);
  const auto& r = rows[0];
  EXPECT_EQ(r.runs, 4);
  EXPECT_EQ(r.wins, 2);
  EXPECT_DOUBLE_EQ(r.winRate, 0.5);
  // Wilson interval for 2 of 4 at 95%.
  EXPECT_NEAR(r.winLow, 0.1500, 1e-3);
  EXPECT_NEAR(r.winHigh, 0.8500, 1e-3);
  EXPECT_DOUBLE_EQ(r.placementsMean, 16.5);
  EXPECT_NEAR(r.placementsSd, std::sqrt(251.0 / 3.0), 1e-9);  // sample deviation
  EXPECT_EQ(r.placementsMin, 10);
  EXPECT_EQ(r.placementsMax, 30);
  EXPECT_EQ(r.losses.at("no fit"), 1);
  EXPECT_EQ(r.losses.at("time"), 1);
  EXPECT_EQ(rows[1].runs, 0);  // a record without runs is listed, empty
  // All won or none won: the interval stays inside [0, 1] and is not a single point.
  tools::BalanceReport all;
  all.records = {1};
  all.runs = {{1, 1, true, "", 1, 1, 1}, {1, 2, true, "", 1, 1, 1}};
  const auto a = tools::Summarise(all)[0];
  EXPECT_DOUBLE_EQ(a.winHigh, 1.0);
  EXPECT_GT(a.winLow, 0.0);
  EXPECT_LT(a.winLow, 1.0);
}

class BalanceRunTest : public testsupport::HeadlessTest {
 protected:
  std::string Dir(const std::string& name) { return dataDir + "/" + name; }
  std::string Read(const std::string& path) { return engine::Files::ReadText(path).value_or("<missing>"); }
  int Balance(tools::BalanceOptions o, const std::string& out) {
    o.outDir = out;
    o.progress = false;
    std::ostringstream so, se;
    return tools::RunBalance(o, so, se);
  }
};

// Two records, four seeds, in worker processes: each run has exactly the figures of the same
// autoplay run done on its own, and sharding then merging gives the very same files.
TEST_F(BalanceRunTest, ReportEqualsSingleRunsAndShardsMergeToTheWhole) {
  tools::BalanceOptions o;
  o.records = {2, 3};
  o.seeds = 4;
  o.jobs = 3;
  ASSERT_EQ(Balance(o, Dir("whole")), 0);
  const std::string whole = Read(Dir("whole") + "/balance.json");
  std::string error;
  auto report = tools::ReadReportJson(whole, error);
  ASSERT_TRUE(report.has_value()) << error;
  ASSERT_EQ(report->runs.size(), 8u);

  for (const auto& run : report->runs) {
    SCOPED_TRACE("record " + std::to_string(run.record) + " seed " + std::to_string(run.seed));
    // The same run by hand: a fresh engine and store, the bot on that level with that seed.
    engine::Engine::Reset();
    tools::ResetGameStatics();
    testsupport::TempDir dir;
    engine::Application::SetPersistentDataPath(dir.path());
    content::AutoPlayOptions a;
    a.firstLevel = run.record;
    a.levels = 1;
    a.seed = run.seed;
    std::ostringstream quiet;
    const auto one = content::AutoPlay(a, quiet);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].record + 1, run.record);
    EXPECT_EQ(one[0].won, run.won);
    EXPECT_EQ(one[0].reason, run.reason);
    EXPECT_EQ(one[0].placements, run.placements);
    EXPECT_EQ(one[0].score, run.score);
    EXPECT_DOUBLE_EQ(one[0].seconds, run.seconds);
  }
  engine::Engine::Reset();
  engine::Application::SetPersistentDataPath(dataDir);

  const auto summary = json::parse(whole)["summary"];
  ASSERT_EQ(summary.size(), 2u);
  for (const auto& row : summary) {
    int wins = 0;
    double placements = 0;
    for (const auto& run : report->runs)
      if (run.record == row["record"].get<int>()) wins += run.won, placements += run.placements;
    EXPECT_EQ(row["runs"].get<int>(), 4);
    EXPECT_EQ(row["wins"].get<int>(), wins);
    EXPECT_DOUBLE_EQ(row["placementsMean"].get<double>(), placements / 4);
  }

  for (int k = 1; k <= 2; ++k) {
    o.shardIndex = k;
    o.shardCount = 2;
    ASSERT_EQ(Balance(o, Dir("shard" + std::to_string(k))), 0);
  }
  auto shard1 = tools::ReadReportJson(Read(Dir("shard1") + "/balance.json"), error);
  ASSERT_TRUE(shard1.has_value()) << error;
  EXPECT_EQ(shard1->runs.size(), 4u);
  EXPECT_EQ(shard1->shard, "1/2");
  std::ostringstream so, se;
  ASSERT_EQ(tools::RunMerge({Dir("shard1"), Dir("shard2")}, Dir("merged"), so, se), 0) << se.str();
  for (const char* name : {"/balance.json", "/balance.csv", "/balance.html"})
    EXPECT_EQ(Read(Dir("merged") + name), Read(Dir("whole") + name)) << name;
}

// Bots side by side: every run is the named bot's own autoplay, shards of a several-bot report
// merge byte for byte to the whole, and the page sets the bots' win rates per record next to each
// other.
TEST_F(BalanceRunTest, SeveralBotsSideBySideMergeToTheWhole) {
  tools::BalanceOptions o;
  o.records = {3};
  o.seeds = 2;
  o.jobs = 3;
  o.bots = {"random", "planner"};
  ASSERT_EQ(Balance(o, Dir("bots")), 0);
  std::string error;
  auto report = tools::ReadReportJson(Read(Dir("bots") + "/balance.json"), error);
  ASSERT_TRUE(report.has_value()) << error;
  EXPECT_EQ(report->bots, o.bots);
  ASSERT_EQ(report->runs.size(), 4u);
  for (std::size_t i = 0; i < report->runs.size(); ++i) {
    const auto& run = report->runs[i];
    EXPECT_EQ(run.bot, o.bots[i / 2]);
    EXPECT_EQ(run.seed, i % 2 + 1);
    const auto again = tools::PlayRecord(run.record, run.seed, run.bot);
    EXPECT_EQ(again.won, run.won) << run.bot;
    EXPECT_EQ(again.placements, run.placements) << run.bot;
    EXPECT_DOUBLE_EQ(again.seconds, run.seconds) << run.bot;
  }
  engine::Application::SetPersistentDataPath(dataDir);
  const auto summary = json::parse(Read(Dir("bots") + "/balance.json"))["summary"];
  ASSERT_EQ(summary.size(), 2u);
  EXPECT_EQ(summary[0]["bot"], "random");
  EXPECT_EQ(summary[1]["bot"], "planner");
  const std::string csv = Read(Dir("bots") + "/balance.csv");
  EXPECT_EQ(csv.rfind("bot,record,", 0), 0u) << csv;
  EXPECT_NE(csv.find("\nplanner,3,2,"), std::string::npos) << csv;
  const std::string html = Read(Dir("bots") + "/balance.html");
  EXPECT_NE(html.find("<table id=\"bots\">"), std::string::npos);
  EXPECT_NE(html.find("id=\"winrate-planner\""), std::string::npos);

  for (int k = 1; k <= 3; ++k) {
    o.shardIndex = k;
    o.shardCount = 3;
    ASSERT_EQ(Balance(o, Dir("part" + std::to_string(k))), 0);
  }
  std::ostringstream so, se;
  ASSERT_EQ(tools::RunMerge({Dir("part3"), Dir("part1"), Dir("part2")}, Dir("joined"), so, se), 0) << se.str();
  for (const char* name : {"/balance.json", "/balance.csv", "/balance.html"})
    EXPECT_EQ(Read(Dir("joined") + name), Read(Dir("bots") + name)) << name;

  // A shard of other bots does not merge.
  o.bots = {"greedy"};
  o.shardIndex = o.shardCount = 1;
  ASSERT_EQ(Balance(o, Dir("greedy")), 0);
  std::ostringstream so2, se2;
  EXPECT_EQ(tools::RunMerge({Dir("part1"), Dir("greedy")}, Dir("mixed"), so2, se2), 2);
  EXPECT_NE(se2.str().find("bots"), std::string::npos) << se2.str();
}

TEST(BalanceArguments, BotLists) {
  EXPECT_EQ(tools::ParseBotList("random,greedy,planner"), (std::vector<std::string>{"random", "greedy", "planner"}));
  EXPECT_EQ(tools::ParseBotList("planner,planner"), (std::vector<std::string>{"planner"}));
  for (const char* bad : {"", "oracle", "random,", "greedy,,planner", "Random"})
    EXPECT_FALSE(tools::ParseBotList(bad).has_value()) << bad;
}

TEST_F(BalanceRunTest, UsageErrorsAndBadShardFiles) {
  tools::BalanceOptions o;
  o.records = {999};
  o.seeds = 1;
  EXPECT_EQ(Balance(o, Dir("x")), 2);  // beyond the level list
  std::filesystem::create_directories(Dir("bad"));
  engine::Files::WriteTextAtomic(Dir("bad") + "/balance.json", "{\"format\": 7}");
  std::ostringstream so, se;
  EXPECT_EQ(tools::RunMerge({Dir("bad")}, Dir("out"), so, se), 2);
  EXPECT_NE(se.str().find("not a balance report"), std::string::npos) << se.str();
  std::ostringstream so2, se2;
  EXPECT_EQ(tools::RunMerge({Dir("none")}, Dir("out"), so2, se2), 2);
  EXPECT_NE(se2.str().find("cannot read"), std::string::npos) << se2.str();
}

// The page a designer opens: a real browser loads it and finds one bar per record in each chart.
TEST_F(BalanceRunTest, ThePageShowsOneBarPerRecordInABrowser) {
  const std::string chromium = servertest::FindChromium();
  if (chromium.empty()) GTEST_SKIP() << "no chromium on PATH: the browser check of the balance page is skipped";
  tools::BalanceReport report;
  report.records = {1, 2, 3};
  report.seeds = 1;
  report.runs = {{1, 1, true, "", 5, 10, 9.0}, {2, 1, false, "no fit", 8, 4, 14.0}, {3, 1, true, "", 11, 21, 20.0}};
  std::string error;
  ASSERT_TRUE(tools::WriteReport(report, Dir("page"), error)) << error;
  const auto dumped = servertest::RunChromium(chromium, {"--dump-dom"}, "file://" + Dir("page") + "/balance.html");
  if (!dumped) GTEST_SKIP() << "chromium did not start or finish here";
  const std::string& dom = *dumped;
  for (const char* chart : {"winrate", "seconds"}) {
    SCOPED_TRACE(chart);
    const auto at = dom.find(std::string("<svg id=\"") + chart + "\"");
    ASSERT_NE(at, std::string::npos);
    const std::string svg = dom.substr(at, dom.find("</svg>", at) - at);
    std::regex bar("<rect class=\"bar\" data-record=\"(\\d+)\"");
    std::vector<std::string> seen;
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), bar); it != std::sregex_iterator(); ++it)
      seen.push_back((*it)[1]);
    EXPECT_EQ(seen, (std::vector<std::string>{"1", "2", "3"}));
  }
}

}  // namespace
