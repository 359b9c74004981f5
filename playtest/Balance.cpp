#include "playtest/Balance.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <set>
#include <sstream>
#include <thread>
#include <tuple>

#include <nlohmann/json.hpp>

#include "content/scenes/AutoPlayer.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/io/Files.h"
#include "engine/io/Resources.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Workers.h"
#include "playtest/GameStatics.h"
#include "playtest/Recording.h"

namespace tools {

namespace {
using json = nlohmann::ordered_json;
constexpr int kReportFormat = 1;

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

double Sd(const std::vector<double>& v) {
  if (v.size() < 2) return 0;
  const double m = Mean(v);
  double s = 0;
  for (double x : v) s += (x - m) * (x - m);
  return std::sqrt(s / static_cast<double>(v.size() - 1));
}

json RunJson(const BalanceRun& r) {
  return json{{"bot", r.bot},       {"record", r.record}, {"seed", r.seed},     {"won", r.won},
              {"reason", r.reason}, {"placements", r.placements}, {"score", r.score},
              {"seconds", r.seconds}};
}

std::optional<BalanceRun> RunFromJson(const json& j) {
  if (!j.is_object()) return std::nullopt;
  for (const char* k : {"record", "seed", "placements", "score"})
    if (!j.contains(k) || !j[k].is_number_integer()) return std::nullopt;
  if (!j.contains("won") || !j["won"].is_boolean() || !j.contains("seconds") || !j["seconds"].is_number() ||
      !j.contains("reason") || !j["reason"].is_string())
    return std::nullopt;
  BalanceRun r;
  // Reports from before the bots had names were all played by the greedy one.
  if (j.contains("bot")) {
    if (!j["bot"].is_string() || !content::IsBotName(j["bot"].get<std::string>())) return std::nullopt;
    r.bot = j["bot"].get<std::string>();
  }
  r.record = j["record"].get<int>();
  r.seed = j["seed"].get<unsigned>();
  r.won = j["won"].get<bool>();
  r.reason = j["reason"].get<std::string>();
  r.placements = j["placements"].get<int>();
  r.score = j["score"].get<int>();
  r.seconds = j["seconds"].get<double>();
  return r;
}

std::string Fixed(double v, int digits) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", digits, v);
  return buf;
}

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
  const int w = 40 + 28 * static_cast<int>(std::max<std::size_t>(rows.size(), 1)), h = 220, top = 30, bottom = 190;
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
    const double barH = std::clamp(v, 0.0, maxValue) * scale;
    const int x = 36 + 28 * static_cast<int>(i);
    o << "<rect class=\"bar\" data-record=\"" << r.record << "\" x=\"" << x << "\" y=\"" << Fixed(bottom - barH, 1)
      << "\" width=\"20\" height=\"" << Fixed(barH, 1) << "\"><title>record " << r.record << ": "
      << Fixed(v, 2) << unit << "</title></rect>\n";
    if (whiskers) {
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

void Progress(std::ostream& err, std::size_t done, std::size_t total) {
  const int width = 30;
  const int filled = total ? static_cast<int>(done * width / total) : width;
  err << "\rbalance [" << std::string(static_cast<std::size_t>(filled), '#')
      << std::string(static_cast<std::size_t>(width - filled), '.') << "] " << done << "/" << total << " runs"
      << (done == total ? "\n" : "") << std::flush;
}
}  // namespace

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
    if (a < 1 || b < a || b - a > 100000) return std::nullopt;
    for (int r = a; r <= b; ++r)
      if (seen.insert(r).second) out.push_back(r);
  }
  if (out.empty()) return std::nullopt;
  std::sort(out.begin(), out.end());
  return out;
}

bool ParseShard(const std::string& text, int& index, int& count) {
  const auto slash = text.find('/');
  if (slash == std::string::npos) return false;
  if (!ParseInt(std::string_view(text).substr(0, slash), index) ||
      !ParseInt(std::string_view(text).substr(slash + 1), count))
    return false;
  return count >= 1 && index >= 1 && index <= count;
}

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

int LevelRecordCount() {
  auto j = engine::Resources::LoadJson("LevelDataList");
  if (!j || !j->is_object()) return 0;
  const auto data = j->find("data");
  if (data == j->end() || !data->is_object()) return 0;
  const auto levels = data->find("levels");
  return levels != data->end() && levels->is_array() ? static_cast<int>(levels->size()) : 0;
}

