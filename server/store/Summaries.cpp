#include "server/store/Summaries.h"

#include <array>
#include <cmath>
#include <optional>

#include "server/core/Hmac.h"
#include "server/store/Store.h"

namespace backend {

namespace {

struct TallyTable {
  const char* name;
  std::vector<const char*> keys, counts;
};

enum Table { kDay, kAb, kLevelDay, kReach, kLevelBand, kLevelTime, kSessionBand, kSessionTime, kErrorDay, kErrorReach };
// Columns of day_tallies. Per day: players active, players whose first day it is, session reports,
// sessions begun, those that crashed; per install cohort (day = the players' first day): players
// back on day 1, 7 and 30, players who started or completed the tutorial or ever won a level.
enum DayColumn { kUsers, kNewUsers, kSessionReports, kSessions, kCrashed, kD1, kD7, kD30, kTutorialStarted,
                 kTutorialCompleted, kWon };
// Columns of ab_tallies: per variant and install cohort its players and those back on day 1, 7, 30;
// per variant and day the finished tries of its players and those won.
enum AbColumn { kAbPlayers, kAbD1, kAbD7, kAbD30, kAbCompletes, kAbFinished };

// level_reach: per level and day, the players who played it (reached) or won it (won) that day,
// by the last earlier day they did so (prev_day, kNoDay for none). The players of a range
// [from, to] are then counted exactly from counters: each one once, on their first day in the
// range, which is the day whose previous day lies before `from`.
const TallyTable kTallies[] = {
    {"day_tallies", {"app_id", "day_no"},
     {"users", "new_users", "session_reports", "sessions", "crashed", "d1", "d7", "d30", "tutorial_started",
      "tutorial_completed", "won"}},
    {"ab_tallies", {"app_id", "test_id", "variant", "day_no"}, {"players", "d1", "d7", "d30", "completes", "finished"}},
    {"level_days", {"app_id", "level", "day_no"}, {"starts", "completes", "fails", "win_tries"}},
    {"level_reach", {"app_id", "level", "day_no", "prev_day"}, {"reached", "won"}},
    // The medians: how many finished tries (sessions) took each duration, and per band of
    // durations, so a median is looked for among the durations of one band only.
    {"level_bands", {"app_id", "level", "band", "day_no"}, {"tries"}},
    {"level_times", {"app_id", "level", "band", "duration", "day_no"}, {"tries"}},
    {"session_bands", {"app_id", "day_no", "band"}, {"n"}},
    {"session_times", {"app_id", "day_no", "band", "duration"}, {"n"}},
    // Error reports per message (by its key in error_texts), level and version: how many a day,
    // and their players counted like level_reach's.
    {"error_days", {"app_id", "type", "text_key", "level", "app_version", "day_no"}, {"reports"}},
    {"error_reach", {"app_id", "type", "text_key", "level", "app_version", "day_no", "prev_day"}, {"players"}},
};

// An error message stands in the counters' keys for its hash: messages can be long, and
// PostgreSQL refuses to index a text over a third of a page (the report would be refused).
std::string TextKey(const std::string& text) { return HmacSha256Hex("error message", text).substr(0, 32); }

const char* ColumnType(const std::string& c) {
  if (c == "app_id" || c == "test_id" || c == "variant" || c == "level" || c == "type" || c == "text_key" ||
      c == "app_version")
    return "TEXT";
  return c == "duration" ? "DOUBLE PRECISION" : "BIGINT";
}

std::string Joined(const std::vector<const char*>& names, const std::string& before = "", const std::string& after = "") {
  std::string s;
  for (std::size_t i = 0; i < names.size(); ++i) s += (i ? ", " : "") + before + names[i] + after;
  return s;
}

// Adds `rows` rows of counts at once: the keys, then the counts to add, per row (parameters
// numbered after the `before` of other statements).
std::string UpsertSql(const TallyTable& t, std::size_t rows, std::size_t before = 0) {
  std::string sql = std::string("INSERT INTO ") + t.name + " (" + Joined(t.keys) + ", " + Joined(t.counts) + ") VALUES ";
  const std::size_t width = t.keys.size() + t.counts.size();
  for (std::size_t r = 0; r < rows; ++r) {
    sql += r ? ", (" : "(";
    for (std::size_t i = 0; i < width; ++i) sql += (i ? ", $" : "$") + std::to_string(before + r * width + i + 1);
    sql += ")";
  }
  sql += " ON CONFLICT (" + Joined(t.keys) + ") DO UPDATE SET ";
  for (std::size_t i = 0; i < t.counts.size(); ++i)
    sql += std::string(i ? ", " : "") + t.counts[i] + " = " + t.name + "." + t.counts[i] + " + excluded." + t.counts[i];
  return sql;
}

bool IsPostgres(const SqlDb& db) { return std::string(db.Kind()) == "postgres"; }

int64_t ToInt(const std::string& s) {
  try {
    return std::stoll(s);
  } catch (...) {
    return 0;
  }
}

std::optional<int64_t> LevelNumber(const std::string& level) {
  if (level.empty() || level.size() > 15) return std::nullopt;
  for (char c : level)
    if (c < '0' || c > '9') return std::nullopt;
  return std::stoll(level);
}

// DurationBand in SQL (the same numbers: a double divided, then floored).
std::string BandSql(const SqlDb& db, double width) {
  const std::string w = std::to_string(static_cast<int64_t>(width)), cap = std::to_string(static_cast<int64_t>(1e12 / width));
  return "(CASE WHEN duration < 0 THEN -1 WHEN duration > 1e12 THEN " + cap + " ELSE " +
         (IsPostgres(db) ? "CAST(floor(duration / " + w + ") AS BIGINT)" : "CAST(duration / " + w + " AS INTEGER)") +
         " END)";
}

constexpr int64_t kRetentionDays[] = {1, 7, 30};

}  // namespace

int64_t DurationBand(double duration, double width) {
  if (!(duration >= 0)) return -1;
  if (duration > 1e12) return static_cast<int64_t>(1e12 / width);
  return static_cast<int64_t>(std::floor(duration / width));
}

// One write's player: who, and their A/B assignments once looked up.
struct Summaries::Player {
  std::string app, device, newTest;  // newTest: the assignment this write made (counted apart)
  std::optional<std::vector<std::pair<std::string, std::string>>> tests;
  std::array<bool, 3> BackOn(SqlDb& db, int64_t firstDay) const;
  const std::vector<std::pair<std::string, std::string>>& Tests(SqlDb& db) {
    if (!tests) {
      tests.emplace();
      for (const auto& r : db.Query("SELECT test_id, variant FROM ab_assignments WHERE app_id = $1 AND device_key = $2",
                                    {app, device}))
        if (r[0] != newTest) tests->emplace_back(r[0], r[1]);
    }
    return *tests;
  }
};

void Summaries::CreateSchema(SqlDb& db) {
  for (const TallyTable& t : kTallies) {
    std::string sql = std::string("CREATE TABLE IF NOT EXISTS ") + t.name + " (";
    for (const char* k : t.keys) sql += std::string(k) + " " + ColumnType(k) + " NOT NULL, ";
    for (const char* c : t.counts) sql += std::string(c) + " BIGINT NOT NULL DEFAULT 0, ";
    sql += "PRIMARY KEY (" + Joined(t.keys) + "))";
    db.Execute(sql + (IsPostgres(db) ? "" : " WITHOUT ROWID"));
  }
  db.Execute("CREATE TABLE IF NOT EXISTS error_texts (app_id TEXT NOT NULL, text_key TEXT NOT NULL, detail TEXT NOT NULL,"
             " PRIMARY KEY (app_id, text_key))");
  db.Execute(std::string("CREATE TABLE IF NOT EXISTS error_players (app_id TEXT NOT NULL, type TEXT NOT NULL,"
                         " text_key TEXT NOT NULL, level TEXT NOT NULL, app_version TEXT NOT NULL, device_key TEXT NOT NULL,"
                         " day_no BIGINT NOT NULL, PRIMARY KEY (app_id, type, text_key, level, app_version, device_key, day_no))") +
             (IsPostgres(db) ? "" : " WITHOUT ROWID"));
}

void Summaries::FillOnce(SqlDb& db, const std::string& dayNo) {
  if (!db.Query("SELECT value FROM meta WHERE key = 'tallies'").empty()) return;
  db.Begin();
  try {
    // The mark first: a second backend filling at the same time waits for it, then finds it set.
    if (db.Query("INSERT INTO meta (key, value) VALUES ('tallies', '1') ON CONFLICT DO NOTHING RETURNING key").empty()) {
      db.Rollback();
      return;
    }
    struct Flag {
      const char *column, *kind, *type;
    };
    for (const Flag& f : {Flag{"tutorial_started", "EVENT", "tutorial_start"}, Flag{"tutorial_completed", "EVENT", "tutorial_complete"},
                          Flag{"won", "PROGRESSION", "complete"}})
      db.Query(std::string("UPDATE players SET ") + f.column + " = 1 WHERE (app_id, device_key) IN (SELECT app_id, device_key"
               " FROM reports WHERE kind = '" + f.kind + "' AND type = '" + f.type + "')");
    std::string back;  // players of a cohort back on day 1, 7 and 30
    for (int64_t n : kRetentionDays)
      back += ", SUM(CASE WHEN EXISTS (SELECT 1 FROM activity a WHERE a.app_id = p.app_id AND a.device_key = p.device_key"
              " AND a.day_no = p.first_day + " + std::to_string(n) + ") THEN 1 ELSE 0 END)";
    const std::string conflictDay = " ON CONFLICT (app_id, day_no) DO UPDATE SET ";
    db.Query("INSERT INTO day_tallies (app_id, day_no, users) SELECT app_id, day_no, COUNT(*) FROM activity"
             " GROUP BY app_id, day_no" + conflictDay + "users = excluded.users");
    db.Query("INSERT INTO day_tallies (app_id, day_no, new_users, d1, d7, d30, tutorial_started, tutorial_completed, won)"
             " SELECT p.app_id, p.first_day, COUNT(*)" + back + ", SUM(p.tutorial_started), SUM(p.tutorial_completed), SUM(p.won) FROM players p GROUP BY p.app_id, p.first_day" +
             conflictDay + "new_users = excluded.new_users, d1 = excluded.d1, d7 = excluded.d7, d30 = excluded.d30,"
             " tutorial_started = excluded.tutorial_started, tutorial_completed = excluded.tutorial_completed, won = excluded.won");
    db.Query("INSERT INTO day_tallies (app_id, day_no, session_reports) SELECT app_id, " + dayNo + ", COUNT(*) FROM reports"
             " WHERE kind = 'SESSION' GROUP BY app_id, day" + conflictDay + "session_reports = excluded.session_reports");
    db.Query("INSERT INTO day_tallies (app_id, day_no, sessions, crashed) SELECT s.app_id, s.day_no, COUNT(*),"
             " SUM(CASE WHEN s.ended = 0 AND EXISTS (SELECT 1 FROM sessions n WHERE n.app_id = s.app_id AND"
             " n.device_key = s.device_key AND n.session_id > s.session_id) THEN 1 ELSE 0 END) FROM sessions s"
             " GROUP BY s.app_id, s.day_no" + conflictDay + "sessions = excluded.sessions, crashed = excluded.crashed");
    const std::string conflictAb = " ON CONFLICT (app_id, test_id, variant, day_no) DO UPDATE SET ";
    db.Query("INSERT INTO ab_tallies (app_id, test_id, variant, day_no, players, d1, d7, d30) SELECT b.app_id, b.test_id,"
             " b.variant, p.first_day, COUNT(*)" + back + " FROM ab_assignments b JOIN players p ON p.app_id = b.app_id AND p.device_key = b.device_key"
             " GROUP BY b.app_id, b.test_id, b.variant, p.first_day" + conflictAb +
             "players = excluded.players, d1 = excluded.d1, d7 = excluded.d7, d30 = excluded.d30");
    db.Query("INSERT INTO ab_tallies (app_id, test_id, variant, day_no, completes, finished) SELECT b.app_id, b.test_id,"
             " b.variant, " + dayNo + ", SUM(CASE WHEN r.type = 'complete' THEN 1 ELSE 0 END), COUNT(*) FROM reports r"
             " JOIN ab_assignments b ON b.app_id = r.app_id AND b.device_key = r.device_key"
             " WHERE r.kind = 'PROGRESSION' AND r.type IN ('complete', 'fail') GROUP BY b.app_id, b.test_id, b.variant, r.day" +
             conflictAb + "completes = excluded.completes, finished = excluded.finished");
    db.Query("INSERT INTO level_days (app_id, level, day_no, starts, completes, fails, win_tries) SELECT app_id, level,"
             " day_no, SUM(starts), SUM(completes), SUM(fails), SUM(win_tries) FROM level_players GROUP BY app_id, level, day_no");
    const std::string prev = "COALESCE(LAG(day_no) OVER (PARTITION BY app_id, level, device_key ORDER BY day_no), " +
                             std::to_string(kNoDay) + ")";
    db.Query("INSERT INTO level_reach (app_id, level, day_no, prev_day, reached) SELECT app_id, level, day_no, prev, COUNT(*)"
             " FROM (SELECT app_id, level, day_no, " + prev + " AS prev FROM level_players) c GROUP BY app_id, level, day_no, prev");
    db.Query("INSERT INTO level_reach (app_id, level, day_no, prev_day, won) SELECT app_id, level, day_no, prev, COUNT(*)"
             " FROM (SELECT app_id, level, day_no, " + prev + " AS prev FROM level_players WHERE completes > 0) c"
             " GROUP BY app_id, level, day_no, prev ON CONFLICT (app_id, level, day_no, prev_day) DO UPDATE SET won = excluded.won");
    const std::string levelBand = BandSql(db, kLevelBandSeconds), sessionBand = BandSql(db, kSessionBandSeconds);
    const std::string finished = " FROM reports WHERE kind = 'PROGRESSION' AND type IN ('complete', 'fail') GROUP BY app_id, level, ";
    db.Query("INSERT INTO level_bands (app_id, level, band, day_no, tries) SELECT app_id, level, " + levelBand + ", " + dayNo +
             ", COUNT(*)" + finished + levelBand + ", day");
    db.Query("INSERT INTO level_times (app_id, level, band, duration, day_no, tries) SELECT app_id, level, " + levelBand +
             ", duration, " + dayNo + ", COUNT(*)" + finished + "duration, day");
    db.Query("INSERT INTO session_bands (app_id, day_no, band, n) SELECT app_id, " + dayNo + ", " + sessionBand +
             ", COUNT(*) FROM reports WHERE kind = 'SESSION' GROUP BY app_id, day, " + sessionBand);
    FillErrors(db, dayNo);
    db.Query("INSERT INTO session_times (app_id, day_no, band, duration, n) SELECT app_id, " + dayNo + ", " + sessionBand +
             ", duration, COUNT(*) FROM reports WHERE kind = 'SESSION' GROUP BY app_id, day, duration");
    db.Commit();
  } catch (...) {
    db.Rollback();
    throw;
  }
  // Fresh statistics, or PostgreSQL plans the first pages' queries for empty tables.
  if (IsPostgres(db))
    for (const TallyTable& t : kTallies) db.Execute(std::string("ANALYZE ") + t.name);
}

void Summaries::Count(int table, std::vector<SqlParam> key, int column, int64_t delta) {
  auto& counts = pending_[{table, std::move(key)}];
  counts.resize(kTallies[table].counts.size());
  counts[static_cast<std::size_t>(column)] += delta;
}

void Summaries::Flush(SqlDb& db) {
  // Per table statements of many rows (each key once: a statement may not change a row twice), in
  // key order. SQLite: at most 64 rows (it finds each parameter by its name, so many make a
  // statement slow) in sizes of powers of two, so a connection that keeps its statements prepared
  // keeps only a few. PostgreSQL: every table's rows in one statement (each table's upsert a
  // data-modifying WITH), one round trip a batch.
  const bool postgres = IsPostgres(db);
  std::string with;
  std::vector<SqlParam> withParams;
  auto sendWith = [&] {
    if (!with.empty()) db.Query("WITH " + with + " SELECT 1", withParams);
    with.clear();
    withParams.clear();
  };
  auto at = pending_.begin();
  while (at != pending_.end()) {
    const int table = at->first.first;
    const std::size_t most = postgres ? 2000 : 64;
    std::size_t left = 0;
    for (auto it = at; it != pending_.end() && it->first.first == table && left < most; ++it) ++left;
    std::size_t size = left;
    if (!postgres)
      for (size = 64; size > left;) size /= 2;
    std::vector<SqlParam> params;
    for (std::size_t rows = 0; rows < size; ++at, ++rows) {
      params.insert(params.end(), at->first.second.begin(), at->first.second.end());
      for (int64_t c : at->second) params.emplace_back(c);
    }
    if (!postgres) {
      db.Query(UpsertSql(kTallies[table], size), params);
      continue;
    }
    if (withParams.size() + params.size() > 30000) sendWith();  // (at most 65535 a statement)
    with += (with.empty() ? "t" : ", t") + std::to_string(withParams.size()) + " AS (" +
            UpsertSql(kTallies[table], size, withParams.size()) + ")";
    withParams.insert(withParams.end(), params.begin(), params.end());
  }
  sendWith();
  pending_.clear();
}

void Summaries::Add(SqlDb& db, const Report& rep, bool stored, const std::string& assignedTest, const std::string& variant) {
  Player p{rep.app_id, rep.device_key, assignedTest, std::nullopt};
  const int64_t day = DayNumber(rep.day);
  if (stored) {
    Activity(db, p, day);
    if (rep.session_id > 0) Sessions(db, p, rep, day);
    if (rep.kind == "PROGRESSION") Levels(db, p, rep, day);
    if (rep.kind == "MONITORING" && (rep.type == "error" || rep.type == "exception")) Errors(db, p, rep, day);
    if (rep.kind == "EVENT" && rep.type == "tutorial_start") Flag(db, p, "tutorial_started", kTutorialStarted);
    if (rep.kind == "EVENT" && rep.type == "tutorial_complete") Flag(db, p, "tutorial_completed", kTutorialCompleted);
    if (rep.kind == "SESSION") {
      const int64_t band = DurationBand(rep.duration, kSessionBandSeconds);
      Count(kDay, {p.app, day}, kSessionReports, 1);
      Count(kSessionBand, {p.app, day, band}, 0, 1);
      Count(kSessionTime, {p.app, day, band, rep.duration}, 0, 1);
    }
  }
  if (!assignedTest.empty()) Assigned(db, p, assignedTest, variant);
}

void Summaries::Committed() {
  if (active_.size() + activeNow_.size() > 200000) active_.clear();  // bounded: forgetting costs a statement only
  active_.merge(activeNow_);
  activeNow_.clear();
}

void Summaries::Activity(SqlDb& db, Player& p, int64_t day) {
  std::string key = p.app + '\0' + p.device + '\0' + std::to_string(day);
  if (active_.count(key) || !activeNow_.insert(key).second) return;
  if (db.Query("INSERT INTO activity (app_id, device_key, day_no) VALUES ($1, $2, $3) ON CONFLICT DO NOTHING RETURNING day_no",
               {p.app, p.device, day})
          .empty())
    return;
  Count(kDay, {p.app, day}, kUsers, 1);
  auto rows = db.Query("SELECT first_day, tutorial_started, tutorial_completed, won FROM players"
                       " WHERE app_id = $1 AND device_key = $2",
                       {p.app, p.device});
  if (rows.empty()) {
    db.Query("INSERT INTO players (app_id, device_key, first_day) VALUES ($1, $2, $3)", {p.app, p.device, day});
    Cohort(db, p, day, 1, {0, 0, 0});
    return;
  }
  const int64_t first = ToInt(rows[0][0]);
  if (day < first) {
    // A report made offline arrived late: the player belongs to an earlier cohort.
    const std::vector<int64_t> flags = {ToInt(rows[0][1]), ToInt(rows[0][2]), ToInt(rows[0][3])};
    Cohort(db, p, first, -1, flags);
    db.Query("UPDATE players SET first_day = $3 WHERE app_id = $1 AND device_key = $2", {p.app, p.device, day});
    Cohort(db, p, day, 1, flags);
    return;
  }
  for (int i = 0; i < 3; ++i)
    if (day - first == kRetentionDays[i]) {
      Count(kDay, {p.app, first}, kD1 + i, 1);
      for (const auto& [test, variant] : p.Tests(db)) Count(kAb, {p.app, test, variant, first}, kAbD1 + i, 1);
    }
}

// Whether the player was active on day 1, 7 and 30 counted from `firstDay`.
std::array<bool, 3> Summaries::Player::BackOn(SqlDb& db, int64_t firstDay) const {
  std::array<bool, 3> back = {false, false, false};
  for (const auto& r : db.Query("SELECT day_no FROM activity WHERE app_id = $1 AND device_key = $2 AND day_no IN ($3, $4, $5)",
                                {app, device, firstDay + kRetentionDays[0], firstDay + kRetentionDays[1],
                                 firstDay + kRetentionDays[2]}))
    for (std::size_t i = 0; i < 3; ++i) back[i] = back[i] || ToInt(r[0]) == firstDay + kRetentionDays[i];
  return back;
}

// Adds (sign 1) or takes away (-1) what a player counts for in the cohort of `firstDay`.
void Summaries::Cohort(SqlDb& db, Player& p, int64_t firstDay, int64_t sign, const std::vector<int64_t>& flags) {
  const std::array<bool, 3> back = p.BackOn(db, firstDay);
  Count(kDay, {p.app, firstDay}, kNewUsers, sign);
  for (int i = 0; i < 3; ++i) {
    if (back[static_cast<std::size_t>(i)]) Count(kDay, {p.app, firstDay}, kD1 + i, sign);
    if (flags[static_cast<std::size_t>(i)]) Count(kDay, {p.app, firstDay}, kTutorialStarted + i, sign);
  }
  for (const auto& [test, variant] : p.Tests(db)) {
    Count(kAb, {p.app, test, variant, firstDay}, kAbPlayers, sign);
    for (int i = 0; i < 3; ++i)
      if (back[static_cast<std::size_t>(i)]) Count(kAb, {p.app, test, variant, firstDay}, kAbD1 + i, sign);
  }
}

// A session crashed when its session report never came although the device began a later one.
// It counts on the earliest day of its reports.
void Summaries::Sessions(SqlDb& db, Player& p, const Report& rep, int64_t day) {
  const bool ends = rep.kind == "SESSION";
  const std::vector<SqlParam> key = {p.app, p.device, rep.session_id};
  std::optional<bool> laterOne;
  auto later = [&] {
    if (!laterOne)
      laterOne = !db.Query("SELECT 1 FROM sessions WHERE app_id = $1 AND device_key = $2 AND session_id > $3 LIMIT 1", key).empty();
    return *laterOne;
  };
  auto known = db.Query("SELECT day_no, ended FROM sessions WHERE app_id = $1 AND device_key = $2 AND session_id = $3", key);
  if (known.empty()) {
    db.Query("INSERT INTO sessions (app_id, device_key, session_id, day_no, ended) VALUES ($1, $2, $3, $4, $5)",
             {p.app, p.device, rep.session_id, day, int64_t(ends)});
    Count(kDay, {p.app, day}, kSessions, 1);
    if (later()) {
      if (!ends) Count(kDay, {p.app, day}, kCrashed, 1);
      return;
    }
    // The device's session before this one now has a later one.
    auto before = db.Query("SELECT ended, day_no FROM sessions WHERE app_id = $1 AND device_key = $2 AND session_id < $3"
                           " ORDER BY session_id DESC LIMIT 1",
                           key);
    if (!before.empty() && ToInt(before[0][0]) == 0) Count(kDay, {p.app, ToInt(before[0][1])}, kCrashed, 1);
    return;
  }
  int64_t counted = ToInt(known[0][0]);
  const bool ended = ToInt(known[0][1]) != 0;
  if (day < counted) {
    // A report of the session from an earlier day came late.
    db.Query("UPDATE sessions SET day_no = $4 WHERE app_id = $1 AND device_key = $2 AND session_id = $3",
             {p.app, p.device, rep.session_id, day});
    Count(kDay, {p.app, counted}, kSessions, -1);
    Count(kDay, {p.app, day}, kSessions, 1);
    if (!ended && later()) {
      Count(kDay, {p.app, counted}, kCrashed, -1);
      Count(kDay, {p.app, day}, kCrashed, 1);
    }
    counted = day;
  }
  if (ends && !ended) {
    db.Query("UPDATE sessions SET ended = 1 WHERE app_id = $1 AND device_key = $2 AND session_id = $3", key);
    if (later()) Count(kDay, {p.app, counted}, kCrashed, -1);
  }
}

void Summaries::Levels(SqlDb& db, Player& p, const Report& rep, int64_t day) {
  const int64_t start = rep.type == "start", complete = rep.type == "complete", fail = rep.type == "fail";
  auto row = db.Query(
      "INSERT INTO level_players (app_id, level, device_key, day_no, starts, completes, fails, win_tries, reports)"
      " VALUES ($1, $2, $3, $4, $5, $6, $7, $8, 1) ON CONFLICT (app_id, level, device_key, day_no) DO UPDATE"
      " SET starts = level_players.starts + excluded.starts, completes = level_players.completes + excluded.completes,"
      " fails = level_players.fails + excluded.fails, win_tries = level_players.win_tries + excluded.win_tries,"
      " reports = level_players.reports + 1 RETURNING reports, completes",
      {p.app, rep.level, p.device, day, start, complete, fail, complete ? rep.try_count : 0});
  if (row.empty()) throw SqlError("a level report could not be counted");
  const std::vector<SqlParam> levelDay = {p.app, rep.level, day};
  Count(kLevelDay, levelDay, 0, start);
  Count(kLevelDay, levelDay, 1, complete);
  Count(kLevelDay, levelDay, 2, fail);
  Count(kLevelDay, levelDay, 3, complete ? rep.try_count : 0);
  const std::vector<std::pair<const char*, SqlParam>> level = {{"app_id", p.app}, {"level", rep.level}};
  if (ToInt(row[0][0]) == 1) Chain(db, "level_players", level, p.device, day, "", kReach, 0);
  if (complete && ToInt(row[0][1]) == 1) Chain(db, "level_players", level, p.device, day, " AND completes > 0", kReach, 1);
  if (auto top = LevelNumber(rep.level))
    db.Query("INSERT INTO level_tops (app_id, device_key, day_no, top) VALUES ($1, $2, $3, $4)"
             " ON CONFLICT (app_id, device_key, day_no) DO UPDATE SET top = excluded.top WHERE excluded.top > level_tops.top",
             {p.app, p.device, day, *top});
  if (complete && ToInt(row[0][1]) == 1) Flag(db, p, "won", kWon);  // (a first win is a first of its day too)
  if (complete || fail) {
    const int64_t band = DurationBand(rep.duration, kLevelBandSeconds);
    Count(kLevelBand, {p.app, rep.level, band, day}, 0, 1);
    Count(kLevelTime, {p.app, rep.level, band, rep.duration, day}, 0, 1);
    for (const auto& [test, variant] : p.Tests(db)) {
      Count(kAb, {p.app, test, variant, day}, kAbCompletes, complete);
      Count(kAb, {p.app, test, variant, day}, kAbFinished, 1);
    }
  }
}

// The player's row of `rows` for `key` and `day` just joined the chain of days they did the thing
// (played a level, won it, met an error): it counts in `table` under its previous day, and the
// next day, if a report of it came earlier, now follows this one.
void Summaries::Chain(SqlDb& db, const char* rows, const std::vector<std::pair<const char*, SqlParam>>& key,
                      const std::string& device, int64_t day, const char* condition, int table, int column) {
  std::string where = std::string(" FROM ") + rows + " WHERE ";
  std::vector<SqlParam> params, tally;
  for (const auto& [name, value] : key) {
    params.push_back(value);
    where += std::string(name) + " = $" + std::to_string(params.size()) + " AND ";
  }
  tally = params;
  params.emplace_back(device);
  params.emplace_back(day);
  where += "device_key = $" + std::to_string(params.size() - 1) + " AND day_no ";
  const std::string dayParam = "$" + std::to_string(params.size());
  auto r = db.Query("SELECT (SELECT MAX(day_no)" + where + "< " + dayParam + condition + "), (SELECT MIN(day_no)" + where +
                        "> " + dayParam + condition + ")",
                    params);
  const int64_t prev = r.empty() || r[0][0].empty() ? kNoDay : ToInt(r[0][0]);
  auto at = [&](int64_t d, int64_t before) {
    std::vector<SqlParam> k = tally;
    k.emplace_back(d);
    k.emplace_back(before);
    return k;
  };
  Count(table, at(day, prev), column, 1);
  if (!r.empty() && !r[0][1].empty()) {
    const int64_t next = ToInt(r[0][1]);
    Count(table, at(next, prev), column, -1);
    Count(table, at(next, day), column, 1);
  }
}

void Summaries::Errors(SqlDb& db, Player& p, const Report& rep, int64_t day) {
  const std::string key = TextKey(rep.detail);
  db.Query("INSERT INTO error_texts (app_id, text_key, detail) VALUES ($1, $2, $3) ON CONFLICT DO NOTHING",
           {p.app, key, rep.detail});
  Count(kErrorDay, {p.app, rep.type, key, rep.level, rep.app_version, day}, 0, 1);
  if (!db.Query("INSERT INTO error_players (app_id, type, text_key, level, app_version, device_key, day_no)"
                " VALUES ($1, $2, $3, $4, $5, $6, $7) ON CONFLICT DO NOTHING RETURNING day_no",
                {p.app, rep.type, key, rep.level, rep.app_version, p.device, day})
           .empty())
    Chain(db, "error_players",
          {{"app_id", p.app}, {"type", rep.type}, {"text_key", key}, {"level", rep.level}, {"app_version", rep.app_version}},
          p.device, day, "", kErrorReach, 0);
}

// The error counters of an older database, from its reports: the messages' keys first (made here,
// a page of messages at a time), then the rest in SQL.
void Summaries::FillErrors(SqlDb& db, const std::string& dayNo) {
  const std::string errors = " FROM reports r WHERE r.kind = 'MONITORING' AND r.type IN ('error', 'exception')";
  const std::string page = " ORDER BY r.app_id, r.detail LIMIT 1000";
  std::vector<SqlParam> after;
  for (;;) {
    auto rows = after.empty() ? db.Query("SELECT DISTINCT r.app_id, r.detail" + errors + page)
                              : db.Query("SELECT DISTINCT r.app_id, r.detail" + errors + " AND (r.app_id, r.detail) > ($1, $2)" +
                                             page,
                                         after);
    if (rows.empty()) break;
    for (const auto& row : rows)
      db.Query("INSERT INTO error_texts (app_id, text_key, detail) VALUES ($1, $2, $3) ON CONFLICT DO NOTHING",
               {row[0], TextKey(row[1]), row[1]});
    after = {rows.back()[0], rows.back()[1]};
  }
  const std::string joined = " FROM reports r JOIN error_texts x ON x.app_id = r.app_id AND x.detail = r.detail"
                             " WHERE r.kind = 'MONITORING' AND r.type IN ('error', 'exception')";
  const std::string key = "r.app_id, r.type, x.text_key, r.level, r.app_version";
  db.Query("INSERT INTO error_players (app_id, type, text_key, level, app_version, device_key, day_no) SELECT DISTINCT " +
           key + ", r.device_key, " + dayNo + joined);
  db.Query("INSERT INTO error_days (app_id, type, text_key, level, app_version, day_no, reports) SELECT " + key + ", " +
           dayNo + ", COUNT(*)" + joined + " GROUP BY " + key + ", r.day");
  const std::string group = "app_id, type, text_key, level, app_version";
  db.Query("INSERT INTO error_reach (" + group + ", day_no, prev_day, players) SELECT " + group + ", day_no, prev, COUNT(*)"
           " FROM (SELECT " + group + ", day_no, COALESCE(LAG(day_no) OVER (PARTITION BY " + group +
           ", device_key ORDER BY day_no), " + std::to_string(kNoDay) + ") AS prev FROM error_players) c GROUP BY " + group +
           ", day_no, prev");
}

// The first time a player did something the cohort figures count (the tutorial, a level won).
void Summaries::Flag(SqlDb& db, Player& p, const char* column, int tally) {
  auto r = db.Query(std::string("UPDATE players SET ") + column + " = 1 WHERE app_id = $1 AND device_key = $2 AND " + column +
                        " = 0 RETURNING first_day",
                    {p.app, p.device});
  if (!r.empty()) Count(kDay, {p.app, ToInt(r[0][0])}, tally, 1);
}

// A new assignment: the player counts for the variant in their cohort, and their finished tries
// so far for it.
void Summaries::Assigned(SqlDb& db, Player& p, const std::string& test, const std::string& variant) {
  auto first = db.Query("SELECT first_day FROM players WHERE app_id = $1 AND device_key = $2", {p.app, p.device});
  if (!first.empty()) {
    const int64_t f = ToInt(first[0][0]);
    Count(kAb, {p.app, test, variant, f}, kAbPlayers, 1);
    const std::array<bool, 3> back = p.BackOn(db, f);
    for (int i = 0; i < 3; ++i)
      if (back[static_cast<std::size_t>(i)]) Count(kAb, {p.app, test, variant, f}, kAbD1 + i, 1);
  }
  for (const auto& r : db.Query("SELECT day, SUM(CASE WHEN type = 'complete' THEN 1 ELSE 0 END), COUNT(*) FROM reports"
                                " WHERE app_id = $1 AND device_key = $2 AND kind = 'PROGRESSION' AND type IN ('complete', 'fail')"
                                " GROUP BY day",
                                {p.app, p.device})) {
    Count(kAb, {p.app, test, variant, DayNumber(r[0])}, kAbCompletes, ToInt(r[1]));
    Count(kAb, {p.app, test, variant, DayNumber(r[0])}, kAbFinished, ToInt(r[2]));
  }
}

}  // namespace backend
