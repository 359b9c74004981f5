// The real game, headless, against the loopback backend: launches that reach it, one that does not,
// and a launch killed in the middle of a session.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <set>

#include "TelemetryFixture.h"
#include "content/scenes/GameScene.h"
#include "content/ui/ShellScenes.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneQuery.h"
#include "engine/core/Time.h"
#include "engine/io/Files.h"
#include "level/GoalBar.h"
#include "shell/InGameUI.h"
#include "shell/UIManager.h"
#include "telemetry/RequestQueueSystem.h"
#include "playtest/GameStatics.h"

using namespace OrvoSDK;
using testsupport::RecordedRequest;
using testsupport::TelemetryServer;

namespace {

// The order matters as well as the names: ExpectRecord compares the whole key list, so a member
// that is missing, extra or moved fails the test.
const std::vector<std::string> kBase = {
    "platform", "environment", "creation_date", "session_id", "session_num", "real_time_since_start_up", "user_id",
    "is_debug", "idfa", "idfv", "ab_test_id", "user_tag", "user_labels", "country_code", "bundle_id", "app_version",
    "build_no", "device_model", "os_version", "sdk_version", "engine_version", "lang", "timezone_offset",
    "connection_type", "consent_status", "order", "api"};

// What each path adds after the members of kBase, again in order. The user record adds nothing,
// and a path without an entry here is reported as unexpected.
const std::map<std::string, std::vector<std::string>> kOwn = {
    {"/new/v2/user", {}},
    {"/new/v2/open/init", {"is_first_open"}},
    {"/new/v2/open", {"is_first_open", "update_ab"}},
    {"/new/v2/data/session", {"start_time", "end_time", "duration"}},
    {"/new/v2/data/progression", {"type", "level", "level_try_count", "level_duration", "custom_data"}},
    {"/new/v2/data/monitoring", {"type", "battery_level", "battery_status", "lowPowerModeEnabled", "level", "log_data"}},
    {"/new/v2/data/event", {"type", "level", "custom_data"}},
};

// Every member of the record, in order, with its JSON kind.
void ExpectRecord(const RecordedRequest& r) {
  SCOPED_TRACE(r.path + " " + r.body.substr(0, 120));
  EXPECT_TRUE(r.accepted) << "headers or signature";
  EXPECT_EQ(r.status, 200);
  // An ordered_json keeps the members as they stand in the text; plain json would sort them by
  // name and the order check would mean nothing. With exceptions off, a malformed body becomes a
  // discarded value, which the next check turns away.
  auto j = nlohmann::ordered_json::parse(r.body, nullptr, false);
  ASSERT_TRUE(j.is_object());
  auto own = kOwn.find(r.path);
  ASSERT_NE(own, kOwn.end()) << "unexpected path";
  std::vector<std::string> names = kBase;
  names.insert(names.end(), own->second.begin(), own->second.end());
  std::vector<std::string> got;
  for (auto it = j.begin(); it != j.end(); ++it) got.push_back(it.key());
  EXPECT_EQ(got, names);
  // Indexing a member that is not there adds a null, so a missing name shows up here as a wrong
  // kind and does not throw.
  for (const char* k : {"creation_date", "session_id", "session_num", "order"}) EXPECT_TRUE(j[k].is_number_integer()) << k;
  for (const char* k : {"user_id", "idfv", "lang", "consent_status", "timezone_offset"}) EXPECT_TRUE(j[k].is_string()) << k;
  EXPECT_TRUE(j["is_debug"].is_boolean());
  EXPECT_TRUE(j["user_labels"].is_array());
  if (r.path != "/new/v2/user") {
    EXPECT_EQ(j["user_id"], "user-42");
  }
}

// Throws when the body is not JSON or has no numeric order, so it is meant for records that are
// known to be well formed.
int64_t Order(const RecordedRequest& r) { return nlohmann::json::parse(r.body)["order"].get<int64_t>(); }

class EndToEnd : public telemetrytest::TelemetryTest {
 protected:
  // A new process as far as the game can tell: nothing in memory, the same data directory.
  void Launch(const std::string& baseUrl) {
    engine::Engine::Reset();
    tools::ResetGameStatics();
    engine::PlayerPrefs::Close_();
    // Set after the resets and before startup, so the launch signs with the id and secret that the
    // loopback server checks against.
    OrvoBase::appID = TelemetryServer::kAppId;
    OrvoBase::appSecret = TelemetryServer::kSecret;
    OrvoBase::baseUrl = baseUrl;
    content::RegisterGameScenes();
    // A failed assertion leaves only this helper; the calling test goes on to its next line.
    ASSERT_TRUE(content::ui::RunStartup(30.0f));
  }

