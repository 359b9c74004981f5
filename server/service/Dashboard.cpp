/*
 * Reduces the stored reports of one app to figures and draws them as a web page. Each figure
 * function runs its SQL with the app id as parameter, converts the text cells and returns JSON in
 * which null means there is nothing to compute from. DashboardHtml calls the same functions the
 * /api paths use, so page and API agree on how a figure is made. Text from the store goes through
 * HtmlEscape before it enters the page.
 */
#include "server/service/Dashboard.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace backend {

namespace {

using nlohmann::ordered_json;

// Store cells arrive as text. Empty, non-numeric or out-of-range text gives 0, so one odd cell
// does not fail the whole query; "12abc" reads as 12.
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
    // At most 15 digits, which fit a long long, so stoll cannot throw here. A longer run of digits
    // sorts as text.
    if (s.empty() || s.size() > 15) return false;
    for (char c : s)
      if (c < '0' || c > '9') return false;
    out = std::stoll(s);
    return true;
  };
  long long x = 0, y = 0;
  bool nx = num(a, x), ny = num(b, y);
  // "7" and "07" are the same number; the text then decides, since a map using this order would
  // otherwise merge them into one level.
  if (nx && ny) return x < y || (x == y && a < b);
  // Exactly one is a number, and it goes first: "2", "10", "bonus".
  if (nx != ny) return nx;
  return a < b;
}

// Rounds by scaling: 0.66667 with 4 digits becomes 6666.7, then 6667, then 0.6667.
double Round(double v, int digits) {
  double f = std::pow(10.0, digits);
  return std::round(v * f) / f;
}

// Text beyond 63 characters is cut off, not written past the buffer.
std::string Fmt(const char* format, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
}

// Shows a null figure as a dash, to tell "no data" from a real 0. The scale turns a rate into a
// percentage: 0.75 with 100 and "%.0f%%" prints 75%.
std::string OrDash(const ordered_json& v, const char* format, double scale = 1.0) {
  return v.is_null() ? "&ndash;" : Fmt(format, v.get<double>() * scale);
}

}  // namespace

