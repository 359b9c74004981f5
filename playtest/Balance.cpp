/*
 * Plays level records with bots over a range of seeds and turns the outcomes into win-rate
 * reports. RunBalance lays out the jobs, hands its shard's share to workers and gets one line of
 * JSON back per run. Summarise groups the runs by bot and record, and the JSON, CSV and HTML
 * writers all build on it. Reports of single shards are read back, checked and joined into the
 * whole by the merge functions. Runs are numbered by bot, then record, then seed, and both the
 * sharding and the merging depend on that order.
 */
#include "playtest/Balance.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <ostream>
#include <set>
#include <sstream>
#include <tuple>

#include <nlohmann/json.hpp>

#include "content/scenes/AutoPlayer.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "economy/IncrementalData.h"
#include "engine/io/Files.h"
#include "engine/io/Json.h"
#include "engine/io/Prefs.h"
#include "engine/io/Resources.h"
#include "engine/platform/DataFolder.h"
#include "playtest/GameStatics.h"
#include "playtest/Recording.h"
#include "playtest/Workers.h"

namespace tools {

namespace {

// "1 run", "2 runs": the summary lines are read by people.
std::string Counted(std::size_t n, const char* thing) {
  return std::to_string(n) + " " + thing + (n == 1 ? "" : "s");
}

using json = nlohmann::ordered_json;
// ReportJson writes this number and ReadReportJson refuses any other, so reports of a changed
// shape need a new one.
constexpr int kReportFormat = 1;

// The whole text has to be the number: "", "12x" and " 5" fail, and so does a value too large for
// int. A minus sign is accepted, so callers check the range themselves.
bool ParseInt(std::string_view s, int& v) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

double Mean(const std::vector<double>& v) {
  if (v.empty()) return 0;
  double s = 0;
  for (double x : v) s += x;
  return s / static_cast<double>(v.size());
}

// The sample deviation, dividing by n - 1: for 2 and 4 the mean is 3, the squares sum to 2, and
// the result is about 1.41. Fewer than two values have no spread to estimate and give 0.
double Sd(const std::vector<double>& v) {
  if (v.size() < 2) return 0;
  const double m = Mean(v);
  double s = 0;
  for (double x : v) s += (x - m) * (x - m);
  return std::sqrt(s / static_cast<double>(v.size() - 1));
}

// The same shape serves the workers' answer lines and the "runs" list of the report. RunFromJson
// reads both, so a key changed here has to change there too.
json RunJson(const BalanceRun& r) {
  return json{{"bot", r.bot},       {"record", r.record}, {"seed", r.seed},     {"won", r.won},
              {"reason", r.reason}, {"placements", r.placements}, {"score", r.score},
              {"seconds", r.seconds}};
}

// Numbers are checked against this as 64-bit values first, so the later casts to int cannot cut
// them.
constexpr std::int64_t kIntMax = std::numeric_limits<int>::max();
constexpr std::int64_t kMaxSeeds = 1000000;  // as the command line takes

std::optional<BalanceRun> RunFromJson(const json& j) {
  // Text that does not parse arrives as a discarded value, which is not an object, so ReadRunLine
  // needs no check of its own.
  if (!j.is_object()) return std::nullopt;
  const auto record = engine::WholeMember(j, "record", 1, kIntMax);
  const auto seed = engine::WholeMember(j, "seed", 1, kMaxSeeds);
  const auto placements = engine::WholeMember(j, "placements", 0, kIntMax);
  const auto score = engine::WholeMember(j, "score", std::numeric_limits<int>::min(), kIntMax);
  if (!record || !seed || !placements || !score) return std::nullopt;
  if (!j.contains("won") || !j["won"].is_boolean() || !j.contains("seconds") || !j["seconds"].is_number() ||
      !j.contains("reason") || !j["reason"].is_string())
    return std::nullopt;
  BalanceRun r;
  // Reports from before the bots had names were all played by the greedy one.
  if (j.contains("bot")) {
    if (!j["bot"].is_string() || !content::IsBotName(j["bot"].get<std::string>())) return std::nullopt;
    r.bot = j["bot"].get<std::string>();
  }
  r.record = static_cast<int>(*record);
  r.seed = static_cast<unsigned>(*seed);
  r.won = j["won"].get<bool>();
  r.reason = j["reason"].get<std::string>();
  r.placements = static_cast<int>(*placements);
  r.score = static_cast<int>(*score);
  r.seconds = j["seconds"].get<double>();
  // One negative or non-finite time would spoil the mean, the deviation and the chart scale of its
  // whole record.
  if (!std::isfinite(r.seconds) || r.seconds < 0) return std::nullopt;
  return r;
}

std::string Fixed(double v, int digits) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", digits, v);
  return buf;
}

// Works through the input one character at a time, so the ampersands of the entities it adds are
// not escaped again. Quotes are covered as well, which lets the result stand inside a quoted
// attribute.
std::string Escape(const std::string& s) {
  std::string o;
  for (char c : s) {
    switch (c) {
      case '<': o += "&lt;"; break;
      case '>': o += "&gt;"; break;
      case '&': o += "&amp;"; break;
      case '"': o += "&quot;"; break;
      default: o += c;
    }
  }
  return o;
}

// A bar chart as inline SVG: one bar per record, optional whiskers (low, high) on each.
std::string BarChart(const std::string& id, const std::string& title, const std::string& unit,
                     const std::vector<RecordSummary>& rows, double (*value)(const RecordSummary&),
                     bool whiskers, double maxValue) {
  // Each bar takes 28 units: three rows give a width of 124, and the last bar runs from x = 92 to
  // 112. An empty list still gets room for one bar.
  const int w = 40 + 28 * static_cast<int>(std::max<std::size_t>(rows.size(), 1)), h = 220, top = 30, bottom = 190;
  // Keeps the scale below from dividing by zero, for example when the mean times are all 0.
  if (maxValue <= 0) maxValue = 1;
  std::ostringstream o;
  o << "<figure><figcaption>" << Escape(title) << "</figcaption>\n<svg id=\"" << id << "\" width=\"" << w
    << "\" height=\"" << h << "\" viewBox=\"0 0 " << w << " " << h << "\" role=\"img\">\n";
  o << "<line x1=\"30\" y1=\"" << bottom << "\" x2=\"" << w - 5 << "\" y2=\"" << bottom << "\" class=\"axis\"/>\n";
  o << "<text x=\"2\" y=\"" << top + 4 << "\" class=\"tick\">" << Fixed(maxValue, maxValue < 10 ? 1 : 0) << unit
    << "</text>\n";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const RecordSummary& r = rows[i];
    const double v = value(r);
    const double scale = (bottom - top) / maxValue;
    // The plot is 160 units high, so a value of 0.5 with a maximum of 1 gives a bar of 80. SVG's y
    // axis points down, which is why the rectangle starts at bottom - barH, here 110.
    const double barH = std::clamp(v, 0.0, maxValue) * scale;
    const int x = 36 + 28 * static_cast<int>(i);
    o << "<rect class=\"bar\" data-record=\"" << r.record << "\" x=\"" << x << "\" y=\"" << Fixed(bottom - barH, 1)
      << "\" width=\"20\" height=\"" << Fixed(barH, 1) << "\"><title>record " << r.record << ": "
      << Fixed(v, 2) << unit << "</title></rect>\n";
    if (whiskers) {
      // The whiskers come from the win-rate interval whatever `value` returns, so they only suit a
      // chart of win rates.
      const double lo = bottom - std::clamp(r.winLow, 0.0, maxValue) * scale;
      const double hi = bottom - std::clamp(r.winHigh, 0.0, maxValue) * scale;
      o << "<line class=\"whisker\" x1=\"" << x + 10 << "\" y1=\"" << Fixed(lo, 1) << "\" x2=\"" << x + 10
        << "\" y2=\"" << Fixed(hi, 1) << "\"/>\n";
    }
    o << "<text x=\"" << x + 10 << "\" y=\"" << bottom + 14 << "\" class=\"label\">" << r.record << "</text>\n";
  }
  o << "</svg></figure>\n";
  return o.str();
}

