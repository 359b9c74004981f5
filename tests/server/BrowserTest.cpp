// The dashboard in a real headless browser: it loads, and shows the funnel, errors and frame-rate
// reports of a session sent with the game's own records (the game itself plays in GameTest).
#include <gtest/gtest.h>

#include <filesystem>

#include "Chromium.h"
#include "HandMadeFigures.h"
#include "ServerFixture.h"
#include "frontend/Png.h"

using namespace servertest;

namespace {

// Sends one device's reports through the running service, so the page is drawn from records that
// arrived the normal way.
class Browser : public BackendTest {
 protected:
  // Raised before each report, so the first one carries 1 and no number is used twice.
  int64_t order = 0;
  // Empty until the USER report is answered; later reports carry the id from that answer, which is
  // why USER has to be sent first.
  std::string userId;
  void Report(RequestType t, const std::function<void(dm::BaseData&)>& edit = {}) {
    Reply r = Post(PathOf(t), RecordBody(t, "browser-device", ++order, userId, edit));
    // Being in a helper, a failed assertion leaves only Report(), and the test goes on.
    ASSERT_EQ(r.status, 200) << r.body;
    if (t == RequestType::USER) userId = r.json()["user_id"];
  }
  void Level(const std::string& level, const std::string& type, int tries, double seconds) {
    Report(RequestType::PROGRESSION, [&](dm::BaseData& b) {
      // The cast relies on the PROGRESSION type passed above, for which the record is a
      // ProgressionData.
      auto& p = static_cast<dm::ProgressionData&>(b);
      p.type = type;
      p.level = level;
      p.level_try_count = tries;
      p.level_duration = seconds;
    });
  }
};

TEST_F(Browser, TheDashboardShowsTheFunnelOfAPlayedSession) {
  std::string chromium = FindChromium();
  if (chromium.empty()) GTEST_SKIP() << "no chromium to load the page with (install the chromium package)";

  // A session as the game's client reports it: start-up, three levels (the second lost once), a
  // low frame rate on level 3, an error, the session's end.
  Report(RequestType::USER);
  Report(RequestType::INIT);
  Report(RequestType::OPEN);
  Level("1", "start", 1, 0);
  Level("1", "complete", 1, 21.4);
  Level("2", "start", 1, 0);
  Level("2", "fail", 1, 35.0);
  Level("2", "start", 2, 0);
  Level("2", "complete", 2, 28.2);
  Level("3", "start", 1, 0);
  Report(RequestType::MONITORING, [](dm::BaseData& b) {
    auto& m = static_cast<dm::MonitoringData<std::string>&>(b);
    m.type = "low_avg_fps";
    m.level = "3";
    m.log_data = R"({"fps":24.5})";
  });
  Report(RequestType::MONITORING, [](dm::BaseData& b) {
    auto& m = static_cast<dm::MonitoringData<std::string>&>(b);
    m.type = "error";
    m.level = "3";
    m.log_data = R"({"log_string":"A shelf lost its node","stack_trace":""})";
  });
  Level("3", "fail", 1, 40.0);
  Report(RequestType::SESSION);

  AdminProxy proxy(service->port(), "admin-token-1");
  const std::string url = proxy.Url("/dashboard");
  auto dom = RunChromium(chromium, {"--dump-dom"}, url);
  ASSERT_TRUE(dom) << "chromium did not load the page";
  EXPECT_NE(dom->find("<h1>Telemetry of <span id=\"app\">shelfsort-game</span></h1>"), std::string::npos);
  ASSERT_NE(dom->find("id=\"funnel-chart\""), std::string::npos);
  struct Row {
    const char* level;
    const char* cells;
  };
  for (const Row& r : {Row{"1", "<td>1</td><td>1</td><td>0</td><td>100%</td><td>21.4</td><td>1.00</td>"},
                       Row{"2", "<td>2</td><td>1</td><td>1</td><td>50%</td><td>31.6</td><td>2.00</td>"},
                       Row{"3", "<td>1</td><td>0</td><td>1</td><td>0%</td><td>40.0</td><td>–</td>"}}) {
    SCOPED_TRACE(r.level);
    std::string row = "data-level=\"" + std::string(r.level) + "\"><td class=\"t\">" + r.level + "</td>" + r.cells;
    EXPECT_NE(dom->find(row), std::string::npos) << *dom;
  }
  EXPECT_NE(dom->find("A shelf lost its node"), std::string::npos);
  EXPECT_NE(dom->find("<td class=\"t\">3</td><td>1</td><td>24.5</td>"), std::string::npos);
  // Without the token the browser gets no figures but the login form; a token in the address is
  // not taken.
  for (const std::string& path : {std::string("/dashboard"), std::string("/dashboard?token=admin-token-1")}) {
    auto refused = RunChromium(chromium, {"--dump-dom"}, "http://127.0.0.1:" + std::to_string(service->port()) + path);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->find("funnel"), std::string::npos) << path;
    EXPECT_NE(refused->find("name=\"token\""), std::string::npos) << path;
  }