// The list must already be sorted; it is not checked. {10, 20, 40} gives 20 and {10, 20, 40, 50}
// gives 30. Empty gives 0, so callers that want null test for that first.
double Median(const std::vector<double>& v) {
  if (v.empty()) return 0;
  std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

// Escapes both kinds of quotes, so the result fits inside a quoted attribute as well as between
// tags. Other bytes are copied as they are, which keeps UTF-8 intact.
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

// Lists only the id and the test name; the app's secret must not appear in this answer.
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

ordered_json DailyJson(Store& store, const AppConfig& app) {
  // Keyed by day, so the two queries below meet in one entry and the output comes in the text
  // order of the days.
  std::map<std::string, ordered_json> days;
  for (const auto& r : store.Read("SELECT day, COUNT(DISTINCT device_key) FROM reports WHERE app_id = $1"
                                  " GROUP BY day ORDER BY day",
                                  {app.id})) {
    // A report of any kind makes a day. The session figures start as 0 and null and stay so on a
    // day without sessions.
    auto& d = days[r[0]];
    d["day"] = r[0];
    d["users"] = ToInt(r[1]);
    d["sessions"] = 0;
    d["median_session_seconds"] = nullptr;
  }
  std::map<std::string, std::vector<double>> durations;
  // The order by duration within a day is what Median needs; no sort follows.
  for (const auto& r : store.Read("SELECT day, duration FROM reports WHERE app_id = $1 AND kind = 'SESSION'"
                                  " ORDER BY day, duration",
                                  {app.id}))
    durations[r[0]].push_back(ToNum(r[1]));
  for (auto& [day, list] : durations) {
    auto& d = days[day];
    // The two reads are separate, so a report stored between them can bring a day the first did
    // not see. It gets the missing members here, because DashboardHtml reads them without a test.
    if (!d.contains("day")) {
      d["day"] = day;
      d["users"] = 0;
    }
    d["sessions"] = list.size();
    d["median_session_seconds"] = Round(Median(list), 1);
  }
  ordered_json out = ordered_json::array();
  for (auto& [day, d] : days) out.push_back(std::move(d));
  return out;
}

// Counts progression reports per level in one pass, then derives the rates. With 4 starts, 3
// completes at tries 1, 2 and 4, and 1 fail, the completion rate is 0.75 and the mean try count 7
// / 3 = 2.33.
ordered_json FunnelJson(Store& store, const AppConfig& app) {
  struct Level {
    int64_t starts = 0, completes = 0, fails = 0, tries = 0;
    std::vector<double> durations;
  };
  // The comparator makes the map, and so the table and the chart, run in level order.
  std::map<std::string, Level, decltype(&LevelLess)> levels(&LevelLess);
  for (const auto& r : store.Read("SELECT level, type, try_count, duration FROM reports"
                                  " WHERE app_id = $1 AND kind = 'PROGRESSION'",
                                  {app.id})) {
    // Creates the level on first sight, even for a type that is counted nowhere below; such a
    // level shows zeros.
    Level& l = levels[r[0]];
    const std::string& type = r[1];
    if (type == "start") {
      ++l.starts;
    } else if (type == "complete" || type == "fail") {
      (type == "complete" ? l.completes : l.fails) += 1;
      // Tries count only for wins, while the duration on the next line is taken from fails too.
      if (type == "complete") l.tries += ToInt(r[2]);
      l.durations.push_back(ToNum(r[3]));
    }
  }
  ordered_json out = ordered_json::array();
  for (auto& [name, l] : levels) {
    // The query has no ORDER BY, so the list is sorted here for Median.
    std::sort(l.durations.begin(), l.durations.end());
    ordered_json j;
    j["level"] = name;
    j["starts"] = l.starts;
    j["completes"] = l.completes;
    j["fails"] = l.fails;
    // Null without starts, which avoids a division by zero. Reports are counted, not matched in
    // pairs, so the rate can pass 1: 3 completes on 2 starts give 1.5.
    j["completion_rate"] = l.starts ? ordered_json(Round(double(l.completes) / double(l.starts), 4)) : ordered_json();
    j["median_duration"] = l.durations.empty() ? ordered_json() : ordered_json(Round(Median(l.durations), 1));
    // Tries it takes to win: the try count reported with each completion.
    j["mean_try_count"] = l.completes ? ordered_json(Round(double(l.tries) / double(l.completes), 2)) : ordered_json();
    out.push_back(std::move(j));
  }
  return out;
}

ordered_json ErrorsJson(Store& store, const AppConfig& app) {
  ordered_json out = ordered_json::array();
  // Equal messages of one type form one row. The message is the second sort key, so that ties at
  // the limit of 20 do not depend on the database's order alone.
  for (const auto& r : store.Read("SELECT type, detail, COUNT(*) AS n FROM reports WHERE app_id = $1"
                                  " AND kind = 'MONITORING' AND type IN ('error', 'exception')"
                                  " GROUP BY type, detail ORDER BY n DESC, detail LIMIT 20",
                                  {app.id})) {
    ordered_json j;
    j["type"] = r[0];
    j["message"] = r[1];
    j["count"] = ToInt(r[2]);
    out.push_back(std::move(j));
  }
  return out;
}

ordered_json LowFpsJson(Store& store, const AppConfig& app) {
  std::vector<SqlRow> rows = store.Read(
      "SELECT level, COUNT(*), MIN(value), AVG(value) FROM reports WHERE app_id = $1"
      " AND kind = 'MONITORING' AND type = 'low_avg_fps' GROUP BY level",
      {app.id});
  // Sorted here and not in SQL, where levels are texts and "10" would come before "2".
  std::sort(rows.begin(), rows.end(), [](const SqlRow& a, const SqlRow& b) { return LevelLess(a[0], b[0]); });
  ordered_json out = ordered_json::array();
  for (const auto& r : rows) {
    ordered_json j;
    j["level"] = r[0];
    j["reports"] = ToInt(r[1]);
    j["min_fps"] = Round(ToNum(r[2]), 1);
    j["mean_fps"] = Round(ToNum(r[3]), 1);
    out.push_back(std::move(j));
  }
  return out;
}

namespace {

// Starts, completes and fails per level as grouped bars, drawn on the server: the page needs no
// script.
std::string FunnelChart(const ordered_json& funnel) {
  if (funnel.empty()) return "<p class=\"none\">No level played yet.</p>";
  const int group = 54, barW = 14, height = 200, top = 16, left = 40;
  // Starts at 1 so that levels with nothing but zeros do not cause a division by zero below.
  int64_t maxV = 1;
  for (const auto& l : funnel)
    maxV = std::max({maxV, l["starts"].get<int64_t>(), l["completes"].get<int64_t>(), l["fails"].get<int64_t>()});
  // Rounds up to a multiple of 4: a maximum of 5 becomes 8, and the grid reads 0, 2, 4, 6, 8.
  maxV = (maxV + 3) / 4 * 4;  // whole numbers on the four grid lines
  // 54 pixels a level, but at least 360 to leave room for the legend: 5 levels need 320 and get
  // 360, 6 get 374.
  int width = std::max(left + group * static_cast<int>(funnel.size()) + 10, 360);
  std::string s = "<svg id=\"funnel-chart\" xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) +
                  "\" height=\"" + std::to_string(height + top + 40) + "\" role=\"img\" aria-label=\"level funnel\">";
  for (int i = 0; i <= 4; ++i) {
    // SVG's y grows downwards, so the zero line lies at 216 and the top one at 16, 50 pixels
    // apart.
    int y = top + height - height * i / 4;
    s += "<line x1=\"" + std::to_string(left) + "\" x2=\"" + std::to_string(width) + "\" y1=\"" + std::to_string(y) +
         "\" y2=\"" + std::to_string(y) + "\" class=\"grid\"/>";
    s += "<text x=\"" + std::to_string(left - 6) + "\" y=\"" + std::to_string(y + 4) + "\" class=\"axis\">" +
         Fmt("%.0f", double(maxV) * i / 4) + "</text>";
  }
  // These names are the JSON members FunnelJson writes and also the CSS classes of the page; a
  // change has to be made in all three places.
  const char* kinds[] = {"starts", "completes", "fails"};
  int x = left + 6;
  for (const auto& l : funnel) {
    for (int k = 0; k < 3; ++k) {
      int64_t v = l[kinds[k]].get<int64_t>();
      // Scaled to the rounded maximum: 3 of 8 gives 75 pixels, and the bar starts at y = 216 - 75
      // = 141 to stand on the zero line.
      int h = static_cast<int>(double(height) * double(v) / double(maxV));
      s += "<rect class=\"" + std::string(kinds[k]) + "\" x=\"" + std::to_string(x + k * barW) + "\" y=\"" +
           std::to_string(top + height - h) + "\" width=\"" + std::to_string(barW - 2) + "\" height=\"" +
           std::to_string(h) + "\"><title>" + kinds[k] + ": " + std::to_string(v) + "</title></rect>";
    }
    // Centred under the three bars, 21 pixels in. The bars take 42 of the 54 pixels, and the rest
    // separates the levels.
    s += "<text x=\"" + std::to_string(x + barW * 3 / 2) + "\" y=\"" + std::to_string(top + height + 18) +
         "\" class=\"label\">" + HtmlEscape(l["level"].get<std::string>()) + "</text>";
    x += group;
  }
  s += "<text x=\"" + std::to_string(left) + "\" y=\"" + std::to_string(top + height + 36) +
       "\" class=\"legend\"><tspan class=\"starts-t\">&#9632; starts</tspan>  <tspan class=\"completes-t\">&#9632; "
       "completes</tspan>  <tspan class=\"fails-t\">&#9632; fails</tspan></text>";
  s += "</svg>";
  return s;
}

}  // namespace

std::string DashboardHtml(Store& store, const AppsConfig& apps, const AppConfig& app) {
  // The figures are read before any text is built. If a read throws, no page is returned and the
  // caller can still send a clean error.
  ordered_json daily = DailyJson(store, app), funnel = FunnelJson(store, app), errors = ErrorsJson(store, app),
               lowfps = LowFpsJson(store, app);
  std::string h;
  // Styles stand inline and there is no script, because the Content-Security-Policy sent with the
  // page allows inline styles and nothing else.
  h += "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>shelfsort telemetry: " +
       HtmlEscape(app.id) + "</title><style>"
       "body{font-family:sans-serif;margin:24px;color:#222;background:#fafafa}"
       "h1{font-size:22px}h2{font-size:17px;margin-top:28px}"
       "table{border-collapse:collapse;background:#fff}td,th{border:1px solid #ccc;padding:4px 10px;text-align:right}"
       "th{background:#eee}td.t{text-align:left}.none{color:#777}nav a{margin-right:12px}"
       ".grid{stroke:#ddd}.axis{font-size:11px;text-anchor:end;fill:#555}.label{font-size:12px;text-anchor:middle}"
       ".legend{font-size:12px}.starts{fill:#4a7bd0}.completes{fill:#3aa657}.fails{fill:#d0504a}"
       ".starts-t{fill:#4a7bd0}.completes-t{fill:#3aa657}.fails-t{fill:#d0504a}"
       "</style></head><body>";
  h += "<h1>Telemetry of <span id=\"app\">" + HtmlEscape(app.id) + "</span></h1>";
  // With a single app there is nothing to switch to. The links carry no token, hence the note that
  // follows them.
  if (apps.apps().size() > 1) {
    h += "<nav>";
    for (const auto& a : apps.apps()) h += "<a href=\"?app=" + HtmlEscape(a.id) + "\">" + HtmlEscape(a.id) + "</a>";
    h += "</nav><p class=\"none\">(add the token to the address, or send it as a header)</p>";
  }

  h += "<h2>Users and sessions per day</h2>";
  if (daily.empty()) {
    h += "<p class=\"none\">No report yet.</p>";
  } else {
    h += "<table id=\"daily\"><tr><th>day</th><th>users</th><th>sessions</th><th>median session (s)</th></tr>";
    for (const auto& d : daily)
      h += "<tr><td class=\"t\">" + HtmlEscape(d["day"].get<std::string>()) + "</td><td>" +
           std::to_string(d["users"].get<int64_t>()) + "</td><td>" + std::to_string(d["sessions"].get<int64_t>()) +
           "</td><td>" + OrDash(d["median_session_seconds"], "%.1f") + "</td></tr>";
    h += "</table>";
  }

  h += "<h2>Level funnel</h2>" + FunnelChart(funnel);
  // FunnelChart has already printed the message for an empty funnel, so only the table is left
  // out.
  if (!funnel.empty()) {
    h += "<table id=\"funnel\"><tr><th>level</th><th>starts</th><th>completes</th><th>fails</th>"
         "<th>completion rate</th><th>median duration (s)</th><th>mean try count</th></tr>";
    // The level is text from a client and appears twice, in an attribute and in a cell; both
    // places need the escape.
    for (const auto& l : funnel)
      h += "<tr class=\"level\" data-level=\"" + HtmlEscape(l["level"].get<std::string>()) + "\"><td class=\"t\">" +
           HtmlEscape(l["level"].get<std::string>()) + "</td><td>" + std::to_string(l["starts"].get<int64_t>()) +
           "</td><td>" + std::to_string(l["completes"].get<int64_t>()) + "</td><td>" +
           std::to_string(l["fails"].get<int64_t>()) + "</td><td>" + OrDash(l["completion_rate"], "%.0f%%", 100.0) +
           "</td><td>" + OrDash(l["median_duration"], "%.1f") + "</td><td>" + OrDash(l["mean_try_count"], "%.2f") +
           "</td></tr>";
    h += "</table>";
  }

  h += "<h2>Most frequent error reports</h2>";
  if (errors.empty()) {
    h += "<p class=\"none\">No error report.</p>";
  } else {
    h += "<table id=\"errors\"><tr><th>count</th><th>type</th><th>message</th></tr>";
    // Messages come from clients and may hold markup, so they are escaped and show as plain text.
    for (const auto& e : errors)
      h += "<tr><td>" + std::to_string(e["count"].get<int64_t>()) + "</td><td class=\"t\">" +
           HtmlEscape(e["type"].get<std::string>()) + "</td><td class=\"t\">" +
           HtmlEscape(e["message"].get<std::string>()) + "</td></tr>";
    h += "</table>";
  }

  h += "<h2>Levels with low frame-rate reports</h2>";
  if (lowfps.empty()) {
    h += "<p class=\"none\">No low frame-rate report.</p>";
  } else {
    h += "<table id=\"lowfps\"><tr><th>level</th><th>reports</th><th>lowest average fps</th><th>mean fps</th></tr>";
    // These two averages are never null, since a level is listed only if it has a report; they
    // need no dash.
    for (const auto& l : lowfps)
      h += "<tr><td class=\"t\">" + HtmlEscape(l["level"].get<std::string>()) + "</td><td>" +
           std::to_string(l["reports"].get<int64_t>()) + "</td><td>" + Fmt("%.1f", l["min_fps"].get<double>()) +
           "</td><td>" + Fmt("%.1f", l["mean_fps"].get<double>()) + "</td></tr>";
    h += "</table>";
  }
  h += "<p class=\"none\">Store: " + std::string(store.Kind()) + ". The same figures as JSON: /api/daily, "
       "/api/funnel, /api/errors, /api/lowfps (?app=ID).</p></body></html>";
  return h;
}

}  // namespace backend
