#pragma once
// The studio's figures for one app over a range of days, every one of them computed by the
// database (grouped and counted in SQL; what comes back is one row per day, level, variant or
// message, never per report), so a load's memory does not grow with the reports stored. The same
// tables feed the JSON and CSV under /api/ and the dashboard page.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/core/AppsConfig.h"
#include "server/store/Store.h"

namespace backend {

// Days since 1970-01-01, both ends included.
struct DayRange {
  int64_t from = 0, to = 0;
};
// The range a request asks for: `from` and `to` as YYYY-MM-DD, each optional; by default the 30
// days ending on the app's latest day with reports. Nothing: `error` says what is wrong.
std::optional<DayRange> ParseRange(Store& store, const AppConfig& app, const std::string& from, const std::string& to,
                                   std::string& error);
// At most this many days in one range.
inline constexpr int64_t kMaxRangeDays = 400;

struct FigureQuery {
  Store& store;
  const AppConfig& app;
  DayRange range;
  int64_t today;  // day number: retention of day N counts only for cohorts at least N days old
};

// One table of figures: named columns, a row per day, cohort, level, variant or message.
struct FigureTable {
  std::string name;   // "daily", "retention", ...: the /api/ path and the CSV's file name
  std::string title;  // the page's heading
  std::vector<std::string> columns;
  std::vector<std::vector<nlohmann::ordered_json>> rows;
};

// Every table's name, in the page's order.
const std::vector<std::string>& FigureNames();
// The named table, or nothing for an unknown name.
std::optional<FigureTable> Figures(const std::string& name, const FigureQuery& q);

nlohmann::ordered_json AppsJson(const AppsConfig& apps);
// Rows as objects keyed by the column names.
nlohmann::ordered_json TableJson(const FigureTable& t);
// RFC 4180 text, the header first. A cell a spreadsheet would take for a formula is quoted with a
// leading apostrophe.
std::string TableCsv(const FigureTable& t);

std::string DashboardHtml(const FigureQuery& q, const AppsConfig& apps);
// The page's answer to a query it cannot show (an unknown app, a day that is no day): the reason and
// a way back, instead of the bare JSON error the figures' API gives.
std::string DashboardErrorHtml(const std::string& message);
std::string LoginHtml(const std::string& message);

// Text made safe inside HTML.
std::string HtmlEscape(const std::string& text);
// The median of sorted values (the mean of the middle two for an even count); 0 for none.
double Median(const std::vector<double>& sorted);
// The 95% Wilson interval of `k` successes in `n` tries: {low, high}; {0, 0} for no tries.
std::pair<double, double> Wilson95(int64_t k, int64_t n);

}  // namespace backend
