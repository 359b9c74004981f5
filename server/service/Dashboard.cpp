/*
 * Computes the dashboard's figures from the store and renders them as HTML, JSON or CSV.
 * ParseRange turns two day texts into a checked range, which a FigureQuery carries along with the
 * store, the app and today's day number. Figures picks a builder by name; the builder runs its SQL
 * and fills a FigureTable of column names and JSON cells, with null for a figure that has no
 * basis. The renderers work from that table, so a builder's column names also decide how HtmlCell
 * formats its cells. DashboardHtml runs the builders on several threads at once, so the store has
 * to allow concurrent reads.
 */
#include "server/service/Dashboard.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <future>
#include <map>

namespace backend {

namespace {

using nlohmann::ordered_json;
using Row = std::vector<ordered_json>;

// The store hands back cells as text. An empty cell, as from a SUM over no rows, makes stoll throw
// and counts as 0.
int64_t ToInt(const std::string& s) {
  try {
    return std::stoll(s);
  } catch (...) {
    return 0;
  }
}
double ToNum(const std::string& s) {
  try {
    return std::stod(s);
  } catch (...) {
    return 0.0;
  }
}

// Levels are texts; numbered ones sort by number, others after them by text.
bool LevelLess(const std::string& a, const std::string& b) {
  auto num = [](const std::string& s, long long& out) {
    // Fifteen digits always fit a long long, so the stoll below cannot overflow. Longer digit
    // strings sort as text.
    if (s.empty() || s.size() > 15) return false;
    for (char c : s)
      if (c < '0' || c > '9') return false;
    out = std::stoll(s);
    return true;
  };
  long long x = 0, y = 0;
  bool nx = num(a, x), ny = num(b, y);
  // "2" comes before "10". "07" and "7" are equal as numbers, so the text decides and the order
  // stays strict, as std::sort requires.
  if (nx && ny) return x < y || (x == y && a < b);
  // Exactly one is a number, and that one goes first: "10" before "boss".
  if (nx != ny) return nx;
  return a < b;
}

// Rounds halves away from zero: 0.66667 to 4 digits is 0.6667.
double Round(double v, int digits) {
  double f = std::pow(10.0, digits);
  return std::round(v * f) / f;
}

// A share of nothing is null, not 0, so the renderers can show it as missing. One of three gives
// 0.3333.
ordered_json Share(int64_t k, int64_t n) { return n > 0 ? ordered_json(Round(double(k) / double(n), 4)) : ordered_json(); }

std::string Fmt(const char* format, double v) {
  char buf[64];
  // snprintf cuts off what does not fit and still ends the text with a zero byte.
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
}


// PostgreSQL wants every parameter used, so a query gets the range either as day numbers (the
// dashboard's tables) or as day texts (reports.day): $1 the app, $2 and $3 the range, then `more`.
std::vector<SqlParam> Days(const FigureQuery& q, std::vector<SqlParam> more = {}) {
  // Callers' extra parameters start at $4, in the order given.
  std::vector<SqlParam> p = {q.app.id, q.range.from, q.range.to};
  p.insert(p.end(), more.begin(), more.end());
  return p;
}
std::vector<SqlParam> DayTexts(const FigureQuery& q, std::vector<SqlParam> more = {}) {
  std::vector<SqlParam> p = {q.app.id, DayText(q.range.from), DayText(q.range.to)};
  p.insert(p.end(), more.begin(), more.end());
  return p;
}
// Starts with a space because it is appended straight after a keyword. It compares day texts, so
// it goes with DayTexts and not with Days.
constexpr const char* kReportsInRange = " app_id = $1 AND day BETWEEN $2 AND $3";

// The exact median of durations per `group` (a day, a level) over the range: the middle one, or
// the mean of the middle two. Counted at write per band of durations (`bands`) and per duration
// (`times`), so it reads the bands, finds the one or two bands holding the middle ranks, and then
// only the durations of those bands.
std::string MedianSql(const char* group, const char* bands, const char* count, const char* times) {
  // These names are pasted into the SQL, so they must be constants from this code and never text
  // from a request.
  const std::string g = group, n = count, inRange = " app_id = $1 AND day_no BETWEEN $2 AND $3";
  // Ranks come from running sums of counts. Durations 10, 20, 30 and 40 give lo = 2 and hi = 3, so
  // the result is (20 + 30) / 2 = 25; with five values both are 3. The middle two may lie in
  // different bands, which is why the MAX at the end runs over the whole group. The casts keep the
  // counts whole: PostgreSQL sums BIGINT into NUMERIC, where halving would give fractions.
  return "WITH c AS (SELECT " + g + " AS g, band, CAST(SUM(" + n + ") AS BIGINT) AS k FROM " + bands + " WHERE" + inRange +
         " GROUP BY " + g + ", band),"
         " r AS (SELECT g, band, k, CAST(SUM(k) OVER (PARTITION BY g ORDER BY band ROWS UNBOUNDED PRECEDING) AS BIGINT) - k"
         " AS below, CAST(SUM(k) OVER (PARTITION BY g) AS BIGINT) AS total FROM c),"
         // The middle ranks: lo = hi for an odd count.
         " m AS (SELECT g, band, below, (total + 1) / 2 AS lo, total / 2 + 1 AS hi FROM r"
         " WHERE below < total / 2 + 1 AND below + k >= (total + 1) / 2),"
         " f AS (SELECT m.g, m.band, t.duration, CAST(SUM(t." + n + ") AS BIGINT) AS k, m.below, m.lo, m.hi FROM " + times +
         " t JOIN m ON t." + g + " = m.g AND t.band = m.band WHERE t.app_id = $1" +
         // (Grouped by day, the join already keeps to the range, and the day must stay a key's
         // equality for the look-up to be one.)
         (g == "day_no" ? "" : " AND t.day_no BETWEEN $2 AND $3") +
         " GROUP BY m.g, m.band, t.duration, m.below, m.lo, m.hi),"
         " u AS (SELECT g, duration, k, lo, hi, below + CAST(SUM(k) OVER (PARTITION BY g, band ORDER BY duration"
         " ROWS UNBOUNDED PRECEDING) AS BIGINT) AS upto FROM f)"
         " SELECT g, (MAX(CASE WHEN upto - k < lo AND lo <= upto THEN duration END)"
         " + MAX(CASE WHEN upto - k < hi AND hi <= upto THEN duration END)) / 2 FROM u GROUP BY g";
}

// Merges two reads by day: the tallies fill the counts, the median query the last column.
FigureTable Daily(const FigureQuery& q) {
  FigureTable t{"daily", "Players and sessions per day",
                {"day", "users", "new_users", "returning_users", "sessions", "median_session_seconds"}, {}};
  // Keyed by day number, so the rows come out in order of time whichever query found the day
  // first.
  std::map<int64_t, Row> days;
  auto rowOf = [&](int64_t day) -> Row& {
    Row& r = days[day];
    // An empty row means that the day is new. The median starts as null and stays so on a day
    // without session durations.
    if (r.empty()) r = {DayText(day), 0, 0, 0, 0, nullptr};
    return r;
  };
  // Counted at write (see the store's summaries): one row a day.
  for (const auto& r : q.store.Read("SELECT day_no, users, new_users, session_reports FROM day_tallies"
                                    " WHERE app_id = $1 AND day_no BETWEEN $2 AND $3 AND users > 0",
                                    Days(q))) {
    Row& row = rowOf(ToInt(r[0]));
    int64_t users = ToInt(r[1]), fresh = ToInt(r[2]);
    row[1] = users;
    row[2] = fresh;
    // Returning players are the rest of the day's users: 50 users of whom 20 are new leave 30.
    row[3] = users - fresh;
    row[4] = ToInt(r[3]);
  }
  for (const auto& r : q.store.Read(MedianSql("day_no", "session_bands", "n", "session_times"), Days(q)))
    rowOf(ToInt(r[0]))[5] = Round(ToNum(r[1]), 1);
  for (auto& [day, row] : days) t.rows.push_back(std::move(row));
  return t;
}

// One row per install day. The counts for days 1, 7 and 30 are ready in the tallies; this only
// turns them into shares of the installs.
FigureTable Retention(const FigureQuery& q) {
  FigureTable t{"retention", "Retention by install cohort (share of the day's new players active on day N)",
                {"cohort", "installs", "d1", "d7", "d30"}, {}};
  for (const auto& r : q.store.Read("SELECT day_no, new_users, d1, d7, d30 FROM day_tallies"
                                    " WHERE app_id = $1 AND day_no BETWEEN $2 AND $3 AND new_users > 0 ORDER BY day_no",
                                    Days(q))) {
    int64_t cohort = ToInt(r[0]), installs = ToInt(r[1]);
    Row row = {DayText(cohort), installs};
    // The next result column to read; it moves with n through d1, d7 and d30.
    int col = 2;
    for (int n : {1, 7, 30}) {
      // A cohort younger than N days has no day-N figure yet.
      row.push_back(cohort + n <= q.today ? Share(ToInt(r[col]), installs) : ordered_json());
      ++col;
    }
    t.rows.push_back(std::move(row));
  }
  return t;
}

// Joins three reads by level: the counts with the players who reached and won it, the median
// durations, and where players stopped. The first read decides which levels appear; a median or a
// stop on another level is dropped.
FigureTable Funnel(const FigureQuery& q) {
  FigureTable t{"funnel", "Level funnel",
                {"level", "starts", "completes", "fails", "completion_rate", "median_duration", "mean_try_count",
                 "players_reached", "players_completed", "players_stopped"},
                {}};
  // Bounded: a client could name a million levels. Counted at write per level and day (see the
  // store's summaries): the players of the range are those whose first day in it is a day whose
  // previous one (the player's last earlier day on that level) lies before the range. The three
  // reads are independent: they run at once, each on its own reader connection.
  auto read = [&q](std::string sql) {
    // The task moves the SQL into itself but refers to q. That holds even if one of the reads
    // throws, because the future of std::async waits for its task when it is destroyed.
    return std::async(std::launch::async, [&q, sql = std::move(sql)] { return q.store.Read(sql, Days(q)); });
  };
  // The limit keeps the 1000 levels most players reached, with the level's text breaking ties. The
  // outer join keeps levels that nobody reached for the first time in the range, with 0 players.
  auto levelsRead = read(
      "SELECT d.level, d.s, d.c, d.f, d.w, COALESCE(r.reached, 0), COALESCE(r.won, 0) FROM (SELECT level, SUM(starts) AS s,"
      " SUM(completes) AS c, SUM(fails) AS f, SUM(win_tries) AS w FROM level_days WHERE app_id = $1 AND day_no BETWEEN $2 AND $3"
      " GROUP BY level) d LEFT JOIN (SELECT level, SUM(reached) AS reached, SUM(won) AS won FROM level_reach"
      " WHERE app_id = $1 AND day_no BETWEEN $2 AND $3 AND prev_day < $2 GROUP BY level) r ON r.level = d.level"
      " ORDER BY COALESCE(r.reached, 0) DESC, d.level LIMIT 1000");
  // The exact median of the finished tries' durations.
  auto mediansRead = read(MedianSql("level", "level_bands", "tries", "level_times"));
  // Where players stopped: the furthest numbered level each one reached.
  auto stoppedRead = read(
      "SELECT top, COUNT(*) FROM (SELECT device_key, MAX(top) AS top FROM level_tops"
      " WHERE app_id = $1 AND day_no BETWEEN $2 AND $3 GROUP BY device_key) s GROUP BY top");
  // An exception from a read is thrown again here by get.
  std::vector<SqlRow> levels = levelsRead.get();
  std::map<std::string, double> medians;
  for (const auto& r : mediansRead.get()) medians[r[0]] = ToNum(r[1]);
  std::map<std::string, int64_t> stopped;
  for (const auto& r : stoppedRead.get()) stopped[r[0]] = ToInt(r[1]);
  // The query sorted by players to choose the levels; this puts the chosen ones in playing order.
  std::sort(levels.begin(), levels.end(), [](const SqlRow& a, const SqlRow& b) { return LevelLess(a[0], b[0]); });
  for (const auto& r : levels) {
    int64_t starts = ToInt(r[1]), completes = ToInt(r[2]), fails = ToInt(r[3]), winTries = ToInt(r[4]);
    auto m = medians.find(r[0]);
    auto s = stopped.find(r[0]);
    // The cells must follow the column list above one for one. Shares and means of nothing are
    // null, while a level where nobody stopped shows 0. Six win tries over four completes give a
    // mean of 1.5.
    t.rows.push_back({r[0], starts, completes, fails, Share(completes, starts),
                      m == medians.end() ? ordered_json() : ordered_json(Round(m->second, 1)),
                      // Tries it takes to win: the try count reported with each completion.
                      completes ? ordered_json(Round(double(winTries) / double(completes), 2)) : ordered_json(),
                      ToInt(r[5]), ToInt(r[6]), s == stopped.end() ? 0 : s->second});
  }
  return t;
}

// The 95% interval for k of n as a pair of shares, or null without observations; the renderers
// know it by its two elements.
ordered_json Interval(int64_t k, int64_t n) {
  if (n <= 0) return nullptr;
  auto [lo, hi] = Wilson95(k, n);
  return ordered_json::array({Round(lo, 4), Round(hi, 4)});
}

// Compares the variants of the app's current test. Each share stands beside its interval, so a
// difference between small groups is not taken for a real one.
FigureTable AbTest(const FigureQuery& q) {
  FigureTable t{"ab", "A/B test " + q.app.ab_test + " (players who installed in the range; 95% intervals)",
                {"variant", "players", "d1", "d1_ci95", "d7", "d7_ci95", "d30", "d30_ci95", "level_completion",
                 "level_completion_ci95", "finished_tries"},
                {}};
  // Without a test the table has columns but no rows.
  if (q.app.ab_test.empty()) return t;
  // Counted at write per variant and day: its players by install cohort (and of them those back
  // on day N, for cohorts old enough), and its players' finished tries by the day they were made.
  std::string sql = "SELECT variant, SUM(players)";
  // For each N this adds two sums: the players whose cohort is at least N days old, and those of
  // them active on day N. Both use the same condition, so a young cohort does not pull the share
  // down.
  for (int n : {1, 7, 30})
    sql += ", SUM(CASE WHEN day_no + " + std::to_string(n) + " <= $4 THEN players ELSE 0 END), SUM(CASE WHEN day_no + " +
           std::to_string(n) + " <= $4 THEN d" + std::to_string(n) + " ELSE 0 END)";
  // The test id keeps earlier tests of the same app out, and HAVING drops variants that only have
  // tries in the range.
  sql += ", SUM(completes), SUM(finished) FROM ab_tallies WHERE app_id = $1 AND test_id = $5 AND day_no BETWEEN $2 AND $3"
         " GROUP BY variant HAVING SUM(players) > 0 ORDER BY variant";
  // The extra values become $4, today, and $5, the test.
  for (const auto& r : q.store.Read(sql, Days(q, {q.today, q.app.ab_test}))) {
    Row row = {r[0], ToInt(r[1])};
    // Columns 2 and 3 hold the pair for day 1, 4 and 5 for day 7, 6 and 7 for day 30; the tries
    // follow in 8 and 9.
    for (int i = 0; i < 3; ++i) {
      int64_t eligible = ToInt(r[2 + 2 * i]), active = ToInt(r[3 + 2 * i]);
      row.push_back(Share(active, eligible));
      row.push_back(Interval(active, eligible));
    }
    int64_t won = ToInt(r[8]), finished = ToInt(r[9]);
    row.push_back(Share(won, finished));
    row.push_back(Interval(won, finished));
    row.push_back(finished);
    t.rows.push_back(std::move(row));
  }
  return t;
}

// Four steps from one row of sums, each shown as a share of the installs, not of the step before
// it.
FigureTable Tutorial(const FigureQuery& q) {
  FigureTable t{"tutorial", "Tutorial funnel (players who installed in the range)", {"step", "players", "share"}, {}};
  // Counted at write per install cohort: each player once, the first time they did it.
  auto rows = q.store.Read("SELECT SUM(new_users), SUM(tutorial_started), SUM(tutorial_completed), SUM(won) FROM day_tallies"
                           " WHERE app_id = $1 AND day_no BETWEEN $2 AND $3",
                           Days(q));
  if (rows.empty()) return t;
  // A sum over no days is empty and reads as 0, so the counts are 0 and the shares null.
  int64_t installs = ToInt(rows[0][0]);
  const char* steps[] = {"installed", "tutorial started", "tutorial completed", "a level won"};
  // The texts must stay in the order of the sums in the query.
  for (int i = 0; i < 4; ++i) t.rows.push_back({steps[i], ToInt(rows[0][i]), Share(ToInt(rows[0][i]), installs)});
  return t;
}

FigureTable Crashes(const FigureQuery& q) {
  // A session whose session report never came although the device started a later one ended
  // without the app losing focus: it crashed (or was killed in the foreground).
  FigureTable t{"crashes", "Sessions that ended in a crash", {"day", "sessions", "crashed", "crash_rate"}, {}};
  // Days without sessions give no row, so the rate has a base above 0.
  for (const auto& r : q.store.Read("SELECT day_no, sessions, crashed FROM day_tallies"
                                    " WHERE app_id = $1 AND day_no BETWEEN $2 AND $3 AND sessions > 0 ORDER BY day_no",
                                    Days(q))) {
    int64_t sessions = ToInt(r[1]), crashed = ToInt(r[2]);
    t.rows.push_back({DayText(ToInt(r[0])), sessions, crashed, Share(crashed, sessions)});
  }
  return t;
}

// Groups by text key and joins the message in afterwards, so the sums need not compare long texts.
// Two different messages would share a row only if they had the same key.
FigureTable Errors(const FigureQuery& q) {
  FigureTable t{"errors", "Most frequent error reports",
                {"type", "message", "level", "app_version", "count", "players"},
                {}};
  // Counted at write per message, level, version and day; players as in the funnel.
  const std::string group = "type, text_key, level, app_version", inRange = " WHERE app_id = $1 AND day_no BETWEEN $2 AND $3";
  // Players are summed only from rows whose previous day lies before the range, so one who met the
  // same error on several days counts once. The further sort keys make the 50 rows the same on
  // each load when counts are equal.
  for (const auto& r : q.store.Read(
           "SELECT d.type, x.detail, d.level, d.app_version, d.n, COALESCE(r.players, 0) FROM (SELECT " + group +
               ", SUM(reports) AS n FROM error_days" + inRange + " GROUP BY " + group + ") d"
               " JOIN error_texts x ON x.app_id = $1 AND x.text_key = d.text_key LEFT JOIN (SELECT " + group +
               ", SUM(players) AS players FROM error_reach" + inRange + " AND prev_day < $2 GROUP BY " + group + ") r"
               " ON r.type = d.type AND r.text_key = d.text_key AND r.level = d.level AND r.app_version = d.app_version"
               " ORDER BY d.n DESC, x.detail, d.level, d.app_version, d.type LIMIT 50",
           Days(q)))
    t.rows.push_back({r[0], r[1], r[2], r[3], ToInt(r[4]), ToInt(r[5])});
  return t;
}

// Reads the stored reports themselves, not tallies, so the range is passed as day texts. The value
// column is the one ReportOf fills from the report's fps.
FigureTable LowFps(const FigureQuery& q) {
  FigureTable t{"lowfps", "Levels with low frame-rate reports", {"level", "reports", "min_fps", "mean_fps"}, {}};
  std::vector<SqlRow> rows = q.store.Read(
      "SELECT level, COUNT(*), MIN(value), AVG(value) FROM reports WHERE kind = 'MONITORING' AND type = 'low_avg_fps'"
      " AND" + std::string(kReportsInRange) + " GROUP BY level ORDER BY COUNT(*) DESC, level LIMIT 1000",
      DayTexts(q));
  // As in the funnel, the query picks the levels with most reports and this sorts them for
  // reading.
  std::sort(rows.begin(), rows.end(), [](const SqlRow& a, const SqlRow& b) { return LevelLess(a[0], b[0]); });
  for (const auto& r : rows) t.rows.push_back({r[0], ToInt(r[1]), Round(ToNum(r[2]), 1), Round(ToNum(r[3]), 1)});
  return t;
}

}  // namespace

// Fills in missing ends and refuses bad ones; on refusal the optional is empty and the error holds
// a sentence for the user. With neither end given, the range is the 30 days up to the latest
// activity.
std::optional<DayRange> ParseRange(Store& store, const AppConfig& app, const std::string& from, const std::string& to,
                                   std::string& error) {
  // Checks one end. An empty text passes and leaves the output alone, for the defaults below to
  // fill.
  auto day = [&](const std::string& text, const char* what, int64_t& out) {
    if (text.empty()) return true;
    out = DayNumber(text);
    // Day number 0 stands for text that could not be read, except when the text really names day
    // 0.
    if (out == 0 && text != "1970-01-01") {
      error = std::string(what) + " must be a day written YYYY-MM-DD";
      return false;
    }
    // Writing the number back as text catches days that do not exist, such as a 30 February, and
    // any other spelling of a day.
    if (DayText(out) != text) {
      error = std::string(what) + " is not a day of the calendar";
      return false;
    }
    return true;
  };
  DayRange r;
  bool hasTo = !to.empty(), hasFrom = !from.empty();
  // The end is checked first, so when both are wrong the message speaks of "to".
  if (!day(to, "to", r.to) || !day(from, "from", r.from)) return std::nullopt;
  if (!hasTo) {
    auto latest = store.Read("SELECT MAX(day_no) FROM activity WHERE app_id = $1", {app.id});
    // MAX over no rows gives one empty cell: an app without activity gets today as its end.
    r.to = latest.empty() || latest[0][0].empty() ? DayNumber(UtcDay(int64_t(std::time(nullptr)) * 1000))
                                                  : ToInt(latest[0][0]);
    // A start after the latest activity gives a one-day range there, not an error about an end the
    // user never typed.
    if (hasFrom && r.to < r.from) r.to = r.from;
  }
  // Both ends count: an end of 129 gives a start of 100, which makes 30 days.
  if (!hasFrom) r.from = r.to - 29;
  if (r.from > r.to) {
    error = "from is after to";
    return std::nullopt;
  }
  // The added 1 counts both ends. The limit bounds what one request can make the queries read.
  if (r.to - r.from + 1 > kMaxRangeDays) {
    error = "at most " + std::to_string(kMaxRangeDays) + " days at once";
    return std::nullopt;
  }
  return r;
}

// The order here is the order of the tables on the page. The list also decides which /api paths
// exist, so a new name needs its branch in Figures, whose result callers use without a check.
const std::vector<std::string>& FigureNames() {
  static const std::vector<std::string> names = {"daily", "retention", "funnel", "ab", "tutorial", "crashes", "errors", "lowfps"};
  return names;
}

std::optional<FigureTable> Figures(const std::string& name, const FigureQuery& q) {
  if (name == "daily") return Daily(q);
  if (name == "retention") return Retention(q);
  if (name == "funnel") return Funnel(q);
  if (name == "ab") return AbTest(q);
  if (name == "tutorial") return Tutorial(q);
  if (name == "crashes") return Crashes(q);
  if (name == "errors") return Errors(q);
  if (name == "lowfps") return LowFps(q);
  return std::nullopt;
}

// Expects the values already sorted. 1, 2, 4 and 10 give (2 + 4) / 2 = 3.
double Median(const std::vector<double>& v) {
  if (v.empty()) return 0;
  std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

// The Wilson score interval, which stays useful for small n and for shares near 0 or 1: 0 of 10
// gives about 0 to 0.28, where the plain normal interval would have no width.
std::pair<double, double> Wilson95(int64_t k, int64_t n) {
  if (n <= 0) return {0, 0};
  const double z = 1.959963984540054, p = double(k) / double(n), nn = double(n);
  const double denom = 1 + z * z / nn;
  const double centre = (p + z * z / (2 * nn)) / denom;
  const double half = z * std::sqrt(p * (1 - p) / nn + z * z / (4 * nn * nn)) / denom;
  // Rounding in floating point can push an end slightly past 0 or 1, so both are clamped.
  return {std::max(0.0, centre - half), std::min(1.0, centre + half)};
}

// Escapes both kinds of quotes as well, so the result fits inside attributes and not just between
// tags.
std::string HtmlEscape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

// Lists just the id and the test of each app; the rest of its settings, which include secrets,
// must not be added here.
ordered_json AppsJson(const AppsConfig& apps) {
  ordered_json out = ordered_json::array();
  for (const auto& a : apps.apps()) {
    ordered_json j;
    j["app_id"] = a.id;
    j["ab_test"] = a.ab_test;
    out.push_back(std::move(j));
  }
  return out;
}

// One object per row, its members in column order because ordered_json keeps the order of
// insertion. Each row must have as many cells as there are columns.
ordered_json TableJson(const FigureTable& t) {
  ordered_json out = ordered_json::array();
  for (const auto& row : t.rows) {
    ordered_json j = ordered_json::object();
    for (std::size_t c = 0; c < t.columns.size(); ++c) j[t.columns[c]] = row[c];
    out.push_back(std::move(j));
  }
  return out;
}

namespace {

std::string CellText(const ordered_json& v) {
  if (v.is_null()) return "";
  if (v.is_string()) return v.get<std::string>();
  // An interval becomes one cell, such as "0.1 - 0.25".
  if (v.is_array() && v.size() == 2) return CellText(v[0]) + " - " + CellText(v[1]);
  if (v.is_number_float()) {
    // Four decimals without trailing zeros: 0.5000 becomes 0.5, and 12.0000 loses its point too.
    // The zeros go first, and that loop stops at the point, so 10.0000 keeps the zero of its ten.
    std::string s = Fmt("%.4f", v.get<double>());
    while (s.size() > 1 && s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
  }
  return v.dump();
}

std::string CsvCell(const ordered_json& v) {
  std::string s = CellText(v);
  // Texts that clients sent: a spreadsheet must not run one as a formula.
  if (v.is_string() && !s.empty() && std::string("=+-@\t\r").find(s[0]) != std::string::npos) s = "'" + s;
  // Separators, quotes and line breaks need the cell quoted, with inner quotes doubled: a"b
  // becomes "a""b". The formula check above looks at strings only, so negative numbers stay
  // numbers.
  if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
  std::string q = "\"";
  for (char c : s) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

}  // namespace

// A header line and then the rows, each ended by CR and LF. Numbers keep their stored scale, so a
// share is 0.25 here and 25% on the page.
std::string TableCsv(const FigureTable& t) {
  std::string out;
  for (std::size_t c = 0; c < t.columns.size(); ++c) out += (c ? "," : "") + t.columns[c];
  out += "\r\n";
  for (const auto& row : t.rows) {
    for (std::size_t c = 0; c < row.size(); ++c) out += (c ? "," : "") + CsvCell(row[c]);
    out += "\r\n";
  }
  return out;
}

namespace {

// Inline because the page's content policy allows inline styles and loads nothing. The class names
// are those that FunnelChart and HtmlCell write.
const char* kStyle =
    "body{font-family:sans-serif;margin:24px;color:#222;background:#fafafa}"
    "h1{font-size:22px}h2{font-size:17px;margin-top:28px}"
    "table{border-collapse:collapse;background:#fff}td,th{border:1px solid #ccc;padding:4px 10px;text-align:right}"
    "th{background:#eee}td.t{text-align:left}.none{color:#777}nav a{margin-right:12px}form{margin:8px 0}"
    "a.csv{font-size:12px;margin-left:10px;font-weight:normal}"
    ".grid{stroke:#ddd}.axis{font-size:11px;text-anchor:end;fill:#555}.label{font-size:12px;text-anchor:middle}"
    ".legend{font-size:12px}.starts{fill:#4a7bd0}.completes{fill:#3aa657}.fails{fill:#d0504a}"
    ".starts-t{fill:#4a7bd0}.completes-t{fill:#3aa657}.fails-t{fill:#d0504a}";

// Opens the document and leaves the body open; each page function closes it.
std::string Head(const std::string& title) {
  return "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>" + HtmlEscape(title) +
         "</title><style>" + kStyle + "</style></head><body>";
}

// Starts, completes and fails per level as grouped bars, drawn on the server: the page needs no
// script.
std::string FunnelChart(const FigureTable& funnel) {
  if (funnel.rows.empty()) return "";
  const int group = 54, barW = 14, height = 200, top = 16, left = 40;
  // Starts at 1 so that a chart of zeros does not divide by zero.
  int64_t maxV = 1;
  for (const auto& l : funnel.rows)
    maxV = std::max({maxV, l[1].get<int64_t>(), l[2].get<int64_t>(), l[3].get<int64_t>()});
  // Rounded up to a multiple of 4: a maximum of 10 becomes 12, with lines at 3, 6, 9 and 12.
  maxV = (maxV + 3) / 4 * 4;  // whole numbers on the four grid lines
  // The drawing stops at 60 levels to keep its width bounded; the table below it shows the rest.
  const std::size_t shown = std::min<std::size_t>(funnel.rows.size(), 60);
  // Five levels would need 320 pixels, but the legend gets at least 360.
  int width = std::max(left + group * static_cast<int>(shown) + 10, 360);
  std::string s = "<svg id=\"funnel-chart\" xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) +
                  "\" height=\"" + std::to_string(height + top + 40) + "\" role=\"img\" aria-label=\"level funnel\">";
  for (int i = 0; i <= 4; ++i) {
    int y = top + height - height * i / 4;
    s += "<line x1=\"" + std::to_string(left) + "\" x2=\"" + std::to_string(width) + "\" y1=\"" + std::to_string(y) +
         "\" y2=\"" + std::to_string(y) + "\" class=\"grid\"/>";
    s += "<text x=\"" + std::to_string(left - 6) + "\" y=\"" + std::to_string(y + 4) + "\" class=\"axis\">" +
         Fmt("%.0f", double(maxV) * i / 4) + "</text>";
  }
  const char* kinds[] = {"starts", "completes", "fails"};
  int x = left + 6;
  for (std::size_t i = 0; i < shown; ++i) {
    const auto& l = funnel.rows[i];
    for (int k = 0; k < 3; ++k) {
      int64_t v = l[1 + k].get<int64_t>();
      // With a top value of 12, a count of 9 is 150 pixels high and starts at y = 66.
      int h = static_cast<int>(double(height) * double(v) / double(maxV));
      s += "<rect class=\"" + std::string(kinds[k]) + "\" x=\"" + std::to_string(x + k * barW) + "\" y=\"" +
           std::to_string(top + height - h) + "\" width=\"" + std::to_string(barW - 2) + "\" height=\"" +
           std::to_string(h) + "\"><title>" + kinds[k] + ": " + std::to_string(v) + "</title></rect>";
    }
    // Centred under the three bars: 21 pixels from the first one's left edge. The level is a
    // client's text, hence the escape.
    s += "<text x=\"" + std::to_string(x + barW * 3 / 2) + "\" y=\"" + std::to_string(top + height + 18) +
         "\" class=\"label\">" + HtmlEscape(l[0].get<std::string>()) + "</text>";
    x += group;
  }
  s += "<text x=\"" + std::to_string(left) + "\" y=\"" + std::to_string(top + height + 36) +
       "\" class=\"legend\"><tspan class=\"starts-t\">&#9632; starts</tspan>  <tspan class=\"completes-t\">&#9632; "
       "completes</tspan>  <tspan class=\"fails-t\">&#9632; fails</tspan></text>";
  s += "</svg>";
  return s;
}

// Shares as percentages, intervals as "lo–hi %", missing figures as a dash.
std::string HtmlCell(const std::string& column, const ordered_json& v) {
  // Null goes first, since the get<double> calls further down would throw on it.
  if (v.is_null()) return "<td>&ndash;</td>";
  if (v.is_string()) return "<td class=\"t\">" + HtmlEscape(v.get<std::string>()) + "</td>";
  // Shares are known by column name, so a new share column has to be named here or it shows as a
  // plain number.
  bool share = column == "completion_rate" || column == "crash_rate" || column == "share" || column == "d1" ||
               column == "d7" || column == "d30" || column == "level_completion";
  // An interval of 0.12 to 0.34 shows as 12–34%.
  if (v.is_array() && v.size() == 2)
    return "<td>" + Fmt("%.0f", v[0].get<double>() * 100) + "&ndash;" + Fmt("%.0f%%", v[1].get<double>() * 100) + "</td>";
  if (share) return "<td>" + Fmt("%.0f%%", v.get<double>() * 100) + "</td>";
  if (column == "mean_try_count") return "<td>" + Fmt("%.2f", v.get<double>()) + "</td>";
  if (v.is_number_float()) return "<td>" + Fmt("%.1f", v.get<double>()) + "</td>";
  return "<td>" + v.dump() + "</td>";
}

// Turns "median_duration" into "median duration" for the table head.
std::string Heading(const std::string& column) {
  std::string h = column;
  std::replace(h.begin(), h.end(), '_', ' ');
  return h;
}

}  // namespace

std::string DashboardHtml(const FigureQuery& q, const AppsConfig& apps) {
  const std::string from = DayText(q.range.from), to = DayText(q.range.to);
  // Already escaped for an attribute, ampersands included, so it is pasted into the links below as
  // it is.
  const std::string query = "?app=" + HtmlEscape(q.app.id) + "&amp;from=" + from + "&amp;to=" + to;
  std::string h = Head("shelfsort telemetry: " + q.app.id);
  h += "<h1>Telemetry of <span id=\"app\">" + HtmlEscape(q.app.id) + "</span></h1>";
  // The range and the app as a plain form: links and reloads keep them, and no token is in them.
  h += "<form method=\"get\" action=\"/dashboard\"><label>app <select name=\"app\">";
  for (const auto& a : apps.apps())
    h += "<option" + std::string(a.id == q.app.id ? " selected" : "") + ">" + HtmlEscape(a.id) + "</option>";
  h += "</select></label> <label>from <input type=\"date\" name=\"from\" value=\"" + from +
       "\"></label> <label>to <input type=\"date\" name=\"to\" value=\"" + to +
       "\"></label> <button type=\"submit\">show</button></form>";
  h += "<form method=\"post\" action=\"/logout\"><button type=\"submit\">log out</button></form>";
  // The tables are independent queries: they run at once, on as many reader connections as the
  // store has, and the page waits for the slowest rather than for their sum.
  std::vector<std::future<FigureTable>> tables;
  // The A/B table is skipped for an app without a test. The tasks refer to q, and their futures
  // wait for them even if this function ends by an exception.
  for (const std::string& name : FigureNames())
    if (name != "ab" || !q.app.ab_test.empty())
      tables.push_back(std::async(std::launch::async, [&q, name] { return *Figures(name, q); }));
  for (auto& pending : tables) {
    // Taken in the order the tasks were started, so the page's layout does not depend on which
    // finishes first. A failed query throws here and fails the whole page.
    FigureTable t = pending.get();
    const std::string& name = t.name;
    h += "<h2>" + HtmlEscape(t.title) + "<a class=\"csv\" href=\"/api/" + name + ".csv" + query + "\">CSV</a></h2>";
    if (name == "funnel") h += FunnelChart(t);
    // The heading and its CSV link stay, so an empty table can be told from a missing one.
    if (t.rows.empty()) {
      h += "<p class=\"none\">Nothing in this range.</p>";
      continue;
    }
    h += "<table id=\"" + name + "\"><tr>";
    for (const auto& c : t.columns) h += "<th>" + HtmlEscape(Heading(c)) + "</th>";
    h += "</tr>";
    for (const auto& row : t.rows) {
      // Funnel rows carry their level as a data attribute; its first cell is a string, as get
      // requires.
      h += name == "funnel" ? "<tr class=\"level\" data-level=\"" + HtmlEscape(row[0].get<std::string>()) + "\">" : "<tr>";
      for (std::size_t c = 0; c < row.size(); ++c) h += HtmlCell(t.columns[c], row[c]);
      h += "</tr>";
    }
    h += "</table>";
  }
  h += "<p class=\"none\">Store: " + std::string(q.store.Kind()) +
       ". The same figures as JSON under /api/NAME and as CSV under /api/NAME.csv (NAME: daily, retention, funnel, ab, "
       "tutorial, crashes, errors, lowfps; with app, from and to).</p></body></html>";
  return h;
}

// Shown for a bad app or range. The message is escaped, and the link leads back to a dashboard
// address without the parameters that were refused.
std::string DashboardErrorHtml(const std::string& message) {
  std::string h = Head("shelfsort telemetry: cannot show that");
  h += "<h1>Telemetry dashboard</h1><p class=\"none\" id=\"error\">" + HtmlEscape(message) +
       "</p><p><a href=\"/dashboard\">The dashboard with its default app and range</a></p></body></html>";
  return h;
}

// Used for the first visit with an empty message and again after a wrong token. The form posts the
// token in the body, under the field name that Login reads.
std::string LoginHtml(const std::string& message) {
  std::string h = Head("shelfsort telemetry: log in");
  h += "<h1>Telemetry dashboard</h1>";
  if (!message.empty()) h += "<p class=\"none\">" + HtmlEscape(message) + "</p>";
  h += "<form method=\"post\" action=\"/login\"><label>admin token <input type=\"password\" name=\"token\" "
       "autocomplete=\"current-password\" autofocus></label> <button type=\"submit\">log in</button></form>"
       "</body></html>";
  return h;
}

}  // namespace backend
