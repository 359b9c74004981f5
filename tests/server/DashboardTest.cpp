// The studio's figures: what they count, and who may see them.
#include <gtest/gtest.h>

#include "HandMadeFigures.h"
#include "ServerFixture.h"
#include "server/service/Dashboard.h"

using namespace servertest;

namespace {

// Posts reports over HTTP and checks the figures the dashboard's addresses give back: funnel,
// daily users and sessions, errors and low frame rates, then the date ranges, the login and the
// page's escaping. The fixture's helpers each send one report and share a counter that gives it a
// fresh number, so tests built on them describe only what matters to the figure. The remaining
// tests call the interval, CSV and median functions directly, without a server.
class Figures : public BackendTest {
 protected:
  // Runs across all devices. A report that repeats its device and number is accepted but not
  // counted again, so each helper must raise it before sending.
  int64_t order = 0;
  void Progress(const std::string& device, const std::string& level, const std::string& type, int tries,
                double duration) {
    Reply r = Post(PathOf(RequestType::PROGRESSION),
                   RecordBody(RequestType::PROGRESSION, device, ++order, "u-" + device, [&](dm::BaseData& b) {
                     // The cast is unchecked: the type it names must belong to the request type
                     // given to RecordBody, here and in the other helpers.
                     auto& p = static_cast<dm::ProgressionData&>(b);
                     p.type = type;
                     p.level = level;
                     p.level_try_count = tries;
                     p.level_duration = duration;
                   }));
    // ASSERT leaves only this helper; the calling test records the failure and goes on.
    ASSERT_EQ(r.status, 200) << r.body;
  }
  // log is sent as it is given, so callers may pass JSON text or something that is not JSON.
  void Monitor(const std::string& device, const std::string& type, const std::string& level, const std::string& log) {
    Reply r = Post(PathOf(RequestType::MONITORING),
                   RecordBody(RequestType::MONITORING, device, ++order, "u-" + device, [&](dm::BaseData& b) {
                     auto& m = static_cast<dm::MonitoringData<std::string>&>(b);
                     m.type = type;
                     m.level = level;
                     m.log_data = log;
                   }));
    ASSERT_EQ(r.status, 200) << r.body;
  }
  void Session(const std::string& device, int64_t start, double duration) {
    Reply r = Post(PathOf(RequestType::SESSION),
                   RecordBody(RequestType::SESSION, device, ++order, "u-" + device, [&](dm::BaseData& b) {
                     auto& s = static_cast<dm::SessionData&>(b);
                     // Both times get the same value, so the session falls on one day whichever of
                     // them is used to place it.
                     s.start_time = start;
                     s.creation_date = start;
                     s.duration = duration;
                   }));
    ASSERT_EQ(r.status, 200) << r.body;
  }
};

TEST_F(Figures, LevelFunnel) {
  // Level 1: three starts, two wins (tries 1 and 2), one loss; level 2: one start, one loss;
  // level 10 sorts after level 2.
  Progress("d1", "1", "start", 1, 0);
  Progress("d1", "1", "complete", 1, 30.0);
  Progress("d2", "1", "start", 1, 0);
  Progress("d2", "1", "fail", 1, 50.0);
  Progress("d2", "1", "start", 2, 0);
  Progress("d2", "1", "complete", 2, 20.0);
  Progress("d1", "2", "start", 1, 0);
  Progress("d1", "2", "fail", 1, 12.5);
  Progress("d1", "10", "start", 1, 0);
  auto f = Get("/api/funnel").json();
  ASSERT_EQ(f.size(), 3u);
  EXPECT_EQ(f[0]["level"], "1");
  EXPECT_EQ(f[0]["starts"], 3);
  EXPECT_EQ(f[0]["completes"], 2);
  EXPECT_EQ(f[0]["fails"], 1);
  // Two of three, rounded to four places by the backend; the exact quotient would fail this
  // comparison.
  EXPECT_DOUBLE_EQ(f[0]["completion_rate"].get<double>(), 0.6667);
  EXPECT_DOUBLE_EQ(f[0]["median_duration"].get<double>(), 30.0);  // of 20, 30, 50
  // Only the wins count, on tries 1 and 2: (1 + 2) / 2. The lost try is left out here, though its
  // 50 seconds do enter the median above.
  EXPECT_DOUBLE_EQ(f[0]["mean_try_count"].get<double>(), 1.5);
  EXPECT_EQ(f[1]["level"], "2");
  // A level that was started but never won has a rate of zero, while its mean try count has
  // nothing to average and is null.
  EXPECT_DOUBLE_EQ(f[1]["completion_rate"].get<double>(), 0.0);
  EXPECT_TRUE(f[1]["mean_try_count"].is_null());  // never won
  EXPECT_EQ(f[2]["level"], "10");
  // Level 10 has a start but no finished try, so there is no duration to take a median of.
  EXPECT_TRUE(f[2]["median_duration"].is_null());
  // Another app's figures are its own.
  EXPECT_TRUE(Get("/api/funnel?app=other-game").json().empty());
}

TEST_F(Figures, MediansOfRepeatedDurationsAndTablesRefilledFromReports) {
  // The median is found from how many tries took each duration: repeated durations, the middle
  // pair split across two durations or inside one, tries reported out of order.
  struct Case {
    const char* level;
    std::vector<double> durations;
    double median;
  };
  // Level 2 sorts to 10, 20, 20, 30, with the middle pair inside one duration: 20. Level 3 sorts
  // to 10, 10, 20, 20, where the pair is split: (10 + 20) / 2 = 15. Level 6 gives 7.375, which the
  // backend rounds to 7.4.
  const std::vector<Case> cases = {{"1", {10, 10, 20}, 10},         {"2", {30, 20, 10, 20}, 20},
                                   {"3", {20, 10, 20, 10}, 15},     {"4", {5}, 5},
                                   {"5", {40, 10, 10, 40, 10}, 10}, {"6", {7.25, 7.5}, 7.4}};
  int n = 0;
  for (const Case& c : cases)
    for (double d : c.durations) {
      Progress("d" + std::to_string(n % 3), c.level, "start", 1, 99.0);  // a start's duration is not a try's
      // Wins and losses alternate with n, since both are finished tries and both count for the
      // median. The three devices take turns.
      Progress("d" + std::to_string(n % 3), c.level, n % 2 ? "fail" : "complete", 1, d);
      ++n;
    }
  const nlohmann::json funnel = Get("/api/funnel").json();
  ASSERT_EQ(funnel.size(), cases.size()) << funnel.dump();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].level);
    EXPECT_EQ(funnel[i]["level"], cases[i].level);
    EXPECT_DOUBLE_EQ(funnel[i]["median_duration"].get<double>(), cases[i].median);
    // One start was posted for each duration.
    EXPECT_EQ(funnel[i]["starts"], cases[i].durations.size());
  }
  // A database whose level tables were never filled (written by an earlier backend) gets them
  // from its reports at the next start, with the same figures.
  Close();
  {
    auto db = backend::OpenSqlite(dbPath, false);
    // The reports themselves stay, as the source for the refill. The two rows of meta go together
    // with the level tables, so that nothing is left to tell of an earlier filling.
    for (const char* sql : {"DELETE FROM level_players", "DELETE FROM level_tops", "DELETE FROM level_days",
                            "DELETE FROM level_reach", "DELETE FROM level_bands", "DELETE FROM level_times",
                            "DELETE FROM meta WHERE key IN ('levels', 'tallies')"})
      db->Execute(sql);
  }
  Open();
  // The whole answer is compared with the one from before the restart, so the refill must
  // reproduce each field and the order of the levels.
  EXPECT_EQ(Get("/api/funnel").json(), funnel);
}