std::string TempDataDir() { return engine::platform::DataFolder::NewScratchFolder("shelfsort-balance"); }

void Progress(std::ostream& err, std::size_t done, std::size_t total) {
  const int width = 30;
  // 45 of 90 runs fill 15 of the 30 places. A share with no runs at all shows a full bar instead
  // of dividing by zero.
  const int filled = total ? static_cast<int>(done * width / total) : width;
  // The carriage return redraws the bar over itself; the line is ended only by the last run, so
  // later text starts on a line of its own.
  err << "\rbalance [" << std::string(static_cast<std::size_t>(filled), '#')
      << std::string(static_cast<std::size_t>(width - filled), '.') << "] " << done << "/" << total << " runs"
      << (done == total ? "\n" : "") << std::flush;
}
}  // namespace

std::string RunLine(const BalanceRun& run) { return RunJson(run).dump() + "\n"; }

std::optional<BalanceRun> ReadRunLine(const std::string& text) { return RunFromJson(json::parse(text, nullptr, false)); }

// Takes single numbers and ranges in any order, and returns them sorted with duplicates dropped:
// "3,1-2,2" gives 1, 2, 3. A part that does not read refuses the whole list.
std::optional<std::vector<int>> ParseRecordList(const std::string& text) {
  std::vector<int> out;
  std::set<int> seen;
  std::stringstream ss(text);
  std::string part;
  while (std::getline(ss, part, ',')) {
    int a = 0, b = 0;
    const auto dash = part.find('-');
    if (dash == std::string::npos) {
      if (!ParseInt(part, a)) return std::nullopt;
      b = a;
    } else if (!ParseInt(std::string_view(part).substr(0, dash), a) ||
               !ParseInt(std::string_view(part).substr(dash + 1), b)) {
      return std::nullopt;
    }
    // A single number has b equal to a and passes. A backward range such as "5-3" is refused, and
    // the limit on the span keeps one range from filling memory.
    if (a < 1 || b < a || b - a > 100000) return std::nullopt;
    for (int r = a; r <= b; ++r)
      if (seen.insert(r).second) out.push_back(r);
  }
  if (out.empty()) return std::nullopt;
  std::sort(out.begin(), out.end());
  return out;
}

// "2/5" gives index 2 and count 5. The outputs may already be written when the answer is false, so
// they count only after true.
bool ParseShard(const std::string& text, int& index, int& count) {
  const auto slash = text.find('/');
  if (slash == std::string::npos) return false;
  if (!ParseInt(std::string_view(text).substr(0, slash), index) ||
      !ParseInt(std::string_view(text).substr(slash + 1), count))
    return false;
  return count >= 1 && index >= 1 && index <= count;
}

