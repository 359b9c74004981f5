// The game's command line as a designer or a script meets it: odd values get one line on standard
// error naming the option, and exit 2, before anything is played, written or opened.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("shelfsort-cli-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "home");
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  struct Outcome {
    int code = -1;
    std::string said;
  };

  // Runs the game with HOME and XDG_DATA_HOME in the scratch folder and no display, so that a value
  // the game wrongly takes as "not given" lands nowhere a player keeps anything.
  Outcome Game(const std::string& args, const std::string& env = "") const {
    return GameAt(SHELFSORT_GAME_BINARY, args, env);
  }
  Outcome GameAt(const std::string& binary, const std::string& args, const std::string& env = "") const {
    const std::string home = (dir_ / "home").string();
    const std::string err = (dir_ / "stderr.txt").string();
    const std::string cmd = "cd '" + dir_.string() + "' && " + env + " env -u DISPLAY -u WAYLAND_DISPLAY HOME='" + home +
                            "' XDG_DATA_HOME='" + home + "' ASAN_OPTIONS=detect_leaks=0 timeout 120 '" + binary +
                            "' " + args + " >/dev/null 2>'" + err + "'";
    const int status = std::system(cmd.c_str());
    Outcome out;
    std::ifstream in(err);
    std::stringstream ss;
    ss << in.rdbuf();
    out.said = ss.str();
    out.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return out;
  }

  // A usage error: exit 2 and one line on standard error that says `says`.
  void ExpectRefused(const std::string& args, const std::string& says) const {
    SCOPED_TRACE(args);
    const Outcome out = Game(args);
    EXPECT_EQ(out.code, 2) << out.said;
    EXPECT_EQ(std::count(out.said.begin(), out.said.end(), '\n'), 1) << out.said;
    EXPECT_NE(out.said.find(says), std::string::npos) << out.said;
  }

  bool HomeIsEmpty() const { return std::filesystem::is_empty(dir_ / "home"); }

  std::filesystem::path dir_;
};

// The window (drawing, text, sound) is a module beside the program, loaded when a picture or a
// window is asked for: a screenshot is drawn through it. The program alone, without the module
// beside it, still plays headless, and says plainly why it cannot draw.
TEST_F(CommandLineTest, TheWindowIsLoadedBesideTheProgramOnlyForAPicture) {
  const std::string data = (dir_ / "data").string();
  const std::string shot = (dir_ / "shot.png").string();
  const Outcome drawn = Game("--screenshot '" + shot + "' --frames 2 --no-telemetry --data-dir '" + data + "'");
  EXPECT_EQ(drawn.code, 0) << drawn.said;
  std::ifstream png(shot, std::ios::binary);
  char magic[4] = {};
  png.read(magic, 4);
  EXPECT_EQ(std::string(magic + 1, 3), "PNG");

  const std::filesystem::path alone = dir_ / "alone" / "shelfsort";
  std::filesystem::create_directories(alone.parent_path());
  std::error_code ec;
  std::filesystem::create_hard_link(SHELFSORT_GAME_BINARY, alone, ec);
  if (ec) std::filesystem::copy_file(SHELFSORT_GAME_BINARY, alone);
  const Outcome headless = GameAt(alone.string(), "--headless --frames 5 --no-telemetry --data-dir '" + data + "'");
  EXPECT_EQ(headless.code, 0) << headless.said;
  const Outcome refused =
      GameAt(alone.string(), "--screenshot '" + shot + "' --frames 2 --no-telemetry --data-dir '" + data + "'");
  EXPECT_EQ(refused.code, 1);
  EXPECT_NE(refused.said.find("the window cannot be loaded"), std::string::npos) << refused.said;
}

// An empty name quietly meant "not given": --data-dir "" played on the player's own store, --record ""
// recorded nothing, --replay "" tried to open a window, --screenshot "" ran headless with no picture.
TEST_F(CommandLineTest, AnEmptyNameOrAddressIsAUsageError) {
  struct Case {
    std::string args, names;
  };
  const std::vector<Case> cases = {
      {"--headless --autoplay --no-telemetry --data-dir ''", "--data-dir"},
      {"--screenshot '' --frames 1 --no-telemetry", "--screenshot"},
      {"--headless --autoplay --no-telemetry --record ''", "--record"},
      {"--replay ''", "--replay"},
      {"--headless --frames 1 --telemetry-url ''", "--telemetry-url"},
      {"balance --records 1 --seeds 1 --jobs 1 --out ''", "--out"},
      {"balance merge ''", "DIR"},
      {"generate --check ''", "--check"},
      {"generate --levels 2 --out ''", "--out"},
      {"lab search ''", "FILE"},
      {"lab play ''", "FILE"},
  };
  for (const Case& c : cases) {
    ExpectRefused(c.args, c.names + ": the value is empty");
    EXPECT_TRUE(HomeIsEmpty()) << "the run wrote under the default data folder: " << c.args;
  }
}

}  // namespace