TEST_F(Figures, PlayersOfARangeAreCountedOnceWhateverDaysTheyPlayed) {
  // p plays level 1 on days B+5 (that report arrives first), B (a win, sent twice) and B+2; q on
  // B+2 (a win). p's first day moves back from B+5 to B when the late report comes.
  const int64_t B = HandMadeFirstDay();
  // A counter of its own instead of the fixture's, because one of p's reports has to be sent again
  // under the same number.
  int64_t orderP = 0;
  auto level = [&](const std::string& device, int64_t order, int64_t day, const char* type) {
    return RecordBody(RequestType::PROGRESSION, device, order, "u-" + device, [&](dm::BaseData& b) {
      auto& p = static_cast<dm::ProgressionData&>(b);
      // Days are counted from the epoch; the added hour puts the report at 01:00 UTC, well inside
      // its day.
      p.creation_date = day * 86400000 + 3600000;
      p.type = type;
      p.level = "1";
      p.level_duration = 10;
    });
  };
  // A braced list is evaluated from left to right, so p's numbers are 1, 2, 3, 3 again and 4. The
  // repeat is answered 200 like the first, yet must not add a second win.
  for (const std::string& body : {level("p", ++orderP, B + 5, "start"), level("p", ++orderP, B, "start"),
                                  level("p", ++orderP, B, "complete"), level("p", orderP, B, "complete"),
                                  level("p", ++orderP, B + 2, "start"), level("q", 1, B + 2, "start"),
                                  level("q", 2, B + 2, "complete")})
    ASSERT_EQ(Post(PathOf(RequestType::PROGRESSION), body).status, 200);
  struct Case {
    int64_t from, to;
    int64_t starts, completes, reached, won;
  };
  // Days are offsets from B. Over 0 to 5 there are four starts, three by p and one by q, but only
  // two players reached the level: adding up the players of each day would give four. Over 1 to 2
  // both start on B+2 and q alone wins, as p's win lies before the range.
  for (const Case& c : {Case{0, 0, 1, 1, 1, 1}, Case{1, 2, 2, 1, 2, 1}, Case{3, 5, 1, 0, 1, 0}, Case{0, 5, 4, 2, 2, 2},
                        Case{2, 2, 2, 1, 2, 1}, Case{1, 1, 0, 0, 0, 0}}) {
    SCOPED_TRACE(std::to_string(c.from) + ".." + std::to_string(c.to));
    const std::string range = "?from=" + backend::DayText(B + c.from) + "&to=" + backend::DayText(B + c.to);
    auto funnel = Get("/api/funnel" + range).json();
    // A range in which nobody played gives an empty list, not a row of zeros.
    if (c.reached == 0) {
      EXPECT_TRUE(funnel.empty()) << funnel.dump();
      continue;
    }
    ASSERT_EQ(funnel.size(), 1u) << funnel.dump();
    EXPECT_EQ(funnel[0]["starts"], c.starts);
    EXPECT_EQ(funnel[0]["completes"], c.completes);
    EXPECT_EQ(funnel[0]["players_reached"], c.reached);
    EXPECT_EQ(funnel[0]["players_completed"], c.won);
  }
  // p is a player of day B's cohort, no longer of B+5's.
  auto daily = Get("/api/daily?from=" + backend::DayText(B) + "&to=" + backend::DayText(B + 5)).json();
  // The rows are B, B+2 and B+5; days without a report have none.
  ASSERT_EQ(daily.size(), 3u) << daily.dump();
  EXPECT_EQ(daily[0]["new_users"], 1);
  EXPECT_EQ(daily[1]["new_users"], 1);  // q
  EXPECT_EQ(daily[1]["returning_users"], 1);
  // When p's first report came, B+5 was its first day; the later report for B has to take that
  // back.
  EXPECT_EQ(daily[2]["new_users"], 0);
  EXPECT_EQ(daily[2]["users"], 1);
}