BalanceRun PlayRecord(int record, unsigned seed, const std::string& bot) {
  engine::Engine::Reset();
  ResetGameStatics();
  const std::string dir = engine::platform::DataFolder::NewScratchFolder("shelfsort-balance");
  engine::Application::SetPersistentDataPath(dir);
  content::AutoPlayOptions options;
  options.firstLevel = record;
  options.levels = 1;
  options.seed = seed;
  options.bot = bot;
  std::ostringstream quiet;
  const auto results = content::AutoPlay(options, quiet);
  engine::Engine::Reset();
  std::error_code ec;
  if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  BalanceRun r;
  r.record = record;
  r.seed = seed;
  r.bot = bot;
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
      const double n = s.runs, z = 1.96, p = s.wins / n;
      const double denom = 1 + z * z / n;
      const double centre = (p + z * z / (2 * n)) / denom;
      const double half = z * std::sqrt(p * (1 - p) / n + z * z / (4 * n * n)) / denom;
      s.winRate = p;
      s.winLow = std::max(0.0, centre - half);
      s.winHigh = std::min(1.0, centre + half);
      s.placementsMean = Mean(placements);
      s.placementsSd = Sd(placements);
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

std::string ReportJson(const BalanceReport& report) {
  json j{{"format", kReportFormat}, {"game", report.game}, {"content", report.content},
         {"records", report.records}, {"seeds", report.seeds}, {"bots", report.bots}};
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
    << (several ? "bots " : "bot ") << botNames << ", " << report.seeds << " seeds per record, " << report.runs.size()
    << " runs" << (report.shard.empty() ? "" : ", shard " + Escape(report.shard)) << "</p>\n";
  if (several) {
    // The skill gap: the same record and seeds in the hands of each bot.
    o << "<h2>Bots side by side</h2>\n<table id=\"bots\"><tr><th>record</th>";
    for (const auto& b : report.bots) o << "<th>" << Escape(b) << " win rate</th>";
    o << "<th>gap (" << Escape(report.bots.back()) << " − " << Escape(report.bots.front()) << ")</th></tr>\n";
    const std::size_t n = report.records.size();
    for (std::size_t k = 0; k < n; ++k) {
      o << "<tr><td>" << report.records[k] << "</td>";
      for (std::size_t b = 0; b < report.bots.size(); ++b) o << "<td>" << Fixed(100 * all[b * n + k].winRate, 1) << "%</td>";
      o << "<td>" << Fixed(100 * (all[(report.bots.size() - 1) * n + k].winRate - all[k].winRate), 1) << " points</td></tr>\n";
    }
    o << "</table>\n";
  }
  for (const std::string& bot : report.bots) {
    std::vector<RecordSummary> rows;
    for (const auto& r : all)
      if (r.bot == bot) rows.push_back(r);
    const std::string suffix = several ? "-" + bot : "";
    if (several) o << "<h2>" << Escape(bot) << " bot</h2>\n";
    o << BarChart("winrate" + suffix, "Win rate per record (bars: share of runs won; whiskers: 95% interval)", "", rows,
                  [](const RecordSummary& r) { return r.winRate; }, true, 1.0);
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

std::optional<BalanceReport> ReadReportJson(const std::string& text, std::string& error) {
  json j = json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    error = "not a JSON object";
    return std::nullopt;
  }
  if (!j.contains("format") || !j["format"].is_number_integer() || j["format"].get<int>() != kReportFormat) {
    error = "not a balance report of format " + std::to_string(kReportFormat);
    return std::nullopt;
  }
  if (!j.contains("records") || !j["records"].is_array() || !j.contains("runs") || !j["runs"].is_array() ||
      !j.contains("seeds") || !j["seeds"].is_number_integer()) {
    error = "lacks its records, seeds or runs";
    return std::nullopt;
  }
  BalanceReport r;
  r.game = j.value("game", "");
  r.content = j.value("content", "");
  r.seeds = j["seeds"].get<int>();
  r.shard = j.value("shard", "");
  if (j.contains("bots")) {
    r.bots.clear();
    if (!j["bots"].is_array()) {
      error = "its bots are not a list";
      return std::nullopt;
    }
    for (const auto& b : j["bots"]) {
      if (!b.is_string() || !content::IsBotName(b.get<std::string>())) {
        error = "names a bot that does not exist: " + b.dump(-1, ' ', false, json::error_handler_t::replace);
        return std::nullopt;
      }
      r.bots.push_back(b.get<std::string>());
    }
  }
  for (const auto& x : j["records"]) {
    if (!x.is_number_integer()) {
      error = "a record number is not an integer";
      return std::nullopt;
    }
    r.records.push_back(x.get<int>());
  }
  for (const auto& x : j["runs"]) {
    auto run = RunFromJson(x);
    if (!run) {
      error = "a run does not read: " + x.dump(-1, ' ', false, json::error_handler_t::replace);
      return std::nullopt;
    }
    r.runs.push_back(*run);
  }
  return r;
}

bool WriteReport(const BalanceReport& report, const std::string& dir, std::string& error) {
  std::error_code ec;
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
  report.game = engine::Application::version;
  report.content = ContentDigest();
  report.records = o.records;
  report.seeds = o.seeds;
  report.bots = o.bots;
  if (o.shardCount > 1) report.shard = std::to_string(o.shardIndex) + "/" + std::to_string(o.shardCount);

  struct Job {
    std::string bot;
    int record;
    unsigned seed;
  };
  std::vector<Job> jobs;
  std::size_t i = 0;
  for (const std::string& bot : o.bots)
    for (int record : o.records)
      for (int s = 1; s <= o.seeds; ++s, ++i)
        if (static_cast<int>(i % static_cast<std::size_t>(o.shardCount)) == o.shardIndex - 1)
          jobs.push_back({bot, record, static_cast<unsigned>(s)});

  const int workers = std::max(1, o.jobs > 0 ? o.jobs : static_cast<int>(std::thread::hardware_concurrency()));
  std::vector<BalanceRun> results(jobs.size());
  std::size_t done = 0;
  out.flush();
  err.flush();
  if (o.progress) Progress(err, 0, jobs.size());
  const auto play = [&](std::size_t k) {
    engine::Debug::echoToStderr = false;
    return RunJson(PlayRecord(jobs[k].record, jobs[k].seed, jobs[k].bot)).dump() + "\n";
  };
  const auto collect = [&](std::size_t k, engine::platform::Workers::Outcome outcome) {
    BalanceRun r;
    r.record = jobs[k].record;
    r.seed = jobs[k].seed;
    r.bot = jobs[k].bot;
    json j = json::parse(outcome.text, nullptr, false);
    if (auto parsed = RunFromJson(j); parsed && outcome.finished) r = *parsed;
    else r.reason = outcome.finished ? "crashed (exit 0)" : outcome.failure;  // ended without a whole answer
    results[k] = r;
    ++done;
    if (o.progress) Progress(err, done, jobs.size());
  };
  std::string failure;
  if (!engine::platform::Workers::Run(jobs.size(), workers, play, collect, failure)) {
    err << "\nshelfsort balance: " << failure << "\n";
    return 1;
  }
  report.runs = std::move(results);
  std::string error;
  if (!WriteReport(report, o.outDir, error)) {
    err << "shelfsort balance: " << error << "\n";
    return 1;
  }
  out << "balance: " << report.runs.size() << " runs of " << o.records.size() << " records by " << o.bots.size()
      << (o.bots.size() == 1 ? " bot" : " bots") << " written to "
      << o.outDir << " (balance.json, balance.csv, balance.html)\n";
  return 0;
}

int RunMerge(const std::vector<std::string>& dirs, const std::string& outDir, std::ostream& out, std::ostream& err) {
  BalanceReport merged;
  std::set<int> records;
  // By bot (in the report's order), record and seed: the order of an unsharded run.
  std::map<std::tuple<std::size_t, int, unsigned>, BalanceRun> runs;
  for (std::size_t k = 0; k < dirs.size(); ++k) {
    const std::string path = (std::filesystem::path(dirs[k]) / "balance.json").string();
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
    if (k == 0) {
      merged.game = report->game;
      merged.content = report->content;
      merged.seeds = report->seeds;
      merged.bots = report->bots;
    } else if (report->content != merged.content || report->seeds != merged.seeds || report->bots != merged.bots) {
      err << "shelfsort balance merge: \"" << path << "\" was played on other content, seeds or bots than \""
          << dirs[0] << "\"\n";
      return 2;
    }
    records.insert(report->records.begin(), report->records.end());
    for (const auto& r : report->runs) {
      const auto bot = std::find(merged.bots.begin(), merged.bots.end(), r.bot);
      if (bot == merged.bots.end()) {
        err << "shelfsort balance merge: \"" << path << "\" holds a run of the " << r.bot
            << " bot, which its report does not list\n";
        return 2;
      }
      runs[{static_cast<std::size_t>(bot - merged.bots.begin()), r.record, r.seed}] = r;
    }
  }
  merged.records.assign(records.begin(), records.end());
  for (const auto& [key, r] : runs) merged.runs.push_back(r);
  std::string error;
  if (!WriteReport(merged, outDir, error)) {
    err << "shelfsort balance merge: " << error << "\n";
    return 1;
  }
  out << "balance merge: " << merged.runs.size() << " runs of " << merged.records.size() << " records written to "
      << outDir << "\n";
  return 0;
}

}  // namespace tools