  // The level scene with its panel started.
  static Quarn::Loft::UI::InGame::InGameUI* Level() {
    // Gives up after 600 frames and returns null. A panel counts only once it has started and no
    // result screen is up, so a call right after Finish waits for the next level and does not
    // return the one just ended.
    for (int i = 0; i < 600; ++i) {
      auto* panel = engine::FindObjectOfType<Quarn::Loft::UI::InGame::InGameUI>();
      if (panel && panel->IsStarted() && !Quarn::Loft::UI::UIManager::Instance()->IsContinueOrFailed()) return panel;
      engine::HttpClient::Poll(1);
      engine::Engine::Tick();
    }
    return nullptr;
  }
  static void Play(float seconds) {
    // Counts frames at 60 a second and drops any fraction: 0.5 gives 30 frames. HTTP is polled
    // before each tick, so answers can reach the game while it plays.
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
      engine::HttpClient::Poll(0);
      engine::Engine::Tick();
    }
  }
  // Wins (or loses) the level that is up and leaves its result screen.
  static void Finish(bool win) {
    auto* panel = Level();
    ASSERT_NE(panel, nullptr);
    Play(1.0f);
    if (win) Quarn::Loft::UI::UIManager::Instance()->SuccessGame();
    else Quarn::Loft::UI::UIManager::Instance()->FailGame();
    Play(0.2f);
    // A win moves on to the next level and a loss starts the same one again, which is why a lost
    // level 2 is followed by another "start 2".
    if (win) panel->TapToContinue();
    else panel->TapToRetry();
  }

  static std::vector<std::string> ProgressionOf(const std::vector<RecordedRequest>& all) {
    std::vector<RecordedRequest> p;
    for (const auto& r : all)
      if (r.path == "/new/v2/data/progression") p.push_back(r);
    std::sort(p.begin(), p.end(), [](const auto& a, const auto& b) { return Order(a) < Order(b); });
    std::vector<std::string> out;
    for (const auto& r : p) {
      auto j = nlohmann::json::parse(r.body);
      out.push_back(j["type"].get<std::string>() + " " + j["level"].get<std::string>());
    }
    return out;
  }
  static std::size_t QueueFileCount() { return RequestQueueSystem::ReadQueueFile().size(); }
};

}  // namespace

TEST_F(EndToEnd, TwoLevelsReachTheBackendAndAnOfflineLaunchDeliversOnTheNext) {
  TelemetryServer server;
  ASSERT_TRUE(server.ok());

  // Launch 1: a win on level 1, a loss on level 2, then the app quits.
  Launch(server.BaseUrl());
  EXPECT_TRUE(Orvo::IsInit());
  Finish(true);
  Finish(false);
  // Waits until the retry of level 2 is up, so its "start 2" is made before the app quits.
  Level();
  content::ui::QuitGame(5.0);
  auto first = server.Requests();
  // Stops the test here when there are too few requests, since the next lines index the first
  // three.
  ASSERT_GE(first.size(), 3u);
  EXPECT_EQ(first[0].path, "/new/v2/user");
  EXPECT_EQ(first[1].path, "/new/v2/open/init");
  EXPECT_EQ(first[2].path, "/new/v2/open");
  for (const auto& r : first) ExpectRecord(r);
  // The win gives "start 1" and "complete 1", the loss "start 2" and "fail 2", and the retry the
  // last "start 2".
  EXPECT_EQ(ProgressionOf(first), (std::vector<std::string>{"start 1", "complete 1", "start 2", "fail 2", "start 2"}));
  EXPECT_EQ(server.Count("/new/v2/data/session"), 1u);
  EXPECT_EQ(QueueFileCount(), 0u);

  // Launch 2: the backend is gone. The game still starts, plays, and keeps every report.
  const std::size_t before = server.Requests().size();
  Launch(TelemetryServer::RefusedBaseUrl());
  EXPECT_LE(engine::Time::timeAsDouble(), 2.3);  // the splash's 2 s, not a second more
  Finish(true);
  Level();
  content::ui::QuitGame(2.0);
  EXPECT_EQ(server.Requests().size(), before);
  EXPECT_EQ(QueueFileCount(), 4u);  // start 2, complete 2, start 3 and the session

  // Launch 3: back online; what launch 2 kept arrives, once.
  Launch(server.BaseUrl());
  // No level is finished in this launch, so it adds just its own "start 3" and one session to what
  // launch 2 left behind.
  Play(3.0f);
  content::ui::QuitGame(5.0);
  auto all = server.Requests();
  for (const auto& r : all) ExpectRecord(r);
  // Five entries from launch 1, three kept by launch 2, then launch 3's own start. Sorting across
  // launches works because the order counter goes on from the stored value and does not begin
  // again.
  EXPECT_EQ(ProgressionOf(all), (std::vector<std::string>{"start 1", "complete 1", "start 2", "fail 2", "start 2",
                                                           "start 2", "complete 2", "start 3", "start 3"}));
  // One for each launch; the second arrived late, from the queue file.
  EXPECT_EQ(server.Count("/new/v2/data/session"), 3u);
  // Path and order together identify a report, and insert says false for a pair that is already
  // there.
  std::set<std::pair<std::string, int64_t>> seen;
  for (const auto& r : all)
    if (r.path.rfind("/new/v2/data/", 0) == 0) {
      EXPECT_TRUE(seen.insert({r.path, Order(r)}).second) << "sent twice: " << r.body;
    }
  EXPECT_EQ(QueueFileCount(), 0u);
}

