#pragma once
// What the dashboard reads instead of the reports, kept with every write in the writer's
// transaction: per-player rows (the days a player was active, their first day, sessions, levels
// played per day) and counters per day, level or variant, so a page reads a few rows per day and
// level whatever the number of reports. Counters of one batch are added up in memory and written
// once per row just before the commit, in key order (so concurrent backends on one PostgreSQL
// lock the rows they share in the same order).
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "server/store/SqlDb.h"

namespace backend {

struct Report;

// Stands for "no earlier day" in the day chains (older than any day a report can carry).
inline constexpr int64_t kNoDay = -1000000000;
// Width of the duration bands the medians are found in first (seconds).
inline constexpr double kLevelBandSeconds = 10, kSessionBandSeconds = 20;
// The band of a duration: floor(duration / width), every negative duration in band -1.
int64_t DurationBand(double duration, double width);

class Summaries {
 public:
  // The counter tables (the per-player tables are the store's).
  static void CreateSchema(SqlDb& db);
  // A database whose counters were never filled (written by an earlier backend) gets them from its
  // per-player tables and reports, once; `dayNo` turns reports.day into a day number in SQL.
  static void FillOnce(SqlDb& db, const std::string& dayNo);

  // For one write: `stored` when its report is new (not a duplicate); `assignedTest`/`variant` when
  // it made a new A/B assignment. Per-player rows are written at once, counters kept until Flush.
  void Add(SqlDb& db, const Report& rep, bool stored, const std::string& assignedTest, const std::string& variant);
  void Flush(SqlDb& db);
  // After the batch's commit / at its rollback.
  void Committed();
  void Clear() {
    pending_.clear();
    activeNow_.clear();
  }

 private:
  struct Player;
  void Count(int table, std::vector<SqlParam> key, int column, int64_t delta);
  void Activity(SqlDb& db, Player& p, int64_t day);
  void Cohort(SqlDb& db, Player& p, int64_t firstDay, int64_t sign, const std::vector<int64_t>& flags);
  void Sessions(SqlDb& db, Player& p, const Report& rep, int64_t day);
  void Levels(SqlDb& db, Player& p, const Report& rep, int64_t day);
  void Chain(SqlDb& db, const char* rows, const std::vector<std::pair<const char*, SqlParam>>& key,
             const std::string& device, int64_t day, const char* condition, int table, int column);
  void Errors(SqlDb& db, Player& p, const Report& rep, int64_t day);
  static void FillErrors(SqlDb& db, const std::string& dayNo);
  void Flag(SqlDb& db, Player& p, const char* column, int tally);
  void Assigned(SqlDb& db, Player& p, const std::string& test, const std::string& variant);

  std::map<std::pair<int, std::vector<SqlParam>>, std::vector<int64_t>> pending_;
  // Activity rows (app, device, day) known to be stored: committed ones, and those this
  // transaction found or wrote. Rows of activity are never taken away, so one known committed
  // needs no statement to find it again (the common case: a player's many reports of one day).
  std::set<std::string> active_, activeNow_;
};

}  // namespace backend