// Keeps the order given, because it numbers the runs and decides which two bots the HTML gap
// column compares. A repeated name is dropped, while an unknown one refuses the whole list.
std::optional<std::vector<std::string>> ParseBotList(const std::string& text) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (true) {
    // Every piece counts, an empty one too ("random," names a bot that is not there).
    const std::size_t comma = text.find(',', at);
    const std::string part = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    if (!content::IsBotName(part)) return std::nullopt;
    if (std::find(out.begin(), out.end(), part) == out.end()) out.push_back(part);
    if (comma == std::string::npos) return out;
    at = comma + 1;
  }
}

// Reads texts such as "add=3,income=2". An upgrade that is not named keeps its default, and when a
// name is repeated the last value wins: "add=1,add=4" gives 4.
std::optional<BalanceUpgrades> ParseUpgrades(const std::string& text) {
  BalanceUpgrades u;
  std::stringstream ss(text);
  std::string part;
  bool any = false;
  while (std::getline(ss, part, ',')) {
    const auto eq = part.find('=');
    int level = 0;
    if (eq == std::string::npos || !ParseInt(std::string_view(part).substr(eq + 1), level) || level < 0 || level > 1000)
      return std::nullopt;
    const std::string name = part.substr(0, eq);
    if (name == "add") u.add = level;
    else if (name == "income") u.income = level;
    else return std::nullopt;
    any = true;
  }
  // getline yields no part after a final comma, so "add=3," has to be caught here. An empty text
  // never enters the loop and leaves `any` false.
  if (!any || (!text.empty() && text.back() == ',')) return std::nullopt;
  return u;
}

// Each way the list can fail to read gives 0, which RunBalance treats as an error and not as an
// empty game.
int LevelRecordCount() {
  auto j = engine::Resources::LoadJson("LevelDataList");
  if (!j || !j->is_object()) return 0;
  const auto data = j->find("data");
  if (data == j->end() || !data->is_object()) return 0;
  const auto levels = data->find("levels");
  return levels != data->end() && levels->is_array() ? static_cast<int>(levels->size()) : 0;
}

// Plays one record with one seed from a clean start, and needs the order of its first steps: the
// resets, then the data path, then the upgrade levels, then the play that reads them. A reset
// placed after the upgrades could undo them.
BalanceRun PlayRecord(int record, unsigned seed, const std::string& bot, const BalanceUpgrades& upgrades) {
  engine::Engine::Reset();
  ResetGameStatics();
  const std::string dir = TempDataDir();
  engine::Application::SetPersistentDataPath(dir);
  // As a player who has bought them: the level's board and reward read the stored levels.
  using QuarnLoft::UI::Scripts::IncrementalUI::IncrementalData;
  engine::PlayerPrefs::SetInt(IncrementalData::PrefsKey(UpgradeType::Add), upgrades.add);
  engine::PlayerPrefs::SetInt(IncrementalData::PrefsKey(UpgradeType::Income), upgrades.income);
  content::AutoPlayOptions options;
  options.firstLevel = record;
  options.levels = 1;
  options.seed = seed;
  options.bot = bot;
  std::ostringstream quiet;
  const auto results = content::AutoPlay(options, quiet);
  // The engine is reset before its data folder is deleted. The outcome is already held in
  // `results` and does not depend on either.
  engine::Engine::Reset();
  // With an error code the deletion reports a failure instead of throwing, so a folder that cannot
  // be removed does not cost the run its result.
  std::error_code ec;
  if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  BalanceRun r;
  r.record = record;
  r.seed = seed;
  r.bot = bot;
  // Even without an outcome the run keeps its bot, record and seed, so the report still has one
  // entry per job; MergeReports counts on that.
  if (results.empty()) {
    r.reason = "not played";
    return r;
  }
  r.won = results.front().won;
  r.reason = results.front().reason;
  r.placements = results.front().placements;
  r.score = results.front().score;
  r.seconds = results.front().seconds;
  return r;
}

// Gives one entry for each bot and record in list order, also for pairs without runs. The entry of
// bot b and record k therefore sits at b * records + k, and ReportHtml indexes it that way.
std::vector<RecordSummary> Summarise(const BalanceReport& report) {
  std::vector<std::pair<std::string, int>> keys;
  for (const std::string& bot : report.bots)
    for (int record : report.records) keys.emplace_back(bot, record);
  std::vector<RecordSummary> out;
  for (const auto& [bot, record] : keys) {
    RecordSummary s;
    s.record = record;
    s.bot = bot;
    std::vector<double> placements, seconds;
    for (const auto& r : report.runs) {
      if (r.record != record || r.bot != bot) continue;
      ++s.runs;
      if (r.won) ++s.wins;
      else ++s.losses[r.reason];
      placements.push_back(r.placements);
      seconds.push_back(r.seconds);
    }
    if (s.runs > 0) {
      // The Wilson score interval at 95 %, which stays sensible for few runs and for rates near 0
      // or 1. Ten wins out of ten give a centre of 0.86 and a half-width of 0.14, so 0.72 to 1.0,
      // where the plain normal formula would claim exactly 1 to 1.
      const double n = s.runs, z = 1.96, p = s.wins / n;
      const double denom = 1 + z * z / n;
      const double centre = (p + z * z / (2 * n)) / denom;
      const double half = z * std::sqrt(p * (1 - p) / n + z * z / (4 * n * n)) / denom;
      s.winRate = p;
      // At no wins or all wins a bound falls right on 0 or 1, and rounding could push it just
      // past.
      s.winLow = std::max(0.0, centre - half);
      s.winHigh = std::min(1.0, centre + half);
      s.placementsMean = Mean(placements);
      s.placementsSd = Sd(placements);
      // min_element on an empty list returns its end, which must not be dereferenced; the check on
      // s.runs above rules that out.
      s.placementsMin = static_cast<int>(*std::min_element(placements.begin(), placements.end()));
      s.placementsMax = static_cast<int>(*std::max_element(placements.begin(), placements.end()));
      s.secondsMean = Mean(seconds);
      s.secondsSd = Sd(seconds);
      s.secondsMin = *std::min_element(seconds.begin(), seconds.end());
      s.secondsMax = *std::max_element(seconds.begin(), seconds.end());
    }
    out.push_back(std::move(s));
  }
  return out;
}