TEST_F(EndToEnd, AKilledLaunchLosesNothingThatReachedTheQueueFile) {
  // The child plays offline and is killed in the middle of its session, once its reports are on disk.
  int pipeFds[2];
  // Made before the fork so that both processes hold its ends.
  ASSERT_EQ(::pipe(pipeFds), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(pipeFds[0]);
    // The child uses the same data directory as the parent. A failed check in here is recorded
    // only in the child's copy of the test; the parent sees no more than the count sent through
    // the pipe.
    Launch(TelemetryServer::RefusedBaseUrl());
    Finish(true);
    Level();
    Play(0.5f);
    const int written = static_cast<int>(QueueFileCount());
    if (::write(pipeFds[1], &written, sizeof written) != sizeof written) ::_exit(1);
    // Keeps the child alive until the kill, so it never quits the game, closes its session or
    // returns into the test runner. The loop is there because pause returns after a handled
    // signal.
    for (;;) ::pause();
  }
  ::close(pipeFds[1]);
  int written = -1;
  // Blocks until the child has written its count. The parent has closed its own write end, so if
  // the child dies early the read returns 0 and the assertion fails, where it would otherwise wait
  // forever.
  ASSERT_EQ(::read(pipeFds[0], &written, sizeof written), static_cast<ssize_t>(sizeof written));
  ::close(pipeFds[0]);
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  // Tells the kill from a child that left by itself through _exit(1).
  ASSERT_TRUE(WIFSIGNALED(status));
  // Start 1, the tutorial's event, complete 1 and start 2; the session was still open.
  EXPECT_EQ(written, 4);
  EXPECT_EQ(QueueFileCount(), 4u) << engine::Files::ReadText(engine::Files::DataPath("ORVO_REQUEST_QUEUE")).value_or("");

  // Created only after the child is gone, so no server thread is running at the fork, which
  // carries over only the calling thread.
  TelemetryServer server;
  ASSERT_TRUE(server.ok());
  Launch(server.BaseUrl());
  Play(3.0f);
  content::ui::QuitGame(5.0);
  auto all = server.Requests();
  for (const auto& r : all) ExpectRecord(r);
  // The first three come from the dead child's file; the last "start 2" is this launch taking up
  // the level where the child left it.
  EXPECT_EQ(ProgressionOf(all), (std::vector<std::string>{"start 1", "complete 1", "start 2", "start 2"}));
  EXPECT_EQ(server.Count("/new/v2/data/event"), 1u);
  // This launch's own session. The child was killed before its session closed, so that one was
  // never reported.
  EXPECT_EQ(server.Count("/new/v2/data/session"), 1u);
  EXPECT_EQ(QueueFileCount(), 0u);
}

TEST_F(EndToEnd, TheStartUpEndsWithTheLevelUpSoALaterSceneLoadStays) {
  // The autoplay loads its own scenes right after the start-up: the splash's load must be over.
  Launch(TelemetryServer::RefusedBaseUrl());
  auto* panel = engine::FindObjectOfType<Quarn::Loft::UI::InGame::InGameUI>();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->IsStarted());
  const std::string other = content::GameSceneName(content::BoardNames().back());
  engine::SceneManager::LoadSceneNow(other);
  Play(2.0f);
  ASSERT_NE(engine::SceneManager::GetActiveScene(), nullptr);
  EXPECT_EQ(engine::SceneManager::GetActiveScene()->name(), other);
}
