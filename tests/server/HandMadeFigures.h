#pragma once
// Four players over 31 days, made by hand, and every dashboard figure they must give. Run against
// either store: the figures are the database's, so both must agree with these counts.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>

#include "ServerFixture.h"
#include "server/service/Dashboard.h"

namespace servertest {

struct FigureClient {
  std::function<Reply(RequestType, const std::string& body)> post;  // signed, to the path of the type
  std::function<Reply(const std::string& pathAndQuery)> get;        // with the admin token
};

// Day B of the data is 40 days ago: every day of it is in the past and within the clock checks.
inline int64_t HandMadeFirstDay() {
  return backend::DayNumber(backend::UtcDay(
             std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
                 .count())) -
         40;
}
// The query that covers all of it.
inline std::string HandMadeRange() {
  return "?app=shelfsort-game&from=" + backend::DayText(HandMadeFirstDay()) +
         "&to=" + backend::DayText(HandMadeFirstDay() + 40);
}

inline void CheckHandMadeFigures(const FigureClient& c) {
  using nlohmann::json;
  const int64_t B = HandMadeFirstDay();
  std::map<std::string, int64_t> orders;
  auto send = [&](RequestType t, const std::string& player, int64_t day, const std::function<void(dm::BaseData&)>& edit = {}) {
    int64_t order = ++orders[player];
    std::string body = RecordBody(t, player, order, "u-" + player, [&](dm::BaseData& b) {
      b.creation_date = day * 86400000 + 3600000 + order;
      // One session a player a day; its id is its start time, as the client makes it.
      b.session_id = day * 86400000 + 1000 * static_cast<int64_t>(player.back() - '0');
      b.app_version = "1.0.0";
      if (edit) edit(b);
    });
    Reply r = c.post(t, body);
    ASSERT_EQ(r.status, 200) << r.body;
  };
  auto level = [&](const std::string& player, int64_t day, const char* type, const char* lv, int tries = 1) {
    send(RequestType::PROGRESSION, player, day, [&](dm::BaseData& b) {
      auto& p = static_cast<dm::ProgressionData&>(b);
      p.type = type;
      p.level = lv;
      p.level_try_count = tries;
      p.level_duration = 10.0 * tries;
    });
  };
  auto event = [&](const std::string& player, int64_t day, const char* type) {
    send(RequestType::EVENT, player, day, [&](dm::BaseData& b) { static_cast<dm::EventData&>(b).type = type; });
  };
  auto error = [&](const std::string& player, int64_t day, const char* type, const char* lv, const char* version) {
    send(RequestType::MONITORING, player, day, [&](dm::BaseData& b) {
      auto& m = static_cast<dm::MonitoringData<std::string>&>(b);
      m.type = type;
      m.level = lv;
      m.app_version = version;
      m.log_data = json{{"log_string", "shelf lost a node"}, {"stack_trace", ""}}.dump();
    });
  };
  // A session's own report: its start time is the session id the other reports carry.
  auto sessionEnd = [&](const std::string& player, int64_t day) {
    send(RequestType::SESSION, player, day, [&](dm::BaseData& b) {
      auto& s = static_cast<dm::SessionData&>(b);
      s.start_time = s.session_id;
      s.duration = 60;
    });
  };

  // p1: installs on B, back on B+1 (its session there ends properly) and B+7.
  // p2: installs on B, back on B+30 only. p3: installs on B+1, back on B+2. p4: installs on B only.
  for (const auto& [player, day] : std::vector<std::pair<std::string, int64_t>>{{"p1", B}, {"p2", B}, {"p3", B + 1}, {"p4", B}}) {
    send(RequestType::USER, player, day);
    send(RequestType::INIT, player, day);
  }
  event("p1", B, "tutorial_start");
  event("p1", B, "tutorial_complete");
  event("p2", B, "tutorial_start");
  event("p3", B + 1, "tutorial_start");
  event("p3", B + 1, "tutorial_complete");
  level("p1", B, "start", "1");
  level("p1", B, "complete", "1");
  level("p1", B + 1, "start", "2");
  level("p1", B + 1, "fail", "2");
  level("p1", B + 1, "start", "2", 2);
  level("p1", B + 1, "complete", "2", 2);
  sessionEnd("p1", B + 1);
  level("p1", B + 7, "start", "3");
  level("p2", B, "start", "1");
  level("p2", B, "fail", "1");
  event("p2", B + 30, "shop_open");
  level("p3", B + 1, "start", "1");
  level("p3", B + 1, "complete", "1");
  sessionEnd("p3", B + 1);
  level("p3", B + 2, "start", "2");
  error("p1", B + 1, "error", "2", "1.0.0");
  error("p1", B + 7, "error", "2", "1.0.0");
  error("p3", B + 2, "error", "2", "1.0.1");
  error("p2", B, "exception", "1", "1.0.0");

  const std::string range = HandMadeRange();
  auto table = [&](const std::string& name) {
    Reply r = c.get("/api/" + name + range);
    EXPECT_EQ(r.status, 200) << name << ": " << r.body;
    return r.json();
  };
  auto day = [&](int64_t d) { return backend::DayText(d); };

  // New and returning players per day.
  json daily = table("daily");
  struct DayRow {
    int64_t day, users, fresh, returning;
  };
  std::vector<DayRow> wantDaily = {{B, 3, 3, 0}, {B + 1, 2, 1, 1}, {B + 2, 1, 0, 1}, {B + 7, 1, 0, 1}, {B + 30, 1, 0, 1}};
  ASSERT_EQ(daily.size(), wantDaily.size()) << daily.dump();
  for (std::size_t i = 0; i < wantDaily.size(); ++i) {
    SCOPED_TRACE(daily[i].dump());
    EXPECT_EQ(daily[i]["day"], day(wantDaily[i].day));
    EXPECT_EQ(daily[i]["users"], wantDaily[i].users);
    EXPECT_EQ(daily[i]["new_users"], wantDaily[i].fresh);
    EXPECT_EQ(daily[i]["returning_users"], wantDaily[i].returning);
  }
  EXPECT_EQ(daily[1]["sessions"], 2);

  // Retention by install cohort: B has p1 (back on days 1 and 7), p2 (day 30), p4 (never).
  json retention = table("retention");
  ASSERT_EQ(retention.size(), 2u) << retention.dump();
  EXPECT_EQ(retention[0]["cohort"], day(B));
  EXPECT_EQ(retention[0]["installs"], 3);
  for (const char* d : {"d1", "d7", "d30"}) EXPECT_DOUBLE_EQ(retention[0][d].get<double>(), 0.3333) << d;
  EXPECT_EQ(retention[1]["installs"], 1);
  EXPECT_DOUBLE_EQ(retention[1]["d1"].get<double>(), 1.0);
  EXPECT_DOUBLE_EQ(retention[1]["d7"].get<double>(), 0.0);
  EXPECT_DOUBLE_EQ(retention[1]["d30"].get<double>(), 0.0);

  // The level funnel in players beside the tries.
  json funnel = table("funnel");
  ASSERT_EQ(funnel.size(), 3u) << funnel.dump();
  struct LevelRow {
    const char* level;
    int64_t starts, completes, fails, reached, completed, stopped;
  };
  for (const LevelRow& want : {LevelRow{"1", 3, 2, 1, 3, 2, 1}, LevelRow{"2", 3, 1, 1, 2, 1, 1}, LevelRow{"3", 1, 0, 0, 1, 0, 1}}) {
    const json* row = nullptr;
    for (const auto& r : funnel)
      if (r["level"] == want.level) row = &r;
    ASSERT_TRUE(row) << want.level;
    SCOPED_TRACE(row->dump());
    EXPECT_EQ((*row)["starts"], want.starts);
    EXPECT_EQ((*row)["completes"], want.completes);
    EXPECT_EQ((*row)["fails"], want.fails);
    EXPECT_EQ((*row)["players_reached"], want.reached);
    EXPECT_EQ((*row)["players_completed"], want.completed);
    EXPECT_EQ((*row)["players_stopped"], want.stopped);
  }
  EXPECT_DOUBLE_EQ(funnel[1]["mean_try_count"].get<double>(), 2.0);
  EXPECT_DOUBLE_EQ(funnel[1]["median_duration"].get<double>(), 15.0);  // of 10 and 20

  // The tutorial: four installs, three started it, two finished it, two won a level.
  json tutorial = table("tutorial");
  ASSERT_EQ(tutorial.size(), 4u) << tutorial.dump();
  int64_t steps[] = {4, 3, 2, 2};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(tutorial[i]["players"], steps[i]) << tutorial[i].dump();
  EXPECT_DOUBLE_EQ(tutorial[2]["share"].get<double>(), 0.5);

  // Crashes: p1's and p2's first sessions never sent their session report, and both players came
  // back later; the latest session of a player may still be running and does not count.
  json crashes = table("crashes");
  ASSERT_EQ(crashes.size(), 5u) << crashes.dump();
  EXPECT_EQ(crashes[0]["day"], day(B));
  EXPECT_EQ(crashes[0]["sessions"], 3);
  EXPECT_EQ(crashes[0]["crashed"], 2);
  for (std::size_t i = 1; i < crashes.size(); ++i) EXPECT_EQ(crashes[i]["crashed"], 0) << crashes[i].dump();

  // Errors by level and version, with the players they hit.
  json errors = table("errors");
  ASSERT_EQ(errors.size(), 3u) << errors.dump();
  EXPECT_EQ(errors[0]["message"], "shelf lost a node");
  EXPECT_EQ(errors[0]["level"], "2");
  EXPECT_EQ(errors[0]["app_version"], "1.0.0");
  EXPECT_EQ(errors[0]["count"], 2);
  EXPECT_EQ(errors[0]["players"], 1);
  int64_t total = 0;
  for (const auto& e : errors) total += e["count"].get<int64_t>();
  EXPECT_EQ(total, 4);

  // The A/B test: the variants were drawn at random; whatever they are, each variant's figures are
  // those of its players.
  json ab = table("ab");
  std::map<std::string, int64_t> players;
  int64_t assigned = 0;
  for (const auto& v : ab) {
    players[v["variant"]] = v["players"].get<int64_t>();
    assigned += v["players"].get<int64_t>();
    if (!v["d1"].is_null()) {
      EXPECT_LE(v["d1_ci95"][0].get<double>(), v["d1"].get<double>()) << v.dump();
      EXPECT_GE(v["d1_ci95"][1].get<double>(), v["d1"].get<double>()) << v.dump();
    }
  }
  EXPECT_EQ(assigned, 4);
  int64_t tries = 0;
  for (const auto& v : ab) tries += v["finished_tries"].get<int64_t>();
  EXPECT_EQ(tries, 5);  // p1: 3, p2: 1, p3: 1

  // Every table as CSV: a header and one line a row.
  for (const std::string& name : backend::FigureNames()) {
    Reply csv = c.get("/api/" + name + ".csv" + range);
    EXPECT_EQ(csv.status, 200) << name;
    std::size_t lines = 0;
    for (char ch : csv.body) lines += ch == '\n';
    EXPECT_EQ(lines, table(name).size() + 1) << name << ":\n" << csv.body;
  }
}

}  // namespace servertest