// The summary is there for whoever reads the file. ReadReportJson takes only the settings and the
// runs, and the figures are worked out again from those, so editing the summary has no effect on a
// merge.
std::string ReportJson(const BalanceReport& report) {
  json j{{"format", kReportFormat}, {"game", report.game}, {"content", report.content},
         {"records", report.records}, {"seeds", report.seeds}, {"bots", report.bots},
         {"upgrades", {{"Add", report.upgrades.add}, {"Income", report.upgrades.income}}}};
  // Left out for a whole report; on reading, a missing key becomes "", which MergeReports counts
  // as share 1/1.
  if (!report.shard.empty()) j["shard"] = report.shard;
  json summary = json::array();
  for (const auto& s : Summarise(report)) {
    json losses = json::object();
    for (const auto& [reason, n] : s.losses) losses[reason] = n;
    summary.push_back(json{{"bot", s.bot},
                           {"record", s.record},
                           {"runs", s.runs},
                           {"wins", s.wins},
                           {"winRate", s.winRate},
                           {"winRateLow", s.winLow},
                           {"winRateHigh", s.winHigh},
                           {"placementsMean", s.placementsMean},
                           {"placementsSd", s.placementsSd},
                           {"placementsMin", s.placementsMin},
                           {"placementsMax", s.placementsMax},
                           {"secondsMean", s.secondsMean},
                           {"secondsSd", s.secondsSd},
                           {"secondsMin", s.secondsMin},
                           {"secondsMax", s.secondsMax},
                           {"losses", losses}});
  }
  j["summary"] = summary;
  json runs = json::array();
  for (const auto& r : report.runs) runs.push_back(RunJson(r));
  j["runs"] = runs;
  return j.dump(2) + "\n";
}

std::string ReportCsv(const BalanceReport& report) {
  std::ostringstream o;
  o << "bot,record,runs,wins,win_rate,win_rate_low,win_rate_high,placements_mean,placements_sd,placements_min,"
       "placements_max,seconds_mean,seconds_sd,seconds_min,seconds_max,lost_no_fit,lost_time,lost_other\n";
  for (const auto& s : Summarise(report)) {
    // The columns stay fixed whatever reasons turn up: anything but "no fit" and "time", such as a
    // crash, is added to lost_other, so wins and the three loss columns sum to the runs.
    int noFit = 0, time = 0, other = 0;
    for (const auto& [reason, n] : s.losses) {
      if (reason == "no fit") noFit += n;
      else if (reason == "time") time += n;
      else other += n;
    }
    o << s.bot << ',' << s.record << ',' << s.runs << ',' << s.wins << ',' << Fixed(s.winRate, 4) << ',' << Fixed(s.winLow, 4) << ','
      << Fixed(s.winHigh, 4) << ',' << Fixed(s.placementsMean, 2) << ',' << Fixed(s.placementsSd, 2) << ','
      << s.placementsMin << ',' << s.placementsMax << ',' << Fixed(s.secondsMean, 2) << ','
      << Fixed(s.secondsSd, 2) << ',' << Fixed(s.secondsMin, 2) << ',' << Fixed(s.secondsMax, 2) << ',' << noFit
      << ',' << time << ',' << other << '\n';
  }
  return o.str();
}