TEST_F(Figures, DailyErrorsAndFrameRate) {
  const int64_t day1 = 1766448000000;  // 2025-12-23 00:00 UTC
  const int64_t day2 = day1 + 86400000;
  Session("d1", day1 + 1000, 10.0);
  Session("d2", day1 + 2000, 30.0);
  Session("d1", day1 + 3000, 20.0);
  Session("d1", day2 + 1000, 7.0);
  Session("d2", day2 + 5000, 8.0);
  auto daily = Get("/api/daily").json();
  ASSERT_EQ(daily.size(), 2u);
  EXPECT_EQ(daily[0]["day"], "2025-12-23");
  // d1 has two sessions on this day but is one user.
  EXPECT_EQ(daily[0]["users"], 2);
  EXPECT_EQ(daily[0]["sessions"], 3);
  EXPECT_DOUBLE_EQ(daily[0]["median_session_seconds"].get<double>(), 20.0);
  EXPECT_EQ(daily[1]["day"], "2025-12-24");
  // With two sessions the median is the mean of both: (7 + 8) / 2.
  EXPECT_DOUBLE_EQ(daily[1]["median_session_seconds"].get<double>(), 7.5);

  auto log = [](const std::string& msg) {
    return nlohmann::json{{"log_string", msg}, {"stack_trace", "at somewhere"}}.dump();
  };
  for (int i = 0; i < 3; ++i) Monitor("d1", "exception", "2", log("NullReference in Shelf"));
  Monitor("d2", "error", "1", log("texture missing"));
  Monitor("d2", "error", "1", "not json");  // a message that is not a record is shown as it came
  Monitor("d1", "low_avg_fps", "3", R"({"fps":24.5})");
  Monitor("d2", "low_avg_fps", "3", R"({"fps":28.5})");
  Monitor("d2", "low_avg_fps", "1", R"({"fps":12.0})");
  auto errors = Get("/api/errors").json();
  // Equal messages share one row with a count, and the low_avg_fps reports are no errors: seven of
  // the eight...
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_EQ(errors[0]["message"], "NullReference in Shelf");
  EXPECT_EQ(errors[0]["count"], 3);
  EXPECT_EQ(errors[0]["type"], "exception");
  EXPECT_EQ(errors[1]["message"], "not json");
  EXPECT_EQ(errors[2]["message"], "texture missing");
  // Frame rates are grouped by level; for level 3 the lowest of 24.5 and 28.5 is kept, and their
  // mean is 26.5.
  auto fps = Get("/api/lowfps").json();
  ASSERT_EQ(fps.size(), 2u);
  EXPECT_EQ(fps[0]["level"], "1");
  EXPECT_EQ(fps[1]["level"], "3");
  EXPECT_EQ(fps[1]["reports"], 2);
  EXPECT_DOUBLE_EQ(fps[1]["min_fps"].get<double>(), 24.5);
  EXPECT_DOUBLE_EQ(fps[1]["mean_fps"].get<double>(), 26.5);
}

