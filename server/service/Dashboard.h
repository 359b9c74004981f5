#pragma once
// The studio's figures per app, from the stored reports: activity per day, the level funnel, the
// most frequent error reports and the levels with low frame-rate reports. The same figures feed
// the JSON under /api/ and the dashboard page.
#include <string>

#include <nlohmann/json.hpp>

#include "server/core/AppsConfig.h"
#include "server/store/Store.h"

namespace backend {

nlohmann::ordered_json AppsJson(const AppsConfig& apps);
// [{day, users, sessions, median_session_seconds}], oldest day first.
nlohmann::ordered_json DailyJson(Store& store, const AppConfig& app);
// [{level, starts, completes, fails, completion_rate, median_duration, mean_try_count}], by level.
nlohmann::ordered_json FunnelJson(Store& store, const AppConfig& app);
// [{type, message, count}], most frequent first (at most 20).
nlohmann::ordered_json ErrorsJson(Store& store, const AppConfig& app);
// [{level, reports, min_fps, mean_fps}], by level.
nlohmann::ordered_json LowFpsJson(Store& store, const AppConfig& app);

std::string DashboardHtml(Store& store, const AppsConfig& apps, const AppConfig& app);

// Text made safe inside HTML.
std::string HtmlEscape(const std::string& text);
// The median of sorted values (the mean of the middle two for an even count); 0 for none.
double Median(const std::vector<double>& sorted);

}  // namespace backend