std::string ReportHtml(const BalanceReport& report) {
  const auto all = Summarise(report);
  double maxSeconds = 0;
  for (const auto& r : all) maxSeconds = std::max(maxSeconds, r.secondsMean);
  // Rounds the top of the scale up to a full ten, so a longest mean of 43.2 s gives 50. It is
  // taken over all bots, which makes their time charts comparable by eye.
  maxSeconds = std::ceil(maxSeconds / 10.0) * 10.0;
  const bool several = report.bots.size() > 1;
  std::ostringstream o;
  o << "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>shelfsort level balance</title>\n"
       "<style>body{font:14px sans-serif;margin:24px;color:#222}figure{margin:16px 0}"
       "figcaption{font-weight:bold;margin-bottom:4px}.bar{fill:#4a7fc1}.seconds .bar{fill:#d08a3c}"
       ".whisker{stroke:#222;stroke-width:2}.axis{stroke:#888}.label,.tick{font-size:10px;text-anchor:middle}"
       ".tick{text-anchor:start}table{border-collapse:collapse}td,th{border:1px solid #ccc;padding:2px 6px;"
       "text-align:right}</style></head><body>\n";
  std::string botNames;
  for (const auto& b : report.bots) botNames += (botNames.empty() ? "" : ", ") + Escape(b);
  o << "<h1>Level balance</h1>\n<p>game " << Escape(report.game) << ", content " << Escape(report.content) << ", "
    << (several ? "bots " : "bot ") << botNames << ", upgrades Add " << report.upgrades.add << " and Income "
    << report.upgrades.income << ", " << report.seeds << " seeds per record, " << report.runs.size()
    << " runs" << (report.shard.empty() ? "" : ", shard " + Escape(report.shard)) << "</p>\n";
  if (several) {
    // The skill gap: the same record and seeds in the hands of each bot.
    o << "<h2>Bots side by side</h2>\n<table id=\"bots\"><tr><th>record</th>";
    for (const auto& b : report.bots) o << "<th>" << Escape(b) << " win rate</th>";
    o << "<th>gap (" << Escape(report.bots.back()) << " − " << Escape(report.bots.front()) << ")</th></tr>\n";
    const std::size_t n = report.records.size();
    for (std::size_t k = 0; k < n; ++k) {
      o << "<tr><td>" << report.records[k] << "</td>";
      // Relies on the order of Summarise: with three records, the second bot's third record is
      // all[1 * 3 + 2], entry 5.
      for (std::size_t b = 0; b < report.bots.size(); ++b) o << "<td>" << Fixed(100 * all[b * n + k].winRate, 1) << "%</td>";
      // The last bot listed minus the first, in percentage points: rates of 0.80 and 0.55 show as
      // 25.0 points. It is negative when the first bot does better.
      o << "<td>" << Fixed(100 * (all[(report.bots.size() - 1) * n + k].winRate - all[k].winRate), 1) << " points</td></tr>\n";
    }
    o << "</table>\n";
  }
  for (const std::string& bot : report.bots) {
    std::vector<RecordSummary> rows;
    for (const auto& r : all)
      if (r.bot == bot) rows.push_back(r);
    // Element ids must be unique within a page, so with several bots each chart's id carries the
    // bot's name; a single bot keeps the plain id.
    const std::string suffix = several ? "-" + bot : "";
    if (several) o << "<h2>" << Escape(bot) << " bot</h2>\n";
    o << BarChart("winrate" + suffix, "Win rate per record (bars: share of runs won; whiskers: 95% interval)", "", rows,
                  [](const RecordSummary& r) { return r.winRate; }, true, 1.0);
    // The wrapper's class is what selects the second bar colour in the style sheet above.
    o << "<div class=\"seconds\">"
      << BarChart("seconds" + suffix, "Mean game time per record (seconds)", " s", rows,
                  [](const RecordSummary& r) { return r.secondsMean; }, false, maxSeconds)
      << "</div>\n";
    o << "<table><tr><th>record</th><th>runs</th><th>won</th><th>win rate</th><th>95% interval</th>"
         "<th>placements (mean ± sd)</th><th>game time s (mean ± sd)</th><th>losses</th></tr>\n";
    for (const auto& r : rows) {
      std::string losses;
      for (const auto& [reason, n] : r.losses) losses += (losses.empty() ? "" : ", ") + Escape(reason) + " " + std::to_string(n);
      o << "<tr><td>" << r.record << "</td><td>" << r.runs << "</td><td>" << r.wins << "</td><td>"
        << Fixed(100 * r.winRate, 1) << "%</td><td>" << Fixed(100 * r.winLow, 1) << "–" << Fixed(100 * r.winHigh, 1)
        << "%</td><td>" << Fixed(r.placementsMean, 1) << " ± " << Fixed(r.placementsSd, 1) << "</td><td>"
        << Fixed(r.secondsMean, 1) << " ± " << Fixed(r.secondsSd, 1) << "</td><td>" << losses << "</td></tr>\n";
    }
    o << "</table>\n";
  }
  o << "</body></html>\n";
  return o.str();
}