namespace {

// A telemetry address without a host ("http://") was taken, and every report waited for ever.
TEST_F(CommandLineTest, ATelemetryAddressMustNameAHost) {
  struct Case {
    std::string url, says;
  };
  const std::vector<Case> cases = {
      {"http://", "names no host"},
      {"https:///new", "names no host"},
      {"http://:8787", "names no host"},
      {"ftp://example.org", "takes an http:// or https:// address"},
  };
  for (const Case& c : cases) ExpectRefused("--headless --frames 1 --telemetry-url '" + c.url + "'", c.says);
  EXPECT_EQ(Game("--headless --frames 1 --telemetry-url http://127.0.0.1:9").code, 0);
}

// An output that cannot be written was found only after the work: balance played every run, generate
// simulated every level and the offscreen run drew its frames, then the last write failed with exit 1.
// Refused at once now, with the path named; the work never starts, so nothing is written.
TEST_F(CommandLineTest, AnOutputThatCannotBeWrittenIsRefusedBeforeTheWork) {
  const std::string file = (dir_ / "a-file").string();
  std::ofstream(file) << "not a folder";
  struct Case {
    std::string args, says;
  };
  const std::vector<Case> cases = {
      {"balance --records 1 --seeds 1 --jobs 2 --out '" + file + "/out'", "\"" + file + "\" is not a folder"},
      {"balance merge '" + dir_.string() + "' --out '" + file + "/merged'", "\"" + file + "\" is not a folder"},
      {"generate --levels 2 --jobs 2 --out '" + file + "/set'", "\"" + file + "\" is not a folder"},
      {"generate --levels 2 --jobs 2 --out '" + (dir_ / "set").string() + "' --report '" + file + "/r'",
       "\"" + file + "\" is not a folder"},
      {"--screenshot '" + file + "/shot.png' --frames 2 --no-telemetry", "\"" + file + "\" is not a folder"},
      {"--screenshot '" + (dir_ / "missing").string() + "/shot.png' --frames 2 --no-telemetry",
       "is no folder that exists"},
      {"--screenshot '" + dir_.string() + "' --frames 2 --no-telemetry", "is a folder, not a file"},
  };
  for (const Case& c : cases) {
    ExpectRefused(c.args, c.says);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "set")) << "generate began writing: " << c.args;
  }
}

}  // namespace

namespace {

// A count, a level or a seed that is no whole number was called out of range ("Value abc not in
// range 1 to 100000"), and a negative seed "could not convert"; each is named for what it is now.
TEST_F(CommandLineTest, ANumberOptionSaysWhetherItIsNoNumberOrOutOfRange) {
  struct Case {
    std::string args, says;
  };
  const std::vector<Case> cases = {
      {"--level abc --headless --frames 1", "--level: \"abc\" is not a whole number"},
      {"--level 1.5 --headless --frames 1", "--level: \"1.5\" is not a whole number"},
      {"--level 0 --headless --frames 1", "--level: 0 is not from 1 to 100000"},
      {"--level 99999999999999999999 --headless --frames 1", "--level: 99999999999999999999 is not from 1 to 100000"},
      {"--frames -5 --headless", "--frames: -5 is not from 0 to 2147483647"},
      {"--seed -3 --headless --frames 1", "--seed: -3 is not from 0 to 4294967295"},
      {"--seed 4294967296 --headless --frames 1", "--seed: 4294967296 is not from 0 to 4294967295"},
      {"balance --seeds ten", "--seeds: \"ten\" is not a whole number"},
      {"generate --levels 2 --seed -1 --out '" + (dir_ / "set").string() + "'", "--seed: -1 is not from 0 to 4294967295"},
      {"lab play board.json --seed x", "--seed: \"x\" is not a whole number"},
  };
  for (const Case& c : cases) ExpectRefused(c.args, c.says);
}

}  // namespace

namespace {

// balance --upgrades add=2,add=3 was read as add=3 without a word: the line of a batch job with a
// typo measured other upgrade levels than it says. Each upgrade is named at most once.
TEST_F(CommandLineTest, AnUpgradeNamedTwiceIsRefused) {
  for (const std::string upgrades : {"add=2,add=3", "income=1,add=1,income=1", "add=999999"}) {
    SCOPED_TRACE(upgrades);
    const Outcome out = Game("balance --records 1 --seeds 1 --jobs 1 --out '" + (dir_ / "out").string() + "' --upgrades " + upgrades);
    EXPECT_EQ(out.code, 2) << out.said;
    EXPECT_NE(out.said.find("each named at most once, levels 0 to 1000"), std::string::npos) << out.said;
    EXPECT_FALSE(std::filesystem::exists(dir_ / "out" / "balance.json"));
  }
}

}  // namespace

namespace {

// Telemetry turned off on purpose is not a missing telemetry object: the log stays free of errors.
TEST_F(CommandLineTest, ARunWithoutTelemetryLogsNoError) {
  const std::string data = (dir_ / "data").string();
  const Outcome out = Game("--headless --autoplay --levels 2 --no-telemetry --data-dir '" + data + "'", "SHELFSORT_LOG=1");
  ASSERT_EQ(out.code, 0) << out.said;
  EXPECT_EQ(out.said.find("[error]"), std::string::npos) << out.said;
}

}  // namespace
