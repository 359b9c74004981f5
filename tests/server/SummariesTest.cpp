// The dashboard's counters are kept report by report, in batches; recomputed from the stored
// reports they must give the same figures, whatever order the reports came in, retried, with a
// failing write in a batch.
#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <map>
#include <random>

#include "PostgresServer.h"
#include "ServerFixture.h"
#include "server/service/Dashboard.h"
#include "server/store/SqlDb.h"

using namespace servertest;

namespace {

using backend::DayText;
using backend::WriteOp;

// What a database of an earlier backend lacks: the counters and their per-player tables, and the
// columns added since; its per-player tables are emptied too, to be refilled from the reports.
constexpr const char* kNewTables[] = {"day_tallies",   "ab_tallies",    "level_days",  "level_reach",   "level_bands",
                                      "level_times",   "session_bands", "session_times", "error_texts", "error_players",
                                      "error_days",    "error_reach"};
constexpr const char* kEmptied[] = {"activity", "players", "sessions", "level_players", "level_tops", "meta"};

struct RandomReports {
  std::mt19937 rng;
  std::string prefix;  // of the devices and user ids
  int64_t firstDay;
  std::map<std::string, int64_t> orders;
  int users = 0;
  int Pick(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }

  WriteOp Next() {
    WriteOp op;
    backend::Report& r = op.report;
    const int player = Pick(6);
    r.app_id = kGameApp;
    r.device_key = prefix + "p" + std::to_string(player);
    r.order_no = ++orders[r.device_key];
    const int64_t day = firstDay + Pick(15);  // out of order: offline reports come late
    r.day = DayText(day);
    r.created_at = r.received_at = day * 86400000;
    r.session_id = (day / 2 * 2 + Pick(2)) * 1000 + player;  // two sessions every two days, over midnight
    r.body = "{}";
    switch (Pick(9)) {
      case 0:
        r.kind = "USER";
        op.extra = WriteOp::Extra::User;
        op.idfv = r.device_key;
        op.newUserId = prefix + "u" + std::to_string(++users);
        break;
      case 1:
        r.kind = "INIT";
        op.extra = WriteOp::Extra::Init;
        op.abTest = "start_coins";
        op.newVariant = Pick(2) ? "A" : "B";
        break;
      case 2:
        r.kind = "SESSION";
        r.duration = Pick(8) * 7.5;
        break;
      case 3: {
        r.kind = "EVENT";
        const char* types[] = {"tutorial_start", "tutorial_complete", "shop_open"};
        r.type = types[Pick(3)];
        break;
      }
      case 4:
        r.kind = "MONITORING";
        r.type = Pick(2) ? "error" : "exception";
        r.detail = "fault " + std::to_string(Pick(3));
        r.app_version = Pick(2) ? "1.0" : "1.1";
        r.level = std::to_string(1 + Pick(3));
        break;
      default: {
        r.kind = "PROGRESSION";
        const char* types[] = {"start", "start", "complete", "fail", "pause"};
        r.type = types[Pick(5)];
        const char* levels[] = {"1", "2", "3", "4", "bonus"};
        r.level = levels[Pick(5)];
        r.try_count = 1 + Pick(3);
        r.duration = Pick(40) * 0.5;  // repeats, and bands of several durations
      }
    }
    return op;
  }
};

// Every table of every range, as JSON.
nlohmann::json AllFigures(backend::Store& store, int64_t firstDay) {
  backend::AppsConfig apps = TestApps();
  const backend::AppConfig& app = *apps.Find(kGameApp);
  nlohmann::json out;
  for (auto [from, to] : std::vector<std::pair<int64_t, int64_t>>{
           {-1, 20}, {0, 0}, {3, 7}, {7, 7}, {5, 14}, {13, 20}, {1, 2}}) {
    backend::FigureQuery q{store, app, {firstDay + from, firstDay + to}, firstDay + 40};
    for (const std::string& name : backend::FigureNames())
      out[std::to_string(from) + ".." + std::to_string(to)][name] = backend::TableJson(*backend::Figures(name, q));
  }
  return out;
}

// `open` opens the store afresh (on an emptied database the first time), `raw` a plain connection.
void CheckCountersAgainstRefill(const std::function<std::unique_ptr<backend::Store>()>& open,
                                const std::function<std::unique_ptr<backend::SqlDb>()>& raw, unsigned seed) {
  SCOPED_TRACE(seed);
  const std::string prefix = "s" + std::to_string(seed) + "-";
  RandomReports gen{std::mt19937(seed), prefix, backend::DayNumber("2026-03-01"), {}, 0};
  nlohmann::json kept;
  int stored = 0, retried = 0, failed = 0;
  {
    auto store = open();
    std::vector<WriteOp> made;
    // A user id a later first contact of another device cannot take: that write fails, and with
    // it the first try of its whole batch.
    WriteOp holder = gen.Next();
    holder.extra = WriteOp::Extra::User;
    holder.report.kind = "USER";
    holder.idfv = holder.report.device_key;
    holder.newUserId = prefix + "taken";
    ASSERT_TRUE(store->Write(holder).ok);
    for (int burst = 0; burst < 16; ++burst) {
      std::vector<std::future<backend::WriteResult>> results;
      for (int i = 0; i < 30; ++i) {
        WriteOp op;
        if (i == 7 && burst % 4 == 1) {
          op = gen.Next();
          op.extra = WriteOp::Extra::User;
          op.report.kind = "USER";
          op.report.device_key = op.idfv = prefix + "newcomer" + std::to_string(burst);
          op.newUserId = prefix + "taken";
        } else if (!made.empty() && gen.Pick(6) == 0) {
          op = made[static_cast<std::size_t>(gen.Pick(static_cast<int>(made.size())))];  // retried
        } else {
          op = gen.Next();
          made.push_back(op);
        }
        auto promise = std::make_shared<std::promise<backend::WriteResult>>();
        results.push_back(promise->get_future());
        store->WriteAsync(op, [promise](backend::WriteResult r) { promise->set_value(std::move(r)); });
      }
      for (auto& f : results) {
        backend::WriteResult r = f.get();
        failed += !r.ok;
        retried += r.ok && r.duplicate;
        stored += r.ok && !r.duplicate;
      }
    }
    kept = AllFigures(*store, gen.firstDay);
  }
  EXPECT_EQ(failed, 4);
  EXPECT_GT(retried, 30);
  EXPECT_GT(stored, 300);
  {
    // Made an earlier backend's database: no counters, the columns of then, its index of then.
    auto db = raw();
    for (const char* table : kNewTables) db->Execute(std::string("DROP TABLE ") + table);
    for (const char* table : kEmptied) db->Execute(std::string("DELETE FROM ") + table);
    for (const char* column : {"tutorial_started", "tutorial_completed", "won"})
      db->Execute(std::string("ALTER TABLE players DROP COLUMN ") + column);
    db->Execute("ALTER TABLE level_players DROP COLUMN reports");
    db->Execute("CREATE INDEX reports_monitoring ON reports (app_id, type, day, detail, level, app_version, device_key, value)"
                " WHERE kind = 'MONITORING'");
  }
  auto store = open();
  const nlohmann::json recomputed = AllFigures(*store, gen.firstDay);
  ASSERT_EQ(kept.size(), recomputed.size());
  for (const auto& [range, tables] : recomputed.items())
    for (const auto& [name, rows] : tables.items()) EXPECT_EQ(kept[range][name], rows) << range << " " << name;
  // Not a comparison of two empty pages.
  EXPECT_GT(recomputed["-1..20"]["funnel"].size(), 3u);
  EXPECT_GT(recomputed["-1..20"]["crashes"].size(), 5u);
  EXPECT_FALSE(recomputed["-1..20"]["ab"].empty());
  EXPECT_GT(recomputed["-1..20"]["errors"].size(), 5u);
  // Written to again after the refill, the counters go on from there.
  EXPECT_TRUE(store->Write(gen.Next()).ok);
}

TEST(Summaries, CountersKeptAtWriteEqualThoseRecomputedFromTheReports) {
  backend::SetLogQuiet(true);
  for (unsigned seed : {1u, 2u, 3u, 4u}) {
    testsupport::TempDir dir;
    const std::string path = dir.path() + "/summaries.db";
    CheckCountersAgainstRefill([&] { return backend::Store::OpenSqlite(path); },
                               [&] { return backend::OpenSqlite(path, false); }, seed);
  }
  backend::SetLogQuiet(false);
}

TEST(Summaries, CountersKeptAtWriteEqualThoseRecomputedFromTheReportsInPostgres) {
  PostgresServer pg;
  if (!pg.ok()) GTEST_SKIP() << "PostgreSQL could not be started here: " << pg.reason();
  backend::SetLogQuiet(true);
  // One database for both seeds: the second starts from the first's reports (of other devices), and
  // its figures hold both.
  for (unsigned seed : {5u, 6u})
    CheckCountersAgainstRefill([&] { return backend::Store::OpenPostgres(pg.Uri()); },
                               [&] { return backend::OpenPostgres(pg.Uri()); }, seed);
  backend::SetLogQuiet(false);
}

}  // namespace