// Checks each part it reads before using it. A refusal fills `error` and returns nothing, so no
// half-read report gets out.
std::optional<BalanceReport> ReadReportJson(const std::string& text, std::string& error) {
  // With exceptions turned off, broken text comes back as a discarded value and is refused below.
  json j = json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    error = "not a JSON object";
    return std::nullopt;
  }
  if (!j.contains("format") || !j["format"].is_number_integer() || j["format"].get<int>() != kReportFormat) {
    error = "not a balance report of format " + std::to_string(kReportFormat);
    return std::nullopt;
  }
  const auto seeds = engine::WholeMember(j, "seeds", 1, kMaxSeeds);
  if (!j.contains("records") || !j["records"].is_array() || !j.contains("runs") || !j["runs"].is_array() || !seeds) {
    error = "lacks its records, seeds (1 to " + std::to_string(kMaxSeeds) + ") or runs";
    return std::nullopt;
  }
  BalanceReport r;
  const auto game = engine::TextMember(j, "game", ""), content = engine::TextMember(j, "content", "");
  const auto shard = engine::TextMember(j, "shard", "");
  if (!game || !content || !shard) {
    error = "its game, content or shard is not a text";
    return std::nullopt;
  }
  r.game = *game;
  r.content = *content;
  r.seeds = static_cast<int>(*seeds);
  r.shard = *shard;
  int index = 0, count = 0;
  // The two numbers are not used further; only the form of the text is checked, and the report
  // keeps the text itself.
  if (!r.shard.empty() && !ParseShard(r.shard, index, count)) {
    error = "its shard \"" + r.shard + "\" is not K/N with 1 <= K <= N";
    return std::nullopt;
  }
  // A report without this key keeps the default levels.
  if (j.contains("upgrades")) {
    const auto& u = j["upgrades"];
    auto level = [&](const char* key) {
      // A level that is not named counts as 0. If "upgrades" is not an object the lambda gets
      // null, which is no integer, so the report is refused before the calls to value() below
      // could throw on it.
      const json v = u.is_object() ? u.value(key, json(0)) : json();
      return v.is_number_integer() && v.get<std::int64_t>() >= 0 && v.get<std::int64_t>() <= 1000;
    };
    if (!level("Add") || !level("Income")) {
      error = "its upgrades are not levels 0 to 1000";
      return std::nullopt;
    }
    r.upgrades.add = u.value("Add", 0);
    r.upgrades.income = u.value("Income", 0);
  }
  std::set<std::int64_t> listed;
  if (j.contains("bots")) {
    // The default list gives way only when the file names its bots. Without the key the default
    // stays, just as a run without a bot keeps the default name in RunFromJson.
    r.bots.clear();
    if (!j["bots"].is_array()) {
      error = "its bots are not a list";
      return std::nullopt;
    }
    for (const auto& b : j["bots"]) {
      if (!b.is_string() || !content::IsBotName(b.get<std::string>())) {
        // The replace handler matters here: a plain dump throws on broken UTF-8, and the quoted
        // value may hold some.
        error = "names a bot that does not exist: " + b.dump(-1, ' ', false, json::error_handler_t::replace);
        return std::nullopt;
      }
      if (std::find(r.bots.begin(), r.bots.end(), b.get<std::string>()) != r.bots.end()) {
        error = "names the bot " + b.get<std::string>() + " twice";
        return std::nullopt;
      }
      r.bots.push_back(b.get<std::string>());
    }
  }
  for (const auto& x : j["records"]) {
    const auto record = engine::WholeIn(x, 1, kIntMax);
    // insert also fails on a second occurrence. A record's place in this list numbers its runs, so
    // it may stand there only once.
    if (!record || !listed.insert(*record).second) {
      error = "its records are not record numbers, each once: " + x.dump(-1, ' ', false, json::error_handler_t::replace);
      return std::nullopt;
    }
    r.records.push_back(static_cast<int>(*record));
  }
  for (const auto& x : j["runs"]) {
    // Each run is checked only by itself here; whether it belongs to the listed bots, records and
    // seeds is left to MergeReports.
    auto run = RunFromJson(x);
    if (!run) {
      error = "a run does not read: " + x.dump(-1, ' ', false, json::error_handler_t::replace);
      return std::nullopt;
    }
    r.runs.push_back(*run);
  }
  return r;
}

// All three texts are built before the first file is written. Should a later file fail, the ones
// already written stay in place.
bool WriteReport(const BalanceReport& report, const std::string& dir, std::string& error) {
  std::error_code ec;
  // The error code is not looked at: if the folder could not be made, the first write fails and
  // names the path.
  std::filesystem::create_directories(dir, ec);
  for (const auto& [name, text] : {std::pair<std::string, std::string>{"balance.json", ReportJson(report)},
                                   {"balance.csv", ReportCsv(report)},
                                   {"balance.html", ReportHtml(report)}}) {
    const std::string path = (std::filesystem::path(dir) / name).string();
    if (!engine::Files::WriteTextAtomic(path, text)) {
      error = "cannot write \"" + path + "\"";
      return false;
    }
  }
  return true;
}

