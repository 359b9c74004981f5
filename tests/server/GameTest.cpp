// The real game, headless, plays a few levels against the real backend started with the example
// apps file (the game's own app id and secret). Afterwards the levels played, with their outcomes,
// are each reported exactly once: in the funnel, or (handed over at quit and not yet answered)
// still in the game's persisted queue for its next launch. Nothing is refused.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>

#include "Chromium.h"
#include "ServerFixture.h"
#include "telemetry/RequestQueueSystem.h"

using namespace servertest;

namespace {

#ifdef SHELFSORT_GAME_EXE
// Runs the game with `args`; its standard output, or nothing when it did not end well in time.
std::optional<std::string> RunGame(const std::vector<std::string>& args, int seconds) {
  int out[2];
  if (pipe(out) != 0) return std::nullopt;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    int devnull = open("/dev/null", O_WRONLY);
    if (devnull >= 0 && !getenv("SHELFSORT_TEST_LOG")) dup2(devnull, 2);
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);  // the game's own leak checks are its tests' business
    unsetenv("ORVO_APP_ID");
    unsetenv("ORVO_APP_SECRET");
    unsetenv("ORVO_BASE_URL");
    std::vector<std::string> all = {SHELFSORT_GAME_EXE};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(out[1]);
  std::string text;
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (bool eof = false; !eof && std::chrono::steady_clock::now() < until;) {
    pollfd p{out[0], POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buf[4096];
    ssize_t n = read(out[0], buf, sizeof buf);
    if (n <= 0) eof = true;
    else text.append(buf, static_cast<std::size_t>(n));
  }
  close(out[0]);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= until) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return std::nullopt;
    }
    usleep(20000);
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return text;
}
#endif