TEST_F(Figures, HandMadePlayersGiveEveryFigureInSqlite) {
  // The check gets its two ways to the backend, posting and reading, as functions and so does not
  // depend on this fixture.
  CheckHandMadeFigures({[&](RequestType t, const std::string& body) { return Post(PathOf(t), body); },
                        [&](const std::string& path) { return Get(path); }});
}

TEST_F(Figures, RangesAreCheckedAndBounded) {
  // In turn: a month that does not exist, a day that does not exist, no date at all, an end before
  // the start, a range of two years, which is too long, and an unknown app.
  for (const char* bad : {"?from=2026-13-01", "?from=2026-02-30", "?to=yesterday", "?from=2026-03-02&to=2026-03-01",
                          "?from=2024-01-01&to=2026-01-01", "?app=no-such-app"}) {
    SCOPED_TRACE(bad);
    Reply r = Get(std::string("/api/daily") + bad);
    EXPECT_EQ(r.status, 400) << r.body;
    EXPECT_TRUE(r.json().contains("error"));
    // The page itself says the same reason as a page, with a way back, not as bare JSON.
    Reply page = Get(std::string("/dashboard") + bad);
    EXPECT_EQ(page.status, 400);
    // The reason is taken from the JSON answer, so the page must use the very same words.
    const std::string reason = r.json().value("error", "");
    EXPECT_NE(page.body.find("<!DOCTYPE html>"), std::string::npos) << page.body;
    EXPECT_NE(page.body.find(reason), std::string::npos) << reason << "\n" << page.body;
    EXPECT_NE(page.body.find("href=\"/dashboard\""), std::string::npos);
  }
  // A range across the end of a month is fine, so the refusals above are not due to the short
  // February.
  EXPECT_EQ(Get("/api/daily?from=2026-02-28&to=2026-03-01").status, 200);
}

