#pragma once
// The level-balancing report: every chosen level record played by one bot or several for a number
// of seeds, each run in a worker process of its own (so no run sees another's state), summarised per
// bot and record as balance.json, balance.csv and balance.html (with the bots side by side).
#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tools {

// The upgrade levels every run starts with: purchases made, as stored under UpgradeIndex_<type>.
struct BalanceUpgrades {
  int add = 0, income = 0;
  bool operator==(const BalanceUpgrades&) const = default;
};

struct BalanceRun {
  int record = 0;  // from 1
  unsigned seed = 1;
  bool won = false;
  std::string reason;  // why a lost run ended: "no fit", "time", or "crashed ..."
  int placements = 0;
  int score = 0;
  double seconds = 0;  // game time
  std::string bot = "greedy";
};

struct RecordSummary {
  int record = 0;
  int runs = 0;
  int wins = 0;
  double winRate = 0, winLow = 0, winHigh = 0;  // with its 95% (Wilson) interval
  double placementsMean = 0, placementsSd = 0;
  int placementsMin = 0, placementsMax = 0;
  double secondsMean = 0, secondsSd = 0, secondsMin = 0, secondsMax = 0;
  std::map<std::string, int> losses;  // reason -> count
  std::string bot = "greedy";
};

struct BalanceReport {
  std::string game;
  std::string content;  // digest of the assets the runs played
  std::vector<int> records;
  int seeds = 0;
  std::string shard;  // "K/N" for a share, empty for the whole
  std::vector<BalanceRun> runs;  // by bot (in `bots` order), then record, then seed
  std::vector<std::string> bots{"greedy"};
  BalanceUpgrades upgrades;
  // Most runs one worker process plays one after another (each from a reset engine, statics and
  // store, as a fresh process has them); 0: as many as keep every worker busy to the end.
  int runsPerWorker = 0;
  // Called in the worker before each run (tests make a run crash with it).
  std::function<void(int record, unsigned seed)> beforeRun;
};

struct BalanceOptions {
  std::vector<int> records;
  int seeds = 100;
  int jobs = 0;  // 0: one per core
  std::string outDir = ".";
  int shardIndex = 1, shardCount = 1;  // plays jobs i with i % count == index - 1
  bool progress = true;
  std::vector<std::string> bots{"greedy"};
  BalanceUpgrades upgrades;
  // Most runs one worker process plays one after another (each from a reset engine, statics and
  // store, as a fresh process has them); 0: as many as keep every worker busy to the end.
  int runsPerWorker = 0;
  // Called in the worker before each run (tests make a run crash with it).
  std::function<void(int record, unsigned seed)> beforeRun;
};

// One run as the line a worker process answers with, and back (nothing when it does not read).
std::string RunLine(const BalanceRun& run);
std::optional<BalanceRun> ReadRunLine(const std::string& text);

// "1-24", "3", "1,4,7-9" -> the records, ascending, without repeats; nothing when malformed.
std::optional<std::vector<int>> ParseRecordList(const std::string& text);
// "K/N" with 1 <= K <= N.
bool ParseShard(const std::string& text, int& index, int& count);
// "random,greedy,planner": known bot names, in the order given, without repeats; nothing when one is
// unknown or the list is empty.
std::optional<std::vector<std::string>> ParseBotList(const std::string& text);
// "add=2,income=3" (either may be left out; levels 0 to 1000).
std::optional<BalanceUpgrades> ParseUpgrades(const std::string& text);
// The number of level records in the authored list (0 when it does not read).
int LevelRecordCount();

// One run, in this process: a fresh engine and data directory, the bot playing `record` as its level.
BalanceRun PlayRecord(int record, unsigned seed, const std::string& bot = "greedy", const BalanceUpgrades& upgrades = {});

// Per bot (in the report's order), then per record.
std::vector<RecordSummary> Summarise(const BalanceReport& report);
std::string ReportJson(const BalanceReport& report);
std::string ReportCsv(const BalanceReport& report);
std::string ReportHtml(const BalanceReport& report);
// Reads a balance.json back; on failure answers nothing and sets `error`.
std::optional<BalanceReport> ReadReportJson(const std::string& text, std::string& error);
// Writes the three files into `dir`; false (with `error`) when one cannot be written.
bool WriteReport(const BalanceReport& report, const std::string& dir, std::string& error);

// `shelfsort balance ...`: exit 0 when written, 2 on a usage error.
int RunBalance(const BalanceOptions& options, std::ostream& out, std::ostream& err);
// The shards of one run, into the whole: they must be the shares 1/N to N/N of one N, each once, of
// the same game, content, records and seeds, each holding exactly the runs of its share. On refusal
// answers nothing and sets `error` (naming shards by `names`).
std::optional<BalanceReport> MergeReports(const std::vector<BalanceReport>& shards, const std::vector<std::string>& names,
                                          std::string& error);
// `shelfsort balance merge DIR...`: combines shard outputs into `outDir`.
int RunMerge(const std::vector<std::string>& dirs, const std::string& outDir, std::ostream& out, std::ostream& err);

}  // namespace tools