TEST(GameAgainstBackend, TheFunnelShowsExactlyTheLevelsPlayed) {
#ifndef SHELFSORT_GAME_EXE
  GTEST_SKIP() << "the game executable is not part of this build";
#else
  auto help = RunGame({"--help"}, 30);
  ASSERT_TRUE(help) << "the game did not answer --help";
  if (help->find("--telemetry-url") == std::string::npos)
    GTEST_SKIP() << "the game has no --telemetry-url option yet";

  backend::SetLogQuiet(true);
  testsupport::TempDir dir;
  std::string err;
  auto apps = backend::AppsConfig::Load(std::string(SHELFSORT_SOURCE_DIR) + "/server/apps.example.json", err);
  ASSERT_TRUE(apps) << err;
  auto store = backend::Store::OpenSqlite(dir.path() + "/game.db");
  backend::BackendOptions o;
  o.port = 0;
  o.adminToken = "t";
  backend::Backend service(*apps, *store, o);
  ASSERT_TRUE(service.Start());
  const std::string url = "http://127.0.0.1:" + std::to_string(service.port());

  // From level 2: the tutorial level waits for taps of its own.
  const std::string dataDir = dir.path() + "/game";
  auto out = RunGame({"--headless", "--autoplay", "--level", "2", "--levels", "3", "--seed", "3", "--telemetry-url",
                      url, "--data-dir", dataDir},
                     240);
  ASSERT_TRUE(out) << "the game did not finish";

  // What the bot says it played: "level 2 (record 2, GameScene_Grid): won, ...".
  std::vector<bool> won;
  std::regex line(R"(^level (\d+) \(record \d+, [^)]*\): (won|lost)(, time)?)");
  std::istringstream lines(*out);
  for (std::string l; std::getline(lines, l);) {
    std::smatch m;
    if (!std::regex_search(l, m, line)) continue;
    ASSERT_FALSE(m[3].matched) << "the bot ran out of time, so no outcome is known: " << l;
    won.push_back(m[2] == "won");
  }
  ASSERT_EQ(won.size(), 3u) << *out;

  // The client's level number moves on with each win only: a lost level's successor is reported
  // as another try of the same number.
  struct Counts {
    int starts = 0, completes = 0, fails = 0;
  };
  std::map<std::string, Counts> expected;
  int level = 1;
  for (bool w : won) {
    Counts& c = expected[std::to_string(level)];
    ++c.starts;
    if (w) {
      ++c.completes;
      ++level;
    } else {
      ++c.fails;
    }
  }

  // Delivered: the funnel. Reports handed over at quit may still be on their way for a moment.
  httplib::Client c("127.0.0.1", service.port());
  auto delivered = [&] {
    std::map<std::string, Counts> got;
    auto funnel = nlohmann::json::parse(c.Get("/api/funnel", {{"Authorization", "Bearer t"}})->body);
    for (const auto& l : funnel) {
      Counts& g = got[l["level"].get<std::string>()];
      g.starts = l["starts"];
      g.completes = l["completes"];
      g.fails = l["fails"];
    }
    return got;
  };
  std::map<std::string, Counts> got;
  for (int i = 0; i < 30; ++i) {
    got = delivered();
    int outcomes = 0;
    for (auto& [lv, g] : got) outcomes += g.completes + g.fails;
    if (outcomes >= 3) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  const std::map<std::string, Counts> deliveredNow = got;
  // Queued: what the game's queue file still holds.
  if (std::ifstream qf(dataDir + "/ORVO_REQUEST_QUEUE"); qf) {
    std::string text((std::istreambuf_iterator<char>(qf)), std::istreambuf_iterator<char>());
    for (const auto& r : OrvoSDK::RequestQueueSystem::ParseQueueFile(text)) {
      if (r.requestType != RequestType::PROGRESSION) continue;
      auto body = nlohmann::json::parse(r.data, nullptr, false);
      if (!body.is_object()) continue;
      Counts& g = got[body.value("level", "")];
      std::string type = body.value("type", "");
      (type == "start" ? g.starts : type == "complete" ? g.completes : g.fails) += 1;
    }
  }
  ASSERT_EQ(got.size(), expected.size()) << *out;
  for (auto& [lv, e] : expected) {
    SCOPED_TRACE("level " + lv);
    EXPECT_EQ(got[lv].starts, e.starts);
    EXPECT_EQ(got[lv].completes, e.completes);
    EXPECT_EQ(got[lv].fails, e.fails);
  }
  auto count = [&](const char* kind) {
    return std::stoi(store->Read("SELECT COUNT(*) FROM reports WHERE kind = $1", {std::string(kind)})[0][0]);
  };
  // The start-up exchanges went through: the game's defaults and the example apps file agree.
  EXPECT_EQ(count("USER"), 1);
  EXPECT_EQ(count("INIT"), 1);
  EXPECT_EQ(count("OPEN"), 1);

  // The dashboard, in a browser, shows that session's funnel (its picture is the README's).
  if (std::string chromium = FindChromium(); !chromium.empty()) {
    AdminProxy proxy(service.port(), "t");
    const std::string page = proxy.Url("/dashboard");
    auto dom = RunChromium(chromium, {"--dump-dom"}, page);
    ASSERT_TRUE(dom) << "chromium did not load the page";
    ASSERT_FALSE(deliveredNow.empty());
    for (const auto& [lv, d] : deliveredNow) {
      std::string row = "data-level=\"" + lv + "\"><td class=\"t\">" + lv + "</td><td>" + std::to_string(d.starts) +
                        "</td><td>" + std::to_string(d.completes) + "</td><td>" + std::to_string(d.fails) + "</td>";
      EXPECT_NE(dom->find(row), std::string::npos) << row;
    }
    if (std::getenv("SHELFSORT_UPDATE_REFERENCES")) {
      const std::string shot = dir.path() + "/dashboard.png";
      ASSERT_TRUE(RunChromium(chromium, {"--screenshot=" + shot, "--window-size=1000,1000", "--hide-scrollbars"}, page));
      std::filesystem::copy_file(shot, std::string(SHELFSORT_SOURCE_DIR) + "/docs/dashboard.png",
                                 std::filesystem::copy_options::overwrite_existing);
    }
  }
  service.Stop();
  backend::SetLogQuiet(false);
#endif
}

}  // namespace
