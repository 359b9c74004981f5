// The game itself, headless, on a data folder it cannot keep as it was: a file-size limit, a damaged
// store. It never dies without a word, keeps what was stored whole, and says so on standard error even
// when its log is not shown.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/io/Files.h"
#include "support/Headless.h"

namespace {

struct GameRun {
  bool exited = false;
  int code = -1;
  int signal = 0;
  std::string err;
};

// `shelfsort ARGS` with `limit` as the shell's file-size limit (in blocks of 1024 bytes; 0: none).
GameRun Game(const std::string& dir, const std::string& args, int limit) {
  const std::string errFile = dir + "/stderr.txt";
  const std::string cmd = std::string("sh -c \"") + (limit > 0 ? "ulimit -f " + std::to_string(limit) + "; " : "") +
                          "ASAN_OPTIONS=detect_leaks=0 exec '" SHELFSORT_GAME_BINARY "' " + args + " --no-telemetry --data-dir '" +
                          dir + "/data' 2>'" + errFile + "' >/dev/null\"";
  const int status = std::system(cmd.c_str());
  GameRun r;
  r.exited = WIFEXITED(status);
  r.code = r.exited ? WEXITSTATUS(status) : -1;
  r.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  r.err = engine::Files::ReadText(errFile).value_or("");
  return r;
}

// The integer stored under `key` in the store of `dir`, read straight from the file; -1 when absent.
int Stored(const std::string& dir, const std::string& key) {
  sqlite3* db = nullptr;
  int out = -1;
  if (sqlite3_open_v2((dir + "/data/prefs.sqlite3").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &st, nullptr) == SQLITE_OK) {
      sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(st) == SQLITE_ROW) out = sqlite3_column_int(st, 0);
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return out;
}

using HeadlessStoreTest = testsupport::HeadlessTest;

// Under a file-size limit the game died of SIGXFSZ with no message. Now the failed write is reported
// as a full disk is (one line, the run goes on in memory), and the store keeps what it held.
TEST_F(HeadlessStoreTest, AFileSizeLimitIsReportedAndTheStoreStaysWhole) {
  const std::string autoplay = "--headless --autoplay --levels 1 --seed 3";
  GameRun first = Game(dataDir, autoplay + " --level 3", 0);
  ASSERT_TRUE(first.exited && first.code == 0) << first.err;
  const int stored = Stored(dataDir, "CurrentLevel");
  ASSERT_GE(stored, 3);
  for (const char* wal : {"/data/prefs.sqlite3-wal", "/data/prefs.sqlite3-shm"}) std::filesystem::remove(dataDir + wal);
  GameRun limited = Game(dataDir, autoplay, 4);
  EXPECT_EQ(limited.signal, 0) << "killed by signal " << limited.signal;
  EXPECT_TRUE(limited.exited) << limited.err;
  EXPECT_EQ(limited.code, 0) << limited.err;
  EXPECT_NE(limited.err.find("shelfsort: Prefs store: "), std::string::npos) << limited.err;
  EXPECT_NE(limited.err.find("in memory"), std::string::npos) << limited.err;
  EXPECT_EQ(Stored(dataDir, "CurrentLevel"), stored);
}

// A damaged store met by a headless bot run (whose log is off without SHELFSORT_LOG) is named on
// standard error; before, the run said nothing of it. A folder that cannot be made is named too.
TEST_F(HeadlessStoreTest, ADamagedOrUnwritableStoreIsNamedOnStandardError) {
  std::filesystem::create_directories(dataDir + "/data");
  std::ofstream(dataDir + "/data/prefs.sqlite3") << std::string(5000, 'x');
  GameRun damaged = Game(dataDir, "--headless --autoplay --levels 1", 0);
  EXPECT_TRUE(damaged.exited && damaged.code == 0) << damaged.err;
  EXPECT_NE(damaged.err.find("shelfsort: Prefs store: \"prefs.sqlite3\" is damaged"), std::string::npos) << damaged.err;
  EXPECT_NE(damaged.err.find("moved aside"), std::string::npos) << damaged.err;

  std::ofstream(dataDir + "/file") << "a file, not a folder";
  const std::string under = dataDir + "/file/below";
  const std::string errFile = dataDir + "/stderr2.txt";
  const std::string cmd = "ASAN_OPTIONS=detect_leaks=0 '" SHELFSORT_GAME_BINARY
                          "' --headless --autoplay --levels 1 --no-telemetry --data-dir '" + under + "' >/dev/null 2>'" +
                          errFile + "'";
  const int status = std::system(cmd.c_str());
  EXPECT_TRUE(WIFEXITED(status));
  const std::string err = engine::Files::ReadText(errFile).value_or("");
  EXPECT_NE(err.find("cannot open \"prefs.sqlite3\" in the data directory \"" + under + "\""), std::string::npos) << err;
}

}  // namespace