// Returns 0 on success, 2 when the options or the level list cannot be used, and 1 when the
// workers or the writing fail. All checks on the options come before the first run starts.
int RunBalance(const BalanceOptions& o, std::ostream& out, std::ostream& err) {
  const int available = LevelRecordCount();
  if (available <= 0) {
    err << "shelfsort balance: the level list does not read\n";
    return 2;
  }
  for (int r : o.records)
    if (r > available) {
      err << "shelfsort balance: record " << r << " is beyond the level list (" << available << " records)\n";
      return 2;
    }
  if (o.seeds < 1) {
    err << "shelfsort balance: --seeds must be at least 1\n";
    return 2;
  }
  if (o.bots.empty()) {
    err << "shelfsort balance: no bot to play\n";
    return 2;
  }
  for (const auto& b : o.bots)
    if (!content::IsBotName(b)) {
      err << "shelfsort balance: no bot named \"" << b << "\"\n";
      return 2;
    }
  BalanceReport report;
  // The version and the content digest are stored with the results, so that MergeReports can
  // refuse shares played on different games or data.
  report.game = engine::Application::version;
  report.content = ContentDigest();
  report.records = o.records;
  report.seeds = o.seeds;
  report.bots = o.bots;
  report.upgrades = o.upgrades;
  if (o.shardCount > 1) report.shard = std::to_string(o.shardIndex) + "/" + std::to_string(o.shardCount);

  struct Job {
    std::string bot;
    int record;
    unsigned seed;
  };
  std::vector<Job> jobs;
  // Counts each run of the whole, including those of other shards, so every shard sees the same
  // numbering. With one bot, two records and three seeds, shard 2/4 takes runs 1 and 5: the first
  // record with seed 2 and the second with seed 3.
  std::size_t i = 0;
  for (const std::string& bot : o.bots)
    for (int record : o.records)
      for (int s = 1; s <= o.seeds; ++s, ++i)
        if (static_cast<int>(i % static_cast<std::size_t>(o.shardCount)) == o.shardIndex - 1)
          jobs.push_back({bot, record, static_cast<unsigned>(s)});

  // Sized in advance and filled by job number, so the report keeps the job order in whatever order
  // the answers come in.
  std::vector<BalanceRun> results(jobs.size());
  std::size_t done = 0;
  out.flush();
  err.flush();
  if (o.progress) Progress(err, 0, jobs.size());
  std::string error;
  // A worker plays a share of the runs one after another (RunSharesInWorkers): PlayRecord starts each
  // from a reset engine, statics and store, as a fresh process has them.
  const bool ran = RunSharesInWorkers(
      jobs.size(), o.jobs, o.runsPerWorker,
      [&](std::size_t k) {
        // Keeps the game's log lines off the error stream, where the progress bar is drawn.
        engine::Debug::echoToStderr = false;
        if (o.beforeRun) o.beforeRun(jobs[k].record, jobs[k].seed);
        return RunLine(PlayRecord(jobs[k].record, jobs[k].seed, jobs[k].bot, o.upgrades));
      },
      [&](std::size_t k, const std::string& text, const std::string& crash) {
        // Filled from the job first, so a run whose worker died can still be told by its record,
        // seed and bot.
        BalanceRun r;
        r.record = jobs[k].record;
        r.seed = jobs[k].seed;
        r.bot = jobs[k].bot;
        // An answer counts only if it reads and no crash was reported. Otherwise the run stays in
        // the report with the crash as its reason, or with "crashed (no answer)" when there is no
        // text for it.
        if (auto parsed = ReadRunLine(text); parsed && crash.empty()) r = *parsed;
        else r.reason = crash.empty() ? "crashed (no answer)" : crash;
        results[k] = r;
        ++done;
        if (o.progress) Progress(err, done, jobs.size());
      },
      error);
  // A report of only some of the runs would pass for the whole.
  if (!ran) {
    err << "\nshelfsort balance: " << error << "\n";
    return 1;
  }
  report.runs = std::move(results);
  if (!WriteReport(report, o.outDir, error)) {
    err << "shelfsort balance: " << error << "\n";
    return 1;
  }
  out << "balance: " << Counted(report.runs.size(), "run") << " of " << Counted(o.records.size(), "record") << " by "
      << Counted(o.bots.size(), "bot") << " written to " << o.outDir << " (balance.json, balance.csv, balance.html)\n";
  return 0;
}