TEST(Wilson, KnownIntervals) {
  struct Case {
    int64_t k, n;
    double lo, hi;
  };
  // For 5 of 10 the interval lies evenly around one half. 0 of 10 and 10 of 10 mirror each other,
  // 0.2775 being 1 - 0.7225, and stay within 0 and 1. With no trials at all the result is 0 to 0
  // instead of a division by zero.
  for (const Case& c : {Case{0, 10, 0.0, 0.2775}, Case{5, 10, 0.2366, 0.7634}, Case{1, 3, 0.0615, 0.7923},
                        Case{10, 10, 0.7225, 1.0}, Case{0, 0, 0.0, 0.0}}) {
    auto [lo, hi] = backend::Wilson95(c.k, c.n);
    EXPECT_NEAR(lo, c.lo, 1e-4) << c.k << "/" << c.n;
    EXPECT_NEAR(hi, c.hi, 1e-4) << c.k << "/" << c.n;
  }
}

TEST(Csv, QuotesAndFormulas) {
  // A comma or quote puts the field in quotes, with inner quotes doubled. A text that begins with
  // = or - gets an apostrophe in front, so that a spreadsheet shows it and does not compute it.
  backend::FigureTable t{"errors", "", {"message", "count"}, {{"plain", 1}, {"a, \"quoted\" one", 2}, {"=HYPERLINK(1)", 3}, {"-2+3", 4}}};
  EXPECT_EQ(backend::TableCsv(t),
            "message,count\r\nplain,1\r\n\"a, \"\"quoted\"\" one\",2\r\n'=HYPERLINK(1),3\r\n'-2+3,4\r\n");
}