  const std::string shot = dir.path() + "/dashboard.png";
  ASSERT_TRUE(RunChromium(chromium, {"--screenshot=" + shot, "--window-size=1000,1150", "--hide-scrollbars"}, url));
  auto img = frontend::ReadPng(shot);
  ASSERT_TRUE(img);
  EXPECT_EQ(img->width, 1000);
  EXPECT_EQ(img->height, 1150);
  // The chart's three bar colours are on the screen.
  int starts = 0, completes = 0, fails = 0;
  for (int y = 0; y < img->height; ++y)
    for (int x = 0; x < img->width; ++x) {
      std::uint32_t c = img->At(x, y) >> 8;
      starts += c == 0x4a7bd0;
      completes += c == 0x3aa657;
      fails += c == 0xd0504a;
    }
  EXPECT_GT(starts, 200);
  EXPECT_GT(completes, 200);
  EXPECT_GT(fails, 200);
}

// Every table on the page, in a browser, for the hand-made players (the README's second picture).
TEST_F(Browser, EveryTableOfTheHandMadePlayers) {
  std::string chromium = FindChromium();
  if (chromium.empty()) GTEST_SKIP() << "no chromium to load the page with (install the chromium package)";
  CheckHandMadeFigures({[&](RequestType t, const std::string& body) { return Post(PathOf(t), body); },
                        [&](const std::string& path) { return Get(path); }});
  AdminProxy proxy(service->port(), "admin-token-1");
  const std::string url = proxy.Url("/dashboard" + HandMadeRange());
  auto dom = RunChromium(chromium, {"--dump-dom"}, url);
  ASSERT_TRUE(dom) << "chromium did not load the page";
  for (const char* id : {"daily", "retention", "funnel", "ab", "tutorial", "crashes", "errors"})
    EXPECT_NE(dom->find(std::string("<table id=\"") + id + "\""), std::string::npos) << id;
  EXPECT_NE(dom->find("<td class=\"t\">tutorial completed</td><td>2</td><td>50%</td>"), std::string::npos);
  // Retention of the first cohort: a third on days 1, 7 and 30.
  EXPECT_NE(dom->find("<td>3</td><td>33%</td><td>33%</td><td>33%</td>"), std::string::npos);
  const std::string shot = dir.path() + "/figures.png";
  ASSERT_TRUE(RunChromium(chromium, {"--screenshot=" + shot, "--window-size=1000,2300", "--hide-scrollbars"}, url));
  auto img = frontend::ReadPng(shot);
  ASSERT_TRUE(img);
  EXPECT_EQ(img->height, 2300);
  if (std::getenv("SHELFSORT_UPDATE_REFERENCES"))
    std::filesystem::copy_file(shot, std::string(SHELFSORT_SOURCE_DIR) + "/docs/dashboard-figures.png",
                               std::filesystem::copy_options::overwrite_existing);
}

}  // namespace