// Joins the shares only if together they hold each run of the whole exactly once. It compares
// every report with the first, puts each run under its number in the whole, then checks the count
// of each share and that no share is absent.
std::optional<BalanceReport> MergeReports(const std::vector<BalanceReport>& shards, const std::vector<std::string>& names,
                                          std::string& error) {
  if (shards.empty() || names.size() != shards.size()) {
    error = "no shards to merge";
    return std::nullopt;
  }
  // A report without a shard text counts as share 1/1, so a single whole report passes through the
  // merge as it is.
  auto shareOf = [](const BalanceReport& r, int& k, int& n) {
    if (r.shard.empty()) k = n = 1;
    else if (!ParseShard(r.shard, k, n)) return false;
    return true;
  };
  const BalanceReport& first = shards[0];
  int k0 = 0, n = 0;
  if (!shareOf(first, k0, n)) {
    error = "\"" + names[0] + "\" names no share K/N";
    return std::nullopt;
  }
  // Run i of the whole (by bot, record, then seed) belongs to share i % N + 1.
  std::map<int, std::int64_t> place;  // record -> its place in the list
  for (std::size_t i = 0; i < first.records.size(); ++i) place.emplace(first.records[i], static_cast<std::int64_t>(i));
  const auto seeds = static_cast<std::int64_t>(first.seeds);
  // With three records and ten seeds a bot has 30 runs, and two bots make a total of 60. The
  // products are taken in 64 bits because large lists and seed counts could pass the range of int.
  const auto perBot = static_cast<std::int64_t>(first.records.size()) * seeds;
  const auto total = static_cast<std::int64_t>(first.bots.size()) * perBot;
  // Keyed by run number, so a repeated run shows up on insertion and walking the map gives the
  // order of an unsharded play. The pointers lead into `shards`, which outlives the map.
  std::map<std::int64_t, const BalanceRun*> runs;
  // For each share, the index of the report that brought it, or -1 for none yet. Shares count from
  // 1, so entry 0 stays unused.
  std::vector<int> given(static_cast<std::size_t>(n) + 1, -1);
  for (std::size_t s = 0; s < shards.size(); ++s) {
    const BalanceReport& r = shards[s];
    const std::string who = "\"" + names[s] + "\"";
    if (r.content != first.content || r.seeds != first.seeds || r.records != first.records || r.game != first.game ||
        r.bots != first.bots || !(r.upgrades == first.upgrades)) {
      error = who + " was played by another game, on other content, records, seeds or bots, or with other upgrade levels than \"" +
              names[0] + "\"";
      return std::nullopt;
    }
    int k = 0, count = 0;
    if (!shareOf(r, k, count) || count != n) {
      error = who + " is share " + (r.shard.empty() ? "1/1" : r.shard) + ", but \"" + names[0] + "\" is a share of " +
              std::to_string(n);
      return std::nullopt;
    }
    // The stored index lets the message name both reports that claim the share.
    if (given[static_cast<std::size_t>(k)] >= 0) {
      error = "share " + std::to_string(k) + "/" + std::to_string(n) + " is given twice (\"" +
              names[static_cast<std::size_t>(given[static_cast<std::size_t>(k)])] + "\" and " + who + ")";
      return std::nullopt;
    }
    given[static_cast<std::size_t>(k)] = static_cast<int>(s);
    std::int64_t held = 0;
    for (const BalanceRun& run : r.runs) {
      const auto at = place.find(run.record);
      const auto bot = std::find(r.bots.begin(), r.bots.end(), run.bot);
      const std::string which = run.bot + " bot, record " + std::to_string(run.record) + " seed " + std::to_string(run.seed);
      if (at == place.end() || bot == r.bots.end() || run.seed < 1 || run.seed > static_cast<unsigned>(r.seeds)) {
        error = who + " holds a run (" + which + ") outside its bots, records and seeds";
        return std::nullopt;
      }
      // The number RunBalance gave this run: with 30 runs per bot and ten seeds, the second bot's
      // third record with seed 4 is 30 + 20 + 3 = 53. The check above has already ruled out seed
      // 0, which would wrap in the unsigned subtraction.
      const std::int64_t i = (bot - r.bots.begin()) * perBot + at->second * seeds + (run.seed - 1);
      // Run 53 of a four-way split leaves remainder 1, so it may only come from share 2/4.
      if (i % n != k - 1) {
        error = who + " holds a run (" + which + ") of another share than " + std::to_string(k) + "/" + std::to_string(n);
        return std::nullopt;
      }
      if (!runs.emplace(i, &run).second) {
        error = who + " holds the run of " + which + " twice";
        return std::nullopt;
      }
      ++held;
    }
    // How many numbers below `total` fall to share k. Of 10 runs in four shares, share 1 holds 0,
    // 4 and 8, (10 - 1) / 4 + 1 = 3, and share 3 holds 2 and 6. A share beyond the last run
    // expects none: of 2 runs, share 3/4 gets 0.
    const std::int64_t expected = total > k - 1 ? (total - k) / n + 1 : 0;
    if (held != expected) {
      error = who + " holds " + std::to_string(held) + " of the " + std::to_string(expected) + " runs of share " +
              std::to_string(k) + "/" + std::to_string(n);
      return std::nullopt;
    }
  }
  // Collects all absent shares before refusing, so one message tells everything that still has to
  // be supplied.
  std::string missing;
  for (int k = 1; k <= n; ++k)
    if (given[static_cast<std::size_t>(k)] < 0) missing += (missing.empty() ? "" : ", ") + std::to_string(k) + "/" + std::to_string(n);
  if (!missing.empty()) {
    error = "share(s) " + missing + " missing: every share 1/" + std::to_string(n) + " to " + std::to_string(n) + "/" +
            std::to_string(n) + " is needed once";
    return std::nullopt;
  }
  BalanceReport merged;
  merged.game = first.game;
  merged.content = first.content;
  merged.records = first.records;
  merged.seeds = first.seeds;
  merged.bots = first.bots;
  merged.upgrades = first.upgrades;
  // Copies the runs in numbered order. The shard text is left unset, since the result stands for
  // the whole.
  for (const auto& [i, run] : runs) merged.runs.push_back(*run);
  return merged;
}

// Reads balance.json from each folder and stops at the first one that does not read, before
// anything is written. As in RunBalance, 2 means unusable input and 1 a failed write.
int RunMerge(const std::vector<std::string>& dirs, const std::string& outDir, std::ostream& out, std::ostream& err) {
  std::vector<BalanceReport> shards;
  std::vector<std::string> names;
  for (const auto& dir : dirs) {
    const std::string path = (std::filesystem::path(dir) / "balance.json").string();
    auto text = engine::Files::ReadText(path);
    if (!text) {
      err << "shelfsort balance merge: cannot read \"" << path << "\"\n";
      return 2;
    }
    std::string error;
    auto report = ReadReportJson(*text, error);
    if (!report) {
      err << "shelfsort balance merge: \"" << path << "\": " << error << "\n";
      return 2;
    }
    shards.push_back(std::move(*report));
    // Kept in step with `shards`: MergeReports needs one name per report and uses it in its
    // messages.
    names.push_back(dir);
  }
  std::string error;
  auto merged = MergeReports(shards, names, error);
  if (!merged) {
    err << "shelfsort balance merge: " << error << "\n";
    return 2;
  }
  if (!WriteReport(*merged, outDir, error)) {
    err << "shelfsort balance merge: " << error << "\n";
    return 1;
  }
  out << "balance merge: " << Counted(merged->runs.size(), "run") << " of " << Counted(merged->records.size(), "record")
      << " written to " << outDir << "\n";
  return 0;
}

}  // namespace tools