TEST_F(Figures, OnlyWithTheAdminToken) {
  struct Case {
    const char* name;
    std::string path;
    std::string bearer;
    int status;
  };
  std::vector<Case> cases = {
      {"header", "/api/funnel", "admin-token-1", 200},
      {"page with the header", "/dashboard", "admin-token-1", 200},
      {"CSV with the header", "/api/funnel.csv", "admin-token-1", 200},
      // Never from the address: links keep working without carrying the secret.
      {"query", "/api/funnel?token=admin-token-1", "", 401},
      {"page with a query token", "/dashboard?token=admin-token-1", "", 401},
      {"none", "/api/funnel", "", 401},
      {"wrong", "/api/funnel", "admin-token-2", 401},
      {"prefix of the token", "/dashboard?token=admin-token", "", 401},
      {"empty query token", "/api/daily?token=", "", 401},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Get(c.path, c.bearer).status, c.status);
  }
  // The login form sets an HttpOnly cookie that stands for the token (but is not it).
  auto login = [&](const std::string& token) {
    // The token is encoded because the form body gives characters such as & and + a meaning of
    // their own.
    return client->Post("/login", "token=" + httplib::detail::encode_query_param(token),
                        "application/x-www-form-urlencoded");
  };
  auto wrong = login("admin-token-2");
  ASSERT_TRUE(wrong);
  EXPECT_EQ(wrong->status, 401);
  EXPECT_FALSE(wrong->has_header("Set-Cookie"));
  auto ok = login("admin-token-1");
  ASSERT_TRUE(ok);
  // 303 makes the browser fetch the dashboard with GET after its POST.
  EXPECT_EQ(ok->status, 303);
  EXPECT_EQ(ok->get_header_value("Location"), "/dashboard");
  std::string setCookie = ok->get_header_value("Set-Cookie");
  EXPECT_NE(setCookie.find("HttpOnly"), std::string::npos) << setCookie;
  EXPECT_NE(setCookie.find("SameSite=Strict"), std::string::npos) << setCookie;
  EXPECT_EQ(setCookie.find("admin-token-1"), std::string::npos) << setCookie;
  // Only name and value, up to the first semicolon, are sent back by a browser; the attributes
  // stay with it.
  std::string cookie = setCookie.substr(0, setCookie.find(';'));
  auto withCookie = [&](const std::string& c, const char* path) {
    // Another cookie goes first, so the backend has to find its own in the list. A missing answer
    // becomes 0, which equals no expected status.
    auto r = client->Get(path, {{"Cookie", "other=1; " + c}});
    return r ? r->status : 0;
  };
  EXPECT_EQ(withCookie(cookie, "/dashboard"), 200);
  EXPECT_EQ(withCookie(cookie, "/api/daily"), 200);
  // A cookie made up or altered is refused: a later expiry, another MAC, one long expired.
  std::string value = cookie.substr(cookie.find('=') + 1);
  // The value is the expiry, a dot and the MAC.
  std::string expiry = value.substr(0, value.find('.'));
  std::string mac = value.substr(value.find('.') + 1);
  // One more than the real expiry, sent with the old MAC, shows that the MAC covers the expiry.
  std::string later = std::to_string(std::stoll(expiry) + 1);
  for (const std::string& bad : {"shelfsort_admin=" + later + "." + mac, "shelfsort_admin=" + expiry + "." + std::string(64, '0'),
                                 "shelfsort_admin=" + std::string("1.") + backend::HmacSha256Hex("admin-token-1", "dashboard-login:1"),
                                 std::string("shelfsort_admin=admin-token-1")}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(withCookie(bad, "/api/daily"), 401);
  }
  auto out = client->Post("/logout", "", "application/x-www-form-urlencoded");
  ASSERT_TRUE(out);
  // A Max-Age of 0 tells the browser to drop the cookie at once.
  EXPECT_NE(out->get_header_value("Set-Cookie").find("Max-Age=0"), std::string::npos);

  // Without a token configured the figures are off altogether, even for an empty token.
  Close();
  Open("");
  EXPECT_EQ(Get("/api/funnel", "").status, 403);
  // An empty token would equal the empty setting if the two were simply compared; the answer is
  // 403, not 401, as no token could help.
  EXPECT_EQ(Get("/dashboard?token=", "").status, 403);
}

TEST_F(Figures, ThePageShowsClientTextsAsText) {
  Monitor("d1", "error", "<script>alert(1)</script>",
          nlohmann::json{{"log_string", "<img src=x onerror=alert(1)>"}, {"stack_trace", ""}}.dump());
  // The level is free text from the client as well, so it needs the same escaping as the message.
  Progress("d1", "<b>7</b>", "start", 1, 0);
  Reply page = Get("/dashboard");
  ASSERT_EQ(page.status, 200);
  EXPECT_EQ(page.body.find("<img src=x"), std::string::npos);
  EXPECT_EQ(page.body.find("<b>7</b>"), std::string::npos);
  // The escaped form must be there, so that leaving the message out would not pass.
  EXPECT_NE(page.body.find("&lt;img src=x onerror=alert(1)&gt;"), std::string::npos);
  auto res = client->Get("/dashboard", {{"Authorization", "Bearer admin-token-1"}});
  ASSERT_TRUE(res);
  // The policy is a second barrier: markup that slipped through could still load or run nothing
  // the policy does not name.
  EXPECT_NE(res->get_header_value("Content-Security-Policy").find("default-src 'none'"), std::string::npos);
}

TEST(Median, OddEvenAndNone) {
  struct Case {
    std::vector<double> v;
    double median;
  };
  // An even count takes the mean of the middle two, (2 + 3) / 2 = 2.5 in the last case. An empty
  // list gives 0 here, while the funnel reports null for a level without finished tries.
  for (const auto& c : std::vector<Case>{{{}, 0}, {{4}, 4}, {{1, 9}, 5}, {{1, 2, 10}, 2}, {{1, 2, 3, 10}, 2.5}})
    EXPECT_DOUBLE_EQ(backend::Median(c.v), c.median);
}

}  // namespace
