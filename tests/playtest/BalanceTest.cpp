/*
 * Checks the balance tool from its command-line lists to its finished report: parsing, statistics,
 * playing runs in worker processes, writing the files and merging shards. Most tests follow the
 * same path: options go into RunBalance, the files it writes are read back, and the result is
 * compared with runs played separately or with a report made another way, often byte for byte.
 * Merging is also tried on made-up reports, which need no game to be played and can be damaged in
 * one chosen place. The engine, the game's statics and the data path are shared by the whole
 * process, so a test that plays runs itself must set the data path back before it uses the
 * fixture's files again. The last parts start the real game binary and a browser.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <random>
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
  // An accepted list comes back sorted and without repeats: "7-9,1,4" gives 1, 4, 7, 8, 9. One bad
  // item refuses the whole text, as the empty place in "1,,2" does.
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
  // K counts from 1 to N, so both 0/3 and 4/3 are out of range.
  for (const char* bad : {"0/3", "4/3", "1/0", "1", "a/b", "1/2/3", "-1/2"}) EXPECT_FALSE(tools::ParseShard(bad, k, n)) << bad;
}

TEST(BalanceSummary, WinRateIntervalAndSpread) {
  tools::BalanceReport report;
  report.records = {5, 6};
  // The third value of a run says whether it was won, the fourth why it was lost, the fifth is its
  // placements. Record 6 is listed above but gets no run here.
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
  // With z = 1.96 and n = 4 the interval is centred on 0.5 with a half width of about 0.35. The
  // plain normal interval would be wider, about 0.01 to 0.99.
  EXPECT_NEAR(r.winHigh, 0.8500, 1e-3);
  EXPECT_DOUBLE_EQ(r.placementsMean, 16.5);
  // The placements 10, 14, 12 and 30 lie 6.5, 2.5, 4.5 and 13.5 from the mean 16.5. Their squares
  // add up to 251, divided by n - 1 = 3.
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
  // For 2 wins of 2 the lower end is n / (n + z * z) = 2 / 5.84, about 0.34: two wins are weak
  // evidence for a rate of 1.
  EXPECT_GT(a.winLow, 0.0);
  EXPECT_LT(a.winLow, 1.0);
}

// Helpers for tests that write reports below the fixture's data directory. Balance takes its
// options by value, so setting the output directory and switching progress off leaves the caller's
// options as they were, and a test can change one field and run again. It returns the exit code
// and hands back standard output when asked.
class BalanceRunTest : public testsupport::HeadlessTest {
 protected:
  std::string Dir(const std::string& name) { return dataDir + "/" + name; }
  // An unreadable file comes back as a marker text, which then shows in the message of a failed
  // comparison.
  std::string Read(const std::string& path) { return engine::Files::ReadText(path).value_or("<missing>"); }
  int Balance(tools::BalanceOptions o, const std::string& out, std::string* said = nullptr) {
    o.outDir = out;
    o.progress = false;
    std::ostringstream so, se;
    const int code = tools::RunBalance(o, so, se);
    if (said) *said = so.str();
    return code;
  }
};

// The summary counts in words a person reads: "1 run of 1 record", not "1 runs of 1 records".
TEST_F(BalanceRunTest, TheSummarySaysOneRunOrSeveralRuns) {
  struct Case {
    std::vector<int> records;
    int seeds;
    std::string says;
  };
  // Runs are records x seeds x bots, so the second case has 2 x 2 x 1 = 4. Its sentence also
  // differs from the first in both plurals.
  const std::vector<Case> cases = {
      {{1}, 1, "balance: 1 run of 1 record by 1 bot written to "},
      {{1, 2}, 2, "balance: 4 runs of 2 records by 1 bot written to "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    tools::BalanceOptions o;
    o.records = c.records;
    o.seeds = c.seeds;
    o.jobs = 1;
    std::string said;
    ASSERT_EQ(Balance(o, Dir("summary" + std::to_string(c.seeds)), &said), 0);
    // rfind with position 0 can match at the very start alone, so this is a prefix test; the
    // output directory that follows is left out of it.
    EXPECT_EQ(said.rfind(c.says, 0), 0u) << said;
  }
}

// Two records, four seeds, in worker processes: each run has exactly the figures of the same
// autoplay run done on its own, and sharding then merging gives the very same files.
TEST_F(BalanceRunTest, ReportEqualsSingleRunsAndShardsMergeToTheWhole) {
  tools::BalanceOptions o;
  o.records = {2, 3};
  o.seeds = 4;
  // Three jobs for eight runs: runs finish in no fixed order, while the report must not depend on
  // that.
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
    // A new directory for each run keeps what one run stored from changing the next.
    testsupport::TempDir dir;
    engine::Application::SetPersistentDataPath(dir.path());
    content::AutoPlayOptions a;
    a.firstLevel = run.record;
    a.levels = 1;
    a.seed = run.seed;
    std::ostringstream quiet;
    const auto one = content::AutoPlay(a, quiet);
    ASSERT_EQ(one.size(), 1u);
    // AutoPlay reports the level counted from 0 and the balance report counts from 1, although
    // firstLevel above takes the number counted from 1.
    EXPECT_EQ(one[0].record + 1, run.record);
    EXPECT_EQ(one[0].won, run.won);
    EXPECT_EQ(one[0].reason, run.reason);
    EXPECT_EQ(one[0].placements, run.placements);
    EXPECT_EQ(one[0].score, run.score);
    EXPECT_DOUBLE_EQ(one[0].seconds, run.seconds);
  }
  engine::Engine::Reset();
  // The loop left the path on a temporary directory whose owner has gone out of scope.
  engine::Application::SetPersistentDataPath(dataDir);

  const auto summary = json::parse(whole)["summary"];
  ASSERT_EQ(summary.size(), 2u);
  for (const auto& row : summary) {
    // The summary is worked out again from the single runs, so a mistake in the tool's own totals
    // cannot confirm itself.
    int wins = 0;
    double placements = 0;
    for (const auto& run : report->runs)
      if (run.record == row["record"].get<int>()) wins += run.won, placements += run.placements;
    EXPECT_EQ(row["runs"].get<int>(), 4);
    EXPECT_EQ(row["wins"].get<int>(), wins);
    EXPECT_DOUBLE_EQ(row["placementsMean"].get<double>(), placements / 4);
  }

  // The options still hold both records and all four seeds; the shard fields alone decide which 4
  // of the 8 runs are played.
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
    // Runs are ordered by bot, then record, then seed. With one record and two seeds, indices 0
    // and 1 are "random" and 2 and 3 "planner", with seeds 1, 2, 1, 2.
    EXPECT_EQ(run.bot, o.bots[i / 2]);
    EXPECT_EQ(run.seed, i % 2 + 1);
    const auto again = tools::PlayRecord(run.record, run.seed, run.bot);
    EXPECT_EQ(again.won, run.won) << run.bot;
    EXPECT_EQ(again.placements, run.placements) << run.bot;
    EXPECT_DOUBLE_EQ(again.seconds, run.seconds) << run.bot;
  }
  // The replays ran in this process, so the data path is set to the fixture's directory again
  // before more reports are made.
  engine::Application::SetPersistentDataPath(dataDir);
  const auto summary = json::parse(Read(Dir("bots") + "/balance.json"))["summary"];
  // The summary has a row per bot and record: two bots on one record.
  ASSERT_EQ(summary.size(), 2u);
  EXPECT_EQ(summary[0]["bot"], "random");
  EXPECT_EQ(summary[1]["bot"], "planner");
  const std::string csv = Read(Dir("bots") + "/balance.csv");
  EXPECT_EQ(csv.rfind("bot,record,", 0), 0u) << csv;
  // The leading newline ties the match to the start of a row.
  EXPECT_NE(csv.find("\nplanner,3,2,"), std::string::npos) << csv;
  const std::string html = Read(Dir("bots") + "/balance.html");
  EXPECT_NE(html.find("<table id=\"bots\">"), std::string::npos);
  EXPECT_NE(html.find("id=\"winrate-planner\""), std::string::npos);

  // Four runs in three shards do not divide evenly: the first shard gets two runs and the others
  // one each.
  for (int k = 1; k <= 3; ++k) {
    o.shardIndex = k;
    o.shardCount = 3;
    ASSERT_EQ(Balance(o, Dir("part" + std::to_string(k))), 0);
  }
  std::ostringstream so, se;
  // Given out of order on purpose: the merged files must not depend on the order of the arguments.
  ASSERT_EQ(tools::RunMerge({Dir("part3"), Dir("part1"), Dir("part2")}, Dir("joined"), so, se), 0) << se.str();
  for (const char* name : {"/balance.json", "/balance.csv", "/balance.html"})
    EXPECT_EQ(Read(Dir("joined") + name), Read(Dir("bots") + name)) << name;

  // A shard of other bots does not merge.
  o.bots = {"greedy"};
  // Puts the options back to a single whole share; otherwise the 3/3 left by the loop above would
  // still apply.
  o.shardIndex = o.shardCount = 1;
  ASSERT_EQ(Balance(o, Dir("greedy")), 0);
  std::ostringstream so2, se2;
  EXPECT_EQ(tools::RunMerge({Dir("part1"), Dir("greedy")}, Dir("mixed"), so2, se2), 2);
  EXPECT_NE(se2.str().find("bots"), std::string::npos) << se2.str();
}

// A worker plays its share of runs one after another, each from a reset engine, statics and store:
// the report is byte for byte the one of a process per run (the tutorial's record among them, which
// stores more than the others). A run that crashes a worker is told as crashed, alone: the other
// runs of its share are played again and keep their own figures.
TEST_F(BalanceRunTest, RunsPlayedInSharesOfAWorkerEqualOneProcessPerRun) {
  tools::BalanceOptions o;
  o.records = {1, 2, 5};
  o.seeds = 3;
  o.jobs = 2;
  o.bots = {"greedy", "random"};
  // One run per worker is the yardstick: nothing can carry over from one run to the next within a
  // process.
  o.runsPerWorker = 1;
  ASSERT_EQ(Balance(o, Dir("single")), 0);
  // The 18 runs, 3 records x 3 seeds x 2 bots, are not a multiple of 7, so not every share can be
  // full.
  o.runsPerWorker = 7;
  ASSERT_EQ(Balance(o, Dir("shared")), 0);
  for (const char* name : {"/balance.json", "/balance.csv", "/balance.html"})
    EXPECT_EQ(Read(Dir("shared") + name), Read(Dir("single") + name)) << name;

  // The hook sees the record and seed but not the bot, so it aborts one run of each bot. Shares of
  // 7 are still set, so a crash can hit a worker that has other runs to play.
  o.beforeRun = [](int record, unsigned seed) {
    if (record == 2 && seed == 2) std::abort();
  };
  // A crashed run is a result to report, so the tool still exits with 0.
  ASSERT_EQ(Balance(o, Dir("crashed")), 0);
  std::string error;
  const auto whole = tools::ReadReportJson(Read(Dir("single") + "/balance.json"), error);
  const auto crashed = tools::ReadReportJson(Read(Dir("crashed") + "/balance.json"), error);
  ASSERT_TRUE(whole && crashed) << error;
  ASSERT_EQ(crashed->runs.size(), 18u);
  ASSERT_EQ(whole->runs.size(), 18u);
  int crashes = 0;
  for (std::size_t i = 0; i < whole->runs.size(); ++i) {
    // Both reports list their runs in the same order, so equal indices mean the same run; the
    // three checks below confirm it before the figures are compared.
    const auto &a = whole->runs[i], &b = crashed->runs[i];
    SCOPED_TRACE(a.bot + " record " + std::to_string(a.record) + " seed " + std::to_string(a.seed));
    EXPECT_EQ(b.record, a.record);
    EXPECT_EQ(b.seed, a.seed);
    EXPECT_EQ(b.bot, a.bot);
    if (a.record == 2 && a.seed == 2) {
      ++crashes;
      EXPECT_FALSE(b.won);
      EXPECT_EQ(b.reason, "crashed (signal " + std::to_string(SIGABRT) + ")");
      continue;
    }
    EXPECT_EQ(tools::RunLine(b), tools::RunLine(a));
  }
  EXPECT_EQ(crashes, 2);
}

TEST(BalanceArguments, UpgradeLevels) {
  auto u = tools::ParseUpgrades("add=2,income=3");
  ASSERT_TRUE(u.has_value());
  EXPECT_EQ(u->add, 2);
  EXPECT_EQ(u->income, 3);
  u = tools::ParseUpgrades("income=5");
  ASSERT_TRUE(u.has_value());
  // A level that is not named is 0; the 2 from the previous parse does not carry over.
  EXPECT_EQ(u->add, 0);
  EXPECT_EQ(u->income, 5);
  // Names are matched by exact case, levels are whole numbers that are not negative, 1001 is too
  // high, and a stray comma refuses the whole text.
  for (const char* bad : {"", "add", "add=", "add=-1", "add=1001", "speed=2", "add=1,", ",add=1", "add=1.5", "Add=1"})
    EXPECT_FALSE(tools::ParseUpgrades(bad).has_value()) << bad;
}

// The upgrade levels the runs start with are the report's, and shards of other levels do not merge.
TEST_F(BalanceRunTest, TheReportSaysWhichUpgradesTheRunsHad) {
  tools::BalanceOptions o;
  o.records = {4};
  o.seeds = 1;
  o.jobs = 1;
  o.upgrades = {6, 5};
  ASSERT_EQ(Balance(o, Dir("up")), 0);
  const auto j = json::parse(Read(Dir("up") + "/balance.json"));
  EXPECT_EQ(j["upgrades"]["Add"], 6);
  EXPECT_EQ(j["upgrades"]["Income"], 5);
  EXPECT_NE(Read(Dir("up") + "/balance.html").find("upgrades Add 6 and Income 5"), std::string::npos);
  std::string error;
  auto back = tools::ReadReportJson(Read(Dir("up") + "/balance.json"), error);
  ASSERT_TRUE(back.has_value()) << error;
  // The levels must survive being written and read, since merging compares what it finds in the
  // files.
  EXPECT_TRUE(back->upgrades == o.upgrades);
  // Back to the default levels; records, seeds and bots stay equal, so the upgrade levels are what
  // the merge has to object to.
  o.upgrades = {};
  ASSERT_EQ(Balance(o, Dir("none")), 0);
  std::ostringstream so, se;
  EXPECT_EQ(tools::RunMerge({Dir("up"), Dir("none")}, Dir("mixed"), so, se), 2);
  EXPECT_NE(se.str().find("upgrade levels"), std::string::npos) << se.str();
}

TEST(BalanceArguments, BotLists) {
  EXPECT_EQ(tools::ParseBotList("random,greedy,planner"), (std::vector<std::string>{"random", "greedy", "planner"}));
  // A repeated name is kept once, and the order given is the order returned, which also sets the
  // order of the runs in the report.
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
  // Well-formed JSON that is no report, so the refusal has to come from looking at the content and
  // not from the parser.
  engine::Files::WriteTextAtomic(Dir("bad") + "/balance.json", "{\"format\": 7}");
  std::ostringstream so, se;
  EXPECT_EQ(tools::RunMerge({Dir("bad")}, Dir("out"), so, se), 2);
  EXPECT_NE(se.str().find("not a balance report"), std::string::npos) << se.str();
  std::ostringstream so2, se2;
  // No report was written under this name, which must be told apart from a file that reads but
  // makes no sense.
  EXPECT_EQ(tools::RunMerge({Dir("none")}, Dir("out"), so2, se2), 2);
  EXPECT_NE(se2.str().find("cannot read"), std::string::npos) << se2.str();
}

// A whole report of `records` x `seeds` runs with made-up figures, and its share k of n, as the runner
// deals them out (run i, by record then seed, to share i % n + 1).
tools::BalanceReport WholeReport(const std::vector<int>& records, int seeds,
                                 const std::vector<std::string>& bots = {"greedy"}) {
  tools::BalanceReport r;
  r.game = "0.1.0";
  r.content = "00c0ffee00c0ffee";
  r.records = records;
  r.seeds = seeds;
  r.bots = bots;
  // The nesting fixes the order of the runs, and Share deals them out by index, so changing it
  // would move runs to other shares. The figures follow from record and seed: record 4 with seed 2
  // has 42 placements and is lost, since 4 + 2 is a multiple of 3.
  for (const auto& bot : bots)
    for (int record : records)
      for (int seed = 1; seed <= seeds; ++seed)
        r.runs.push_back({record, static_cast<unsigned>(seed), (record + seed) % 3 != 0,
                          (record + seed) % 3 ? "" : "no fit", record * 10 + seed, record + seed, 1.5 * seed, bot});
  return r;
}

// Copies everything but the runs from the whole, so shares of one report agree in game, content,
// records, seeds and bots. Of 12 runs, share 1 of 3 gets indices 0, 3, 6 and 9. When there are
// more shares than runs, the later ones are empty.
tools::BalanceReport Share(const tools::BalanceReport& whole, int k, int n) {
  tools::BalanceReport r = whole;
  r.shard = std::to_string(k) + "/" + std::to_string(n);
  r.runs.clear();
  for (std::size_t i = 0; i < whole.runs.size(); ++i)
    if (static_cast<int>(i % static_cast<std::size_t>(n)) == k - 1) r.runs.push_back(whole.runs[i]);
  return r;
}

// Merge takes exactly the shares 1/N to N/N of one N, once each, of the same game, content, records
// and seeds, each holding exactly the runs of its share; anything else is refused with the reason,
// exit 2. Before, 1/3 + 2/3 merged to "8 runs" of 12, a shard given twice or mixed with another N
// merged, runs outside the listed records were kept, record 2^40 read as 0, and a shard whose
// `game` is a number aborted the program.
TEST_F(BalanceRunTest, MergeRefusesMissingRepeatedOrMismatchedShards) {
  // 4 records x 3 seeds = 12 runs. Cut in three, share k holds seed k of each record, 4 runs in
  // all.
  const auto whole = WholeReport({1, 2, 4, 5}, 3);
  // Returns the directory it wrote to, so a damaged shard can be made right inside the list of
  // cases.
  auto write = [&](const std::string& name, const std::string& text) {
    std::filesystem::create_directories(Dir(name));
    engine::Files::WriteTextAtomic(Dir(name) + "/balance.json", text);
    return Dir(name);
  };
  auto shard = [&](int k, int n) { return write("s" + std::to_string(k) + "of" + std::to_string(n), tools::ReportJson(Share(whole, k, n))); };
  // Takes the report by value, so an edit changes a copy and leaves `whole` intact for the other
  // cases.
  auto edited = [&](const std::string& name, tools::BalanceReport r, const std::function<void(tools::BalanceReport&)>& edit) {
    edit(r);
    return write(name, tools::ReportJson(r));
  };
  // Edits the JSON instead of the struct, for values the struct cannot hold, such as a number as
  // the game's name or a record beyond the range of int.
  auto editedText = [&](const std::string& name, const tools::BalanceReport& r, const std::function<void(json&)>& edit) {
    json j = json::parse(tools::ReportJson(r));
    edit(j);
    return write(name, j.dump());
  };
  const std::string s13 = shard(1, 3), s23 = shard(2, 3), s33 = shard(3, 3), s12 = shard(1, 2);
  struct Case {
    const char* name;
    std::vector<std::string> dirs;
    const char* reason;  // "" when it merges
  };
  // The faulty cases each break one rule and name the words that must be in the refusal. In "a run
  // moved to another share" a run of share 2 replaces the last one of share 1, so the count of 4
  // is still right and only the membership check can notice it.
  const std::vector<Case> cases = {
      {"all three", {s13, s23, s33}, ""},
      {"all three in another order", {s33, s13, s23}, ""},
      {"the whole alone", {write("whole", tools::ReportJson(whole))}, ""},
      {"one missing", {s13, s23}, "share(s) 3/3 missing"},
      {"one given twice", {s13, s23, s33, s13}, "share 1/3 is given twice"},
      {"another N mixed in", {s12, s23, s33}, "is a share of 2"},
      {"a run moved to another share",
       {edited("moved", Share(whole, 1, 3), [&](auto& r) { r.runs.back() = whole.runs[1]; }), s23, s33},
       "of another share than 1/3"},
      {"a run outside the records",
       {edited("outside", Share(whole, 1, 3), [](auto& r) { r.runs.back().record = 9; }), s23, s33},
       "outside its bots, records and seeds"},
      {"a run dropped", {edited("dropped", Share(whole, 2, 3), [](auto& r) { r.runs.pop_back(); }), s13, s33},
       "holds 3 of the 4 runs of share 2/3"},
      {"a run twice", {edited("twice", Share(whole, 2, 3), [](auto& r) { r.runs.push_back(r.runs[0]); }), s13, s33},
       "twice"},
      {"other seeds", {s13, s23, edited("seeds", Share(whole, 3, 3), [](auto& r) { r.seeds = 4; })}, "records, seeds or bots"},
      {"other records", {s13, s23, edited("records", Share(whole, 3, 3), [](auto& r) { r.records = {1, 2, 4}; })},
       "records, seeds or bots"},
      {"record 2^40", {editedText("big", Share(whole, 1, 3), [](json& j) { j["runs"][0]["record"] = 1099511627776ll; }), s23, s33},
       "a run does not read"},
      {"game a number", {editedText("game", Share(whole, 1, 3), [](json& j) { j["game"] = 7; }), s23, s33}, "is not a text"},
      {"seeds a text", {editedText("seedtext", Share(whole, 1, 3), [](json& j) { j["seeds"] = "3"; }), s23, s33},
       "lacks its records, seeds"},
      {"shard not K/N", {editedText("kn", Share(whole, 1, 3), [](json& j) { j["shard"] = "4/3"; }), s23, s33},
       "is not K/N"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::ostringstream so, se;
    const int code = tools::RunMerge(c.dirs, Dir("out"), so, se);
    if (*c.reason == '\0') {
      ASSERT_EQ(code, 0) << se.str();
      // The merged report must equal the whole one down to its shard field, so nothing in it tells
      // that it came from parts.
      EXPECT_EQ(Read(Dir("out") + "/balance.json"), tools::ReportJson(whole));
      continue;
    }
    const std::string said = se.str();
    EXPECT_EQ(code, 2);
    EXPECT_NE(said.find(c.reason), std::string::npos) << said;
    // Exactly one newline: the refusal is a single line, with no second complaint after it.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  }
}

// The game itself, on a bad recording and on bad shards: one line on standard error and exit 2, never
// an abort (a member of the wrong JSON type ended it with SIGABRT, exit 134).
TEST_F(BalanceRunTest, TheGameRefusesBadRecordsWithOneLineAndExit2) {
  const auto whole = WholeReport({1, 2}, 2);
  json shard = json::parse(tools::ReportJson(Share(whole, 1, 2)));
  // A number where the game's name belongs is valid JSON of the wrong type.
  shard["game"] = 7;
  std::filesystem::create_directories(Dir("shard"));
  engine::Files::WriteTextAtomic(Dir("shard") + "/balance.json", shard.dump());
  engine::Files::WriteTextAtomic(Dir("typed.jsonl"), "{\"type\":1}\n");
  // 1e300 is a valid JSON number but fits no integer type, so the level cannot simply be
  // converted.
  engine::Files::WriteTextAtomic(Dir("cut.jsonl"), "{\"type\":\"header\",\"format\":1,\"level\":1e300}\n");
  for (const std::string& args : {"--replay '" + Dir("typed.jsonl") + "'", "--replay '" + Dir("cut.jsonl") + "'",
                                 "balance merge '" + Dir("shard") + "' --out '" + Dir("out") + "'"}) {
    SCOPED_TRACE(args);
    const std::string errFile = Dir("stderr.txt");
    // Runs the real binary through the shell with standard output dropped and standard error kept
    // in a file. Leak detection is off because a leak report would add lines and change the exit
    // code. The binary's path is a string literal joined at compile time, and the paths are quoted
    // for the shell.
    const int status = std::system(("ASAN_OPTIONS=detect_leaks=0 '" SHELFSORT_GAME_BINARY "' " + args + " >/dev/null 2>'" + errFile + "'").c_str());
    const std::string said = Read(errFile);
    // A death by signal can show up as no normal exit at all or as the shell's code of 128 plus
    // the signal. This check and the next one catch both.
    ASSERT_TRUE(WIFEXITED(status)) << said;
    EXPECT_EQ(WEXITSTATUS(status), 2) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  }
}

// Over seeded splits of seeded reports, with one random fault or none, a merge gives back the whole
// exactly when nothing is wrong, and refuses it whenever anything is.
TEST(BalanceMerge, SeededSplitsMergeToTheWholeOnlyWhenSound) {
  // A fixed seed makes the trials repeatable, and the trial number in the trace leads back to a
  // failing one.
  std::mt19937 rng(12);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int trial = 0; trial < 300; ++trial) {
    std::vector<int> records;
    for (int r = 1; r <= 30; ++r)
      if (pick(0, 3) == 0) records.push_back(r);
    // Keeps at least one record when none of the thirty was drawn, each having a chance of one in
    // four.
    if (records.empty()) records.push_back(pick(1, 30));
    const auto whole = WholeReport(records, pick(1, 6),
                                   pick(0, 1) ? std::vector<std::string>{"greedy"} : std::vector<std::string>{"random", "greedy"});
    const int n = pick(1, 5);
    std::vector<tools::BalanceReport> shards;
    for (int k = 1; k <= n; ++k) shards.push_back(Share(whole, k, n));
    std::shuffle(shards.begin(), shards.end(), rng);
    const int fault = pick(0, 7);
    // Stays "none" when the drawn fault cannot be applied, such as dropping a shard when there is
    // one or a run from an empty share. Such a trial must then merge like a sound one, so `did` is
    // set together with the damage and not from `fault`.
    std::string did = "none";
    if (fault == 1 && n > 1) shards.pop_back(), did = "a shard dropped";
    else if (fault == 2) shards.push_back(shards[static_cast<std::size_t>(pick(0, n - 1))]), did = "a shard repeated";
    else if (fault == 3) {
      auto& runs = shards[static_cast<std::size_t>(pick(0, n - 1))].runs;
      // A share can be empty: a single run cut into five shares leaves four with nothing.
      if (!runs.empty()) runs.erase(runs.begin() + pick(0, static_cast<int>(runs.size()) - 1)), did = "a run dropped";
    } else if (fault == 4) {
      auto& runs = shards[static_cast<std::size_t>(pick(0, n - 1))].runs;
      // The changed seed either falls outside the report's seeds or names another run, which is
      // then in the wrong share or there twice.
      if (!runs.empty()) runs[static_cast<std::size_t>(pick(0, static_cast<int>(runs.size()) - 1))].seed += static_cast<unsigned>(pick(1, 7)), did = "a seed changed";
    } else if (fault == 5) {
      // The shards are shuffled, so this may be any of them. With one shard the label becomes 1/2
      // and share 2 is lacking.
      shards[0].shard = "1/" + std::to_string(n + 1), did = "another N";
    } else if (fault == 6 && n > 1) {
      shards[0].seeds += 1, did = "another seed count";
    } else if (fault == 7) {
      auto& runs = shards[static_cast<std::size_t>(pick(0, n - 1))].runs;
      // "planner" is in neither of the bot lists used above, so the run cannot belong to the
      // report.
      if (!runs.empty()) runs[static_cast<std::size_t>(pick(0, static_cast<int>(runs.size()) - 1))].bot = "planner", did = "a run of another bot";
    }
    SCOPED_TRACE("trial " + std::to_string(trial) + ": " + std::to_string(n) + " shards, fault: " + did);
    std::vector<std::string> names;
    std::vector<tools::BalanceReport> read;  // through the file format, as merge reads them
    for (const auto& sh : shards) {
      std::string error;
      auto back = tools::ReadReportJson(tools::ReportJson(sh), error);
      ASSERT_TRUE(back) << error;
      read.push_back(*back);
      // `names` runs parallel to `read`, one label for each report handed to the merge.
      names.push_back(sh.shard);
    }
    std::string error;
    const auto merged = tools::MergeReports(read, names, error);
    if (did == "none") {
      ASSERT_TRUE(merged) << error;
      EXPECT_EQ(tools::ReportJson(*merged), tools::ReportJson(whole));
    } else {
      EXPECT_FALSE(merged);
      // A refusal has to come with its reason.
      EXPECT_FALSE(error.empty());
    }
  }
}

// The page a designer opens: a real browser loads it and finds one bar per record in each chart.
TEST_F(BalanceRunTest, ThePageShowsOneBarPerRecordInABrowser) {
  const std::string chromium = servertest::FindChromium();
  // Skipped and not failed, so the suite can run on machines without a browser; the same holds
  // below when the browser does not start or finish.
  if (chromium.empty()) GTEST_SKIP() << "no chromium on PATH: the browser check of the balance page is skipped";
  tools::BalanceReport report;
  report.records = {1, 2, 3};
  report.seeds = 1;
  report.runs = {{1, 1, true, "", 5, 10, 9.0}, {2, 1, false, "no fit", 8, 4, 14.0}, {3, 1, true, "", 11, 21, 20.0}};
  std::string error;
  ASSERT_TRUE(tools::WriteReport(report, Dir("page"), error)) << error;
  // --dump-dom prints the document as the browser holds it after loading, so the bars are counted
  // in the parsed page and not in the file's text.
  const auto dumped = servertest::RunChromium(chromium, {"--dump-dom"}, "file://" + Dir("page") + "/balance.html");
  if (!dumped) GTEST_SKIP() << "chromium did not start or finish here";
  const std::string& dom = *dumped;
  for (const char* chart : {"winrate", "seconds"}) {
    SCOPED_TRACE(chart);
    // The closing quote makes the id match in full, so "winrate" does not find the chart of a
    // single bot such as "winrate-planner".
    const auto at = dom.find(std::string("<svg id=\"") + chart + "\"");
    ASSERT_NE(at, std::string::npos);
    const std::string svg = dom.substr(at, dom.find("</svg>", at) - at);
    // Expects class and data-record in this order right after the tag name; the captured group is
    // the record number.
    std::regex bar("<rect class=\"bar\" data-record=\"(\\d+)\"");
    std::vector<std::string> seen;
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), bar); it != std::sregex_iterator(); ++it)
      seen.push_back((*it)[1]);
    // Comparing the whole list checks the number of bars, their records and their order at once.
    EXPECT_EQ(seen, (std::vector<std::string>{"1", "2", "3"}));
  }
}

}  // namespace
