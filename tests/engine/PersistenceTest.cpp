#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <ctime>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <stdexcept>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/io/Files.h"
#include "engine/io/Json.h"
#include "engine/io/Prefs.h"
#include "engine/io/Resources.h"
#include "engine/platform/DataFolder.h"
#include "support/AllocationCounter.h"
#include "support/Headless.h"

namespace {
using engine::PlayerPrefs;

struct LogCatcher {
  std::vector<std::string> errors, warnings;
  engine::Subscriptions subs;
  LogCatcher() {
    subs.Add(engine::Application::logMessageReceived,
             [this](const std::string& m, const engine::StackTrace&, engine::LogType t) {
               if (t == engine::LogType::Error) errors.push_back(m);
               if (t == engine::LogType::Warning) warnings.push_back(m);
             });
  }
};

class PrefsTest : public testsupport::HeadlessTest {};

TEST_F(PrefsTest, ValuesByKindAndKey) {
  PlayerPrefs::SetInt("CurrentLevel", 7);
  PlayerPrefs::SetFloat("volume", 0.25f);
  PlayerPrefs::SetString("name", "it's \"quoted\"; DROP TABLE prefs;");
  EXPECT_EQ(PlayerPrefs::GetInt("CurrentLevel"), 7);
  EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("volume"), 0.25f);
  EXPECT_EQ(PlayerPrefs::GetString("name"), "it's \"quoted\"; DROP TABLE prefs;");
  EXPECT_EQ(PlayerPrefs::GetInt("missing", 3), 3);
  EXPECT_EQ(PlayerPrefs::GetInt("volume", -1), -1);  // another kind reads as the default
  EXPECT_TRUE(PlayerPrefs::HasKey("volume"));
  PlayerPrefs::DeleteKey("volume");
  EXPECT_FALSE(PlayerPrefs::HasKey("volume"));
  PlayerPrefs::Close_();  // reopen from disk
  EXPECT_EQ(PlayerPrefs::GetInt("CurrentLevel"), 7);
  EXPECT_FALSE(PlayerPrefs::HasKey("volume"));
  PlayerPrefs::DeleteAll();
  PlayerPrefs::Close_();
  EXPECT_FALSE(PlayerPrefs::HasKey("CurrentLevel"));
}

// Prefs are read in the middle of frames (sound and vibration switches, counters): once the store
// is open a read must not touch the heap.
TEST_F(PrefsTest, ReadsOfAnOpenStoreAllocateNothing) {
  PlayerPrefs::SetInt("CurrentLevel", 7);
  PlayerPrefs::SetString("name", "a name long enough to leave the small-string buffer");
  long sum = 0;
  testsupport::AllocationCounter counter;
  for (int i = 0; i < 1000; ++i) {
    sum += PlayerPrefs::GetInt("CurrentLevel");
    sum += PlayerPrefs::GetInt("missing", 1);
    sum += PlayerPrefs::HasKey("name") ? 1 : 0;
  }
  EXPECT_EQ(counter.Count(), 0u);
  EXPECT_EQ(sum, 9000);
}

TEST_F(PrefsTest, AWriteSurvivesTheProcessBeingKilledRightAfterIt) {
  PlayerPrefs::Close_();
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    PlayerPrefs::SetInt("ReachedLevel", 12);
    ::kill(::getpid(), SIGKILL);  // no clean shutdown of any kind
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(PlayerPrefs::GetInt("ReachedLevel"), 12);
}

// A value written again as the store already holds it is not written again (nothing grows in the
// journal), and reads back after a reopen; another kind, or a float that differs only in its sign,
// is a change and is written.
TEST_F(PrefsTest, AValueWrittenAgainUnchangedIsNotWrittenAgain) {
  struct Case {
    const char* name;
    void (*first)();
    void (*second)();
    bool written;
  };
  const Case cases[] = {
      {"same integer", [] { PlayerPrefs::SetInt("k", 5); }, [] { PlayerPrefs::SetInt("k", 5); }, false},
      {"same text", [] { PlayerPrefs::SetString("k", "a"); }, [] { PlayerPrefs::SetString("k", "a"); }, false},
      {"same float", [] { PlayerPrefs::SetFloat("k", 0.5f); }, [] { PlayerPrefs::SetFloat("k", 0.5f); }, false},
      {"other integer", [] { PlayerPrefs::SetInt("k", 5); }, [] { PlayerPrefs::SetInt("k", 6); }, true},
      {"minus zero", [] { PlayerPrefs::SetFloat("k", 0.0f); }, [] { PlayerPrefs::SetFloat("k", -0.0f); }, true},
      {"integer over float", [] { PlayerPrefs::SetFloat("k", 3.0f); }, [] { PlayerPrefs::SetInt("k", 3); }, true},
      {"same inside a batch", [] { PlayerPrefs::SetInt("k", 5); },
       [] {
         PlayerPrefs::Batch batch;
         PlayerPrefs::SetInt("k", 5);
       },
       false},
  };
  const std::string wal = dataDir + "/prefs.sqlite3-wal";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayerPrefs::DeleteAll();
    c.first();
    const auto before = std::filesystem::file_size(wal);
    const std::vector<engine::PrefEntry> expected = [&] {
      c.second();
      return PlayerPrefs::All();
    }();
    const auto after = std::filesystem::file_size(wal);
    EXPECT_EQ(after > before, c.written);
    PlayerPrefs::Close_();
    const auto reread = PlayerPrefs::All();
    ASSERT_EQ(reread.size(), expected.size());
    for (std::size_t i = 0; i < reread.size(); ++i) {
      EXPECT_EQ(reread[i].key, expected[i].key);
      EXPECT_EQ(reread[i].kind, expected[i].kind);
      EXPECT_EQ(reread[i].text, expected[i].text);
    }
  }
}

// In a scratch folder (a simulation's) commits do not wait for the disk, yet they survive the process
// being killed all the same, and what was stored reads back.
TEST_F(PrefsTest, AScratchFolderStoreKeepsItsWritesThroughAKill) {
  const std::string scratch = engine::platform::DataFolder::NewScratchFolder("shelfsort-test-prefs");
  ASSERT_FALSE(scratch.empty());
  engine::Application::SetPersistentDataPath(scratch);
  PlayerPrefs::SetString("name", "scratch");
  PlayerPrefs::Close_();
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    PlayerPrefs::SetInt("ReachedLevel", 12);
    ::kill(::getpid(), SIGKILL);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(PlayerPrefs::GetInt("ReachedLevel"), 12);
  EXPECT_EQ(PlayerPrefs::GetString("name"), "scratch");
  EXPECT_FALSE(PlayerPrefs::InMemory_());
  PlayerPrefs::Close_();
  std::filesystem::remove_all(scratch);
}

// Writes that belong together commit together: a process killed inside a batch (even after an
// inner batch ended) keeps none of them, one killed after the outer batch ended keeps all of them.
TEST_F(PrefsTest, ABatchCommitsAllOrNothingWhenTheProcessIsKilled) {
  struct Case {
    const char* name;
    int killAfter;  // 0: after two of the three writes; 1: after the inner batch; 2: after the outer one
    bool kept;
  };
  for (const Case& c : {Case{"inside the batch", 0, false}, Case{"after an inner batch only", 1, false},
                        Case{"after the batch", 2, true}}) {
    SCOPED_TRACE(c.name);
    PlayerPrefs::DeleteAll();
    PlayerPrefs::SetInt("CurrentLevel", 3);
    PlayerPrefs::SetFloat("PlayerMoney", 50.0f);
    PlayerPrefs::Close_();
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      {
        PlayerPrefs::Batch outer;
        {
          PlayerPrefs::Batch inner;
          PlayerPrefs::SetInt("ReachedLevel", 4);
          PlayerPrefs::SetInt("CurrentLevel", 4);
          if (c.killAfter == 0) ::kill(::getpid(), SIGKILL);
        }
        if (c.killAfter == 1) ::kill(::getpid(), SIGKILL);
        PlayerPrefs::SetFloat("PlayerMoney", 150.0f);
      }
      ::kill(::getpid(), SIGKILL);  // no clean shutdown of any kind
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(PlayerPrefs::GetInt("CurrentLevel"), c.kept ? 4 : 3);
    EXPECT_EQ(PlayerPrefs::GetInt("ReachedLevel"), c.kept ? 4 : 0);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("PlayerMoney"), c.kept ? 150.0f : 50.0f);
    PlayerPrefs::Close_();
  }
}

// A whole-file write killed between its open and its rename leaves NAME.tmpPID; the next run that
// opens the folder removes it once its writer has ended, and leaves everything else alone.
TEST_F(PrefsTest, HalfWrittenFilesOfEndedRunsAreRemovedWhenTheFolderIsFirstUsed) {
  const std::string dir = dataDir + "/fresh";
  std::filesystem::create_directories(dir);
  const std::string live = "queue.json.tmp" + std::to_string(::getppid());  // a writer still running
  for (const std::string& name : std::vector<std::string>{"state.json.tmp999999999", "queue.json", "notes.tmp", "a.tmpx1", live})
    std::ofstream(dir + "/" + name) << "x";
  engine::Application::SetPersistentDataPath(dir);
  EXPECT_EQ(engine::Application::persistentDataPath(), dir);
  EXPECT_FALSE(std::filesystem::exists(dir + "/state.json.tmp999999999"));
  for (const std::string& name : std::vector<std::string>{"queue.json", "notes.tmp", "a.tmpx1", live})
    EXPECT_TRUE(std::filesystem::exists(dir + "/" + name)) << name;
}

// Rows this store never writes (no key, an unknown kind) are skipped with one warning; the rest of
// the player's values still load, and the store goes on working.
TEST_F(PrefsTest, UnreadableRowsAreSkippedAndTheRestLoads) {
  PlayerPrefs::SetInt("CurrentLevel", 3);
  PlayerPrefs::Close_();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dataDir + "/prefs.sqlite3").c_str(), &db), SQLITE_OK);
  for (const char* sql : {"INSERT INTO prefs (key, kind, value) VALUES (NULL, 0, 5)",
                          "INSERT INTO prefs (key, kind, value) VALUES ('odd', 9, 5)",
                          "INSERT INTO prefs (key, kind, value) VALUES ('text', 'x', 5)"})
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
  sqlite3_close(db);
  LogCatcher logs;
  EXPECT_EQ(PlayerPrefs::GetInt("CurrentLevel"), 3);
  EXPECT_FALSE(PlayerPrefs::HasKey("odd"));
  ASSERT_EQ(logs.warnings.size(), 1u);
  EXPECT_NE(logs.warnings[0].find("skipped 3"), std::string::npos) << logs.warnings[0];
  PlayerPrefs::SetInt("ReachedLevel", 4);
  PlayerPrefs::Close_();
  EXPECT_EQ(PlayerPrefs::GetInt("ReachedLevel"), 4);
  EXPECT_FALSE(PlayerPrefs::InMemory_());
}

// Runs SQL on the store's file directly, as a damaged or hand-edited store would be made.
void Sql(const std::string& dir, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir + "/prefs.sqlite3").c_str(), &db), SQLITE_OK);
  char* err = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << sql << ": " << (err ? err : "");
  sqlite3_free(err);
  sqlite3_close(db);
}

// The number of rows of `table` matching `where` (0 when the table is not there).
int CountRows(const std::string& dir, const std::string& table, const std::string& where) {
  sqlite3* db = nullptr;
  sqlite3_open_v2((dir + "/prefs.sqlite3").c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* st = nullptr;
  int n = 0;
  if (sqlite3_prepare_v2(db, ("SELECT count(*) FROM " + table + " WHERE " + where).c_str(), -1, &st, nullptr) ==
          SQLITE_OK &&
      sqlite3_step(st) == SQLITE_ROW)
    n = sqlite3_column_int(st, 0);
  sqlite3_finalize(st);
  sqlite3_close(db);
  return n;
}

// A value stored as another kind than the one asked for: a number of the other numeric kind reads as
// its value; anything else reads as the default, is named once in the log and is kept aside (table
// "prefs_kept") before a write replaces it. A value past its kind's range (an integer row past 32
// bits, a float row past the largest float) reads as absent, likewise kept. Before, PlayerMoney stored
// as an integer read 0, 2^40 + 23 read as 23, and 1e300 read as infinity and was saved back.
TEST_F(PrefsTest, AValueOfAnotherKindOrPastItsRangeIsReadAsItsValueOrKeptAside) {
  struct Case {
    const char* row;    // kind and value as SQL
    const char* asked;  // "int", "float" or "text"
    const char* reads;  // what the get answers (its default when it cannot read)
    bool logged;        // a warning names the key
  };
  const std::vector<Case> cases = {
      {"0, 990", "float", "990", false},
      {"1, 7.0", "int", "7", false},
      {"0, 5.0", "int", "5", false},
      {"1, 250", "float", "250", false},
      {"2, 42", "text", "42", false},
      {"2, '990'", "float", "-1", true},
      {"1, 7.5", "int", "-1", true},
      {"0, 12", "text", "default", true},
      {"0, 1099511627799", "int", "-1", true},  // 2^40 + 23
      {"0, -3000000000", "int", "-1", true},
      {"1, 1e300", "float", "-1", true},
      {"1, 'lots'", "float", "-1", true},
      {"0, NULL", "int", "-1", true},
      {"2, x'00ff'", "text", "default", true},
      {"7, 5", "int", "-1", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.row) + " asked as " + c.asked);
    const std::string asked = c.asked;
    const std::string dir = dataDir + "/" + std::to_string(&c - cases.data());
    std::filesystem::create_directories(dir);
    engine::Application::SetPersistentDataPath(dir);
    PlayerPrefs::SetInt("Other", 1);
    PlayerPrefs::Close_();
    Sql(dir, std::string("INSERT INTO prefs (key, kind, value) VALUES ('Key', ") + c.row + ")");
    LogCatcher logs;
    auto read = [&] {
      if (asked == "int") return std::to_string(PlayerPrefs::GetInt("Key", -1));
      if (asked == "float") {
        std::ostringstream o;
        o << PlayerPrefs::GetFloat("Key", -1.0f);
        return o.str();
      }
      return PlayerPrefs::GetString("Key", "default");
    };
    EXPECT_EQ(read(), c.reads);
    EXPECT_EQ(read(), c.reads);
    int naming = 0;
    for (const auto& w : logs.warnings) naming += w.find("\"Key\"") != std::string::npos ? 1 : 0;
    EXPECT_EQ(naming, c.logged ? 1 : 0);
    EXPECT_EQ(PlayerPrefs::GetInt("Other"), 1);
    // Replaced by the game: a row that did not read as asked is kept aside first, exactly as it was.
    if (asked == "int") PlayerPrefs::SetInt("Key", 2);
    else if (asked == "float") PlayerPrefs::SetFloat("Key", 2.0f);
    else PlayerPrefs::SetString("Key", "2");
    const std::string where = std::string("key = 'Key' AND (kind, value) IS (") + c.row + ")";
    EXPECT_EQ(CountRows(dir, "prefs_kept", where), c.logged ? 1 : 0);
    PlayerPrefs::Close_();
    EXPECT_EQ(read(), "2");
    PlayerPrefs::Close_();
  }
}

// Nothing stored is lost or misread, over seeded runs of stores holding rows of every kind and
// range (hand-edited or damaged), read as random kinds and written over by a process killed at a
// random point: every get answers its default or the stored value itself, every write that returned
// reads back, and every original row is still in the store or kept aside, exactly as it was.
TEST_F(PrefsTest, SeededStoresOfMixedKindsLoseAndMisreadNothing) {
  const std::vector<std::string> values = {"5",   "-7",     "1099511627799", "-3000000000", "7.0",  "7.5", "1e300",
                                           "'9'", "'text'", "NULL",          "x'00ff'",     "0.25", "2147483647"};
  const std::vector<std::string> kinds = {"0", "1", "2", "0", "1", "2", "5", "'x'"};
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(std::uniform_int_distribution<std::size_t>(0, n - 1)(rng)); };
    const std::string dir = dataDir + "/run" + std::to_string(seed);
    std::filesystem::create_directories(dir);
    engine::Application::SetPersistentDataPath(dir);
    PlayerPrefs::SetInt("seed", static_cast<int>(seed));
    PlayerPrefs::Close_();
    std::vector<std::pair<std::string, std::string>> rows;  // key, "kind, value"
    std::string insert = "INSERT INTO prefs (key, kind, value) VALUES ";
    for (int k = 0; k < 8; ++k) {
      rows.emplace_back("k" + std::to_string(k), kinds[pick(kinds.size())] + ", " + values[pick(values.size())]);
      insert += (k ? ", ('" : "('") + rows.back().first + "', " + rows.back().second + ")";
    }
    Sql(dir, insert);
    // The reads, in this process: each answers its default (a value no row holds) or the row itself.
    for (int r = 0; r < 24; ++r) {
      const auto& [key, row] = rows[pick(rows.size())];
      const std::string match = "key = '" + key + "' AND ";
      switch (pick(3)) {
        case 0: {
          const int v = PlayerPrefs::GetInt(key, -424242);
          if (v == -424242) break;
          EXPECT_EQ(CountRows(dir, "prefs", match + "typeof(value) IN ('integer', 'real') AND value = " + std::to_string(v)), 1)
                << key << " (" << row << ") read as " << v;
          break;
        }
        case 1: {
          const float v = PlayerPrefs::GetFloat(key, -4242.5f);
          char text[64];
          std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
          if (v == -4242.5f) break;
          EXPECT_EQ(CountRows(dir, "prefs", match + "typeof(value) IN ('integer', 'real') AND abs(value - " + text +
                                                  ") <= 1e-6 * abs(value)"),
                      1)
                << key << " (" << row << ") read as " << text;
          break;
        }
        default: {
          const std::string v = PlayerPrefs::GetString(key, "<none>");
          if (v == "<none>") break;
          EXPECT_EQ(CountRows(dir, "prefs", match + "CAST(value AS TEXT) = '" + v + "'"), 1) << key << " (" << row << ")";
        }
      }
    }
    // The writes, in a process killed after a random number of them.
    const int writes = 1 + static_cast<int>(pick(10));
    const int killAfter = static_cast<int>(pick(static_cast<std::size_t>(writes) + 1));
    std::vector<std::pair<std::string, int>> done;
    std::vector<std::pair<std::string, int>> plan;
    for (int w = 0; w < writes; ++w) plan.emplace_back(rows[pick(rows.size())].first, 1000 + w);
    const std::vector<int> kindsWritten = [&] {
      std::vector<int> out;
      for (int w = 0; w < writes; ++w) out.push_back(static_cast<int>(pick(3)));
      return out;
    }();
    PlayerPrefs::Close_();
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int w = 0; w < writes; ++w) {
        if (w == killAfter) ::kill(::getpid(), SIGKILL);
        const auto& [key, v] = plan[static_cast<std::size_t>(w)];
        if (kindsWritten[static_cast<std::size_t>(w)] == 0) PlayerPrefs::SetInt(key, v);
        else if (kindsWritten[static_cast<std::size_t>(w)] == 1) PlayerPrefs::SetFloat(key, static_cast<float>(v));
        else PlayerPrefs::SetString(key, std::to_string(v));
      }
      ::kill(::getpid(), SIGKILL);
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    std::map<std::string, std::string> last;  // the last completed write per key, as its text
    for (int w = 0; w < std::min(killAfter, writes); ++w) last[plan[static_cast<std::size_t>(w)].first] = std::to_string(plan[static_cast<std::size_t>(w)].second);
    for (const auto& [key, text] : last) {
      EXPECT_EQ(CountRows(dir, "prefs", "key = '" + key + "' AND CAST(value AS TEXT) IN ('" + text + "', '" + text + ".0')"), 1)
          << key;
    }
    // Only a row that reads as its own kind may go, and only when the game wrote its key.
    const std::string plain =
        "(kind = 0 AND typeof(value) IN ('integer', 'real') AND value = CAST(value AS INTEGER) AND value BETWEEN "
        "-2147483648 AND 2147483647) OR (kind = 1 AND typeof(value) IN ('integer', 'real') AND abs(value) <= "
        "3.4028234663852886e38) OR (kind = 2 AND typeof(value) IN ('text', 'integer', 'real'))";
    for (const auto& [key, row] : rows) {
      const std::string where = "key = '" + key + "' AND (kind, value) IS (" + row + ")";
      const int kept = CountRows(dir, "prefs", where) + CountRows(dir, "prefs_kept", where);
      if (kept > 0) continue;
      EXPECT_TRUE(last.count(key)) << key << " (" << row << ") is gone without being written";
      sqlite3* db = nullptr;
      sqlite3_open(":memory:", &db);
      sqlite3_stmt* st = nullptr;
      const std::size_t comma = row.find(", ");
      const std::string select = "SELECT count(*) FROM (SELECT " + row.substr(0, comma) + " AS kind, " + row.substr(comma + 2) +
                                 " AS value) WHERE " + plain;
      sqlite3_prepare_v2(db, select.c_str(), -1, &st, nullptr);
      EXPECT_EQ(sqlite3_step(st), SQLITE_ROW);
      EXPECT_EQ(sqlite3_column_int(st, 0), 1) << key << " (" << row << ") did not read as its kind, yet was replaced unkept";
      sqlite3_finalize(st);
      sqlite3_close(db);
    }
    EXPECT_EQ(PlayerPrefs::GetInt("seed"), static_cast<int>(seed));
    PlayerPrefs::Close_();
  }
}

// Rows that never read are not lost to a delete either: DeleteKey and DeleteAll keep them aside.
TEST_F(PrefsTest, DeletesKeepRowsThatNeverReadAside) {
  PlayerPrefs::SetInt("CurrentLevel", 3);
  PlayerPrefs::Close_();
  Sql(dataDir, "INSERT INTO prefs (key, kind, value) VALUES ('Big', 0, 1099511627799), ('Odd', 9, 'x'), "
               "(NULL, 0, 5), ('Money', 1, 1e300)");
  EXPECT_FALSE(PlayerPrefs::HasKey("Big"));
  PlayerPrefs::DeleteKey("Big");
  EXPECT_EQ(CountRows(dataDir, "prefs_kept", "key = 'Big' AND kind = 0 AND value = 1099511627799"), 1);
  PlayerPrefs::DeleteAll();
  EXPECT_EQ(CountRows(dataDir, "prefs", "1"), 0);
  EXPECT_EQ(CountRows(dataDir, "prefs_kept", "1"), 4);
  EXPECT_EQ(CountRows(dataDir, "prefs_kept", "key IS NULL AND value = 5"), 1);
  EXPECT_EQ(CountRows(dataDir, "prefs_kept", "key = 'Money' AND value = 1e300"), 1);
}

TEST_F(PrefsTest, AnUnwritableDataDirectoryFallsBackToMemory) {
  // A path under a regular file cannot be created by anyone, root included.
  std::string blocker = dataDir + "/file";
  std::ofstream(blocker) << "x";
  engine::Application::SetPersistentDataPath(blocker + "/sub");
  LogCatcher logs;
  PlayerPrefs::SetInt("a", 1);
  PlayerPrefs::SetInt("b", 2);
  EXPECT_EQ(PlayerPrefs::GetInt("a"), 1);
  EXPECT_EQ(PlayerPrefs::GetInt("b"), 2);
  EXPECT_TRUE(PlayerPrefs::InMemory_());
  ASSERT_EQ(logs.errors.size(), 1u);
  EXPECT_NE(logs.errors[0].find("in memory"), std::string::npos);
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Names in `dir` that start with "prefs.sqlite3.corrupt-", sorted.
std::vector<std::string> AsideFiles(const std::string& dir) {
  std::vector<std::string> out;
  for (auto& e : std::filesystem::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("prefs.sqlite3.corrupt-", 0) == 0) out.push_back(name);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// A store holding CurrentLevel 3 and PlayerMoney 150, closed, then damaged by `damage`.
// Its pages: 1 the schema, 2 the rows, 3 the key index.
std::string DamagedStore(const std::string& dir, const std::string& damage) {
  PlayerPrefs::SetInt("CurrentLevel", 3);
  PlayerPrefs::SetFloat("PlayerMoney", 150.0f);
  PlayerPrefs::Close_();
  const std::string path = dir + "/prefs.sqlite3";
  std::string bytes = ReadAll(path);
  if (damage == "not a store") bytes = std::string(5000, 'x');
  else if (damage == "rows page") std::fill(bytes.begin() + 4096, bytes.begin() + 8192, 'Z');
  else if (damage == "key index page") std::fill(bytes.begin() + 8192, bytes.begin() + 12288, 'Z');
  WriteAll(path, bytes);
  return bytes;
}

// A damaged store, or a file that is not a store, is renamed aside (never deleted, with its journal),
// a fresh store takes its place and keeps every value still known, the player gets a notice, and
// progress is saved again from then on.
TEST_F(PrefsTest, ADamagedStoreIsMovedAsideAndAFreshOneIsUsed) {
  struct Case {
    const char* damage;
    int levelRead;  // what CurrentLevel reads at once
    bool withJournal;
  };
  for (const Case& c : {Case{"not a store", 0, true}, Case{"rows page", 0, false}, Case{"key index page", 3, false}}) {
    SCOPED_TRACE(c.damage);
    const std::string dir = dataDir + "/" + c.damage;
    std::filesystem::create_directories(dir);
    engine::Application::SetPersistentDataPath(dir);
    const std::string bytes = DamagedStore(dir, c.damage);
    if (c.withJournal) WriteAll(dir + "/prefs.sqlite3-wal", "journal of the damaged store");
    LogCatcher logs;
    EXPECT_EQ(PlayerPrefs::GetInt("CurrentLevel"), c.levelRead);
    PlayerPrefs::SetInt("ReachedLevel", 4);  // the damaged key index shows only here
    EXPECT_FALSE(PlayerPrefs::InMemory_());
    EXPECT_EQ(PlayerPrefs::Notice_(), PlayerPrefs::kNoticeDamaged);
    const auto aside = AsideFiles(dir);  // the store, then its journal files
    ASSERT_FALSE(aside.empty());
    EXPECT_EQ(ReadAll(dir + "/" + aside[0]), bytes);
    for (size_t i = 1; i < aside.size(); ++i) {
      EXPECT_TRUE(aside[i] == aside[0] + "-shm" || aside[i] == aside[0] + "-wal") << aside[i];
    }
    if (c.withJournal) {
      EXPECT_EQ(ReadAll(dir + "/" + aside[0] + "-wal"), "journal of the damaged store");
    }
    ASSERT_EQ(logs.errors.size(), 1u);
    EXPECT_NE(logs.errors[0].find(aside[0]), std::string::npos) << logs.errors[0];
    PlayerPrefs::Close_();  // what the fresh store holds survives a restart
    EXPECT_EQ(PlayerPrefs::GetInt("ReachedLevel"), 4);
    EXPECT_EQ(PlayerPrefs::GetInt("CurrentLevel"), c.levelRead);
    EXPECT_FALSE(PlayerPrefs::InMemory_());
    EXPECT_EQ(PlayerPrefs::Notice_(), "");
    EXPECT_EQ(AsideFiles(dir).size(), aside.size());
    PlayerPrefs::Close_();
  }
}

// Damage found inside a batch: the fresh store still commits the batch's writes as one.
TEST_F(PrefsTest, DamageFoundInsideABatchKeepsTheBatchWhole) {
  DamagedStore(dataDir, "key index page");
  {
    PlayerPrefs::Batch win;
    PlayerPrefs::SetInt("ReachedLevel", 4);
    PlayerPrefs::SetInt("CurrentLevel", 4);
    PlayerPrefs::SetFloat("PlayerMoney", 250.0f);
  }
  PlayerPrefs::Close_();
  EXPECT_EQ(PlayerPrefs::GetInt("ReachedLevel"), 4);
  EXPECT_EQ(PlayerPrefs::GetInt("CurrentLevel"), 4);
  EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("PlayerMoney"), 250.0f);
  const auto aside = AsideFiles(dataDir);
  EXPECT_EQ(std::count_if(aside.begin(), aside.end(), [](const std::string& n) { return n.find("-wal") == n.npos && n.find("-shm") == n.npos; }), 1);
}

// A Batch left by an exception keeps none of its writes, in memory or on disk; an inner one left by
// an exception that the outer catches undoes only its own. Before, the partial writes committed.
TEST_F(PrefsTest, ABatchLeftByAnExceptionUndoesItsWrites) {
  struct Case {
    const char* name;
    bool damaged;  // damage found inside the batch: a fresh store is made meanwhile
    bool inner;    // the throw leaves an inner batch only, and the outer goes on
  };
  for (const Case& c : {Case{"the whole batch", false, false}, Case{"an inner batch", false, true},
                        Case{"with a fresh store made inside", true, false},
                        Case{"an inner batch, fresh store", true, true}}) {
    SCOPED_TRACE(c.name);
    const std::string dir = dataDir + "/" + c.name;
    std::filesystem::create_directories(dir);
    engine::Application::SetPersistentDataPath(dir);
    PlayerPrefs::SetString("Name", "kept");
    if (c.damaged) DamagedStore(dir, "key index page");  // CurrentLevel 3, PlayerMoney 150
    else {
      PlayerPrefs::SetInt("CurrentLevel", 3);
      PlayerPrefs::SetFloat("PlayerMoney", 150.0f);
    }
    LogCatcher logs;
    try {
      PlayerPrefs::Batch win;
      PlayerPrefs::SetInt("ReachedLevel", 9);
      try {
        PlayerPrefs::Batch reward;
        PlayerPrefs::SetInt("CurrentLevel", 4);
        PlayerPrefs::SetFloat("PlayerMoney", 350.0f);
        PlayerPrefs::DeleteKey("Name");
        throw std::runtime_error("left half way");
      } catch (const std::runtime_error&) {
        if (!c.inner) throw;
      }
      PlayerPrefs::SetInt("Outer", 1);
    } catch (const std::runtime_error&) {
    }
    for (int pass = 0; pass < 2; ++pass) {  // in memory, then read back from disk
      SCOPED_TRACE(pass == 0 ? "in memory" : "on disk");
      EXPECT_EQ(PlayerPrefs::GetInt("CurrentLevel"), 3);
      EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("PlayerMoney"), 150.0f);
      EXPECT_EQ(PlayerPrefs::GetString("Name"), "kept");
      EXPECT_EQ(PlayerPrefs::GetInt("ReachedLevel"), c.inner ? 9 : 0);
      EXPECT_EQ(PlayerPrefs::GetInt("Outer"), c.inner ? 1 : 0);
      EXPECT_FALSE(PlayerPrefs::InMemory_());
      PlayerPrefs::Close_();
    }
    EXPECT_EQ(AsideFiles(dir).empty(), !c.damaged);
    ASSERT_FALSE(logs.warnings.empty());
    EXPECT_NE(logs.warnings.back().find("left by an exception"), std::string::npos);
  }
}

// The name carries the second it was moved in; a name already taken (by an earlier damaged store of
// the same second) is never overwritten.
TEST_F(PrefsTest, DamagedStoresOfTheSameSecondAreAllKept) {
  std::vector<std::string> decoys;
  const std::time_t now = std::time(nullptr);
  for (std::time_t t = now - 1; t <= now + 3; ++t) {
    std::tm utc{};
    gmtime_r(&t, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    decoys.push_back(std::string("prefs.sqlite3.corrupt-") + stamp);
    WriteAll(dataDir + "/" + decoys.back(), "earlier " + decoys.back());
  }
  std::vector<std::string> stores;
  for (int i = 0; i < 2; ++i) {
    stores.push_back("garbage number " + std::to_string(i));
    WriteAll(dataDir + "/prefs.sqlite3", stores.back() + std::string(4000, ' '));
    PlayerPrefs::SetInt("CurrentLevel", 5 + i);
    PlayerPrefs::Close_();
  }
  for (const auto& d : decoys) EXPECT_EQ(ReadAll(dataDir + "/" + d), "earlier " + d);
  const auto aside = AsideFiles(dataDir);
  ASSERT_EQ(aside.size(), decoys.size() + stores.size());
  std::vector<std::string> kept;
  for (const auto& name : aside) kept.push_back(ReadAll(dataDir + "/" + name).substr(0, 16));
  for (const auto& st : stores) EXPECT_EQ(std::count(kept.begin(), kept.end(), st.substr(0, 16)), 1) << st;
}

// Nothing written is lost to a damaged key index, wherever the damage is found (at a single write,
// inside a batch), and a store damaged beyond reading leaves its bytes aside: over seeded runs of
// writes, batches, restarts and damages, every restart reads back exactly the values the model holds.
TEST_F(PrefsTest, SeededRunsWithDamageLoseNoWrittenValue) {
  for (unsigned seed = 1; seed <= 25; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const std::string dir = dataDir + "/run" + std::to_string(seed);
    std::filesystem::create_directories(dir);
    engine::Application::SetPersistentDataPath(dir);
    engine::Random::InitState(seed);
    std::map<std::string, int> model;
    std::vector<std::string> damagedBytes;  // every store made unreadable, as it was
    auto key = [] { return "k" + std::to_string(engine::Random::Range(0, 12)); };
    auto restartAndCheck = [&] {
      PlayerPrefs::Close_();
      std::map<std::string, int> read;
      for (const auto& e : PlayerPrefs::All()) read[e.key] = std::stoi(e.text);
      EXPECT_EQ(read, model);
    };
    for (int op = 0; op < 25; ++op) {
      switch (engine::Random::Range(0, 5)) {
        case 0:
        case 1: {
          const std::string k = key();
          const int v = engine::Random::Range(0, 1000);
          PlayerPrefs::SetInt(k, v);
          model[k] = v;
          break;
        }
        case 2: {
          PlayerPrefs::Batch batch;
          for (int n = engine::Random::Range(2, 5); n > 0; --n) {
            const std::string k = key();
            const int v = engine::Random::Range(0, 1000);
            PlayerPrefs::SetInt(k, v);
            model[k] = v;
          }
          break;
        }
        case 3: restartAndCheck(); break;
        case 4: {
          PlayerPrefs::HasKey("k0");  // an open, so that a store damaged before is found first
          PlayerPrefs::Close_();
          const std::string path = dir + "/prefs.sqlite3";
          std::string bytes = ReadAll(path);
          if (bytes.size() >= 12288 && engine::Random::Range(0, 3) > 0) {
            std::fill(bytes.begin() + 8192, bytes.begin() + 12288, 'Z');  // the key index only
          } else {
            bytes = "garbage " + std::to_string(seed) + "/" + std::to_string(op) + std::string(4000, '#');
            damagedBytes.push_back(bytes);
            model.clear();
          }
          WriteAll(path, bytes);
          break;
        }
      }
    }
    restartAndCheck();
    PlayerPrefs::SetInt("last", 1);  // a damaged index not written to since shows here
    model["last"] = 1;
    restartAndCheck();
    std::vector<std::string> aside;
    for (const auto& name : AsideFiles(dir))
      if (name.find("-wal") == name.npos && name.find("-shm") == name.npos) aside.push_back(ReadAll(dir + "/" + name));
    for (const auto& bytes : damagedBytes) EXPECT_EQ(std::count(aside.begin(), aside.end(), bytes), 1);
    PlayerPrefs::Close_();
  }
}

// A store that can be read but not written: its values are read and kept in memory for the run, with
// a warning; the file is left as it was (it is not damaged). As root, file modes stop nothing, so the
// reading side runs in a child process as the unprivileged user "nobody".
TEST_F(PrefsTest, AStoreThatCannotBeWrittenIsReadAndKeptInMemory) {
  struct Case {
    const char* name;
    mode_t dirMode;
  };
  for (const Case& c : {Case{"file read-only", 0777}, Case{"file and folder read-only", 0555}}) {
    SCOPED_TRACE(c.name);
    const std::string dir = dataDir + "/" + std::to_string(c.dirMode);
    std::filesystem::create_directories(dir);
    engine::Application::SetPersistentDataPath(dir);
    PlayerPrefs::SetInt("CurrentLevel", 3);
    PlayerPrefs::SetString("name", "kept");
    PlayerPrefs::Close_();
    const std::string before = ReadAll(dir + "/prefs.sqlite3");
    ASSERT_EQ(::chmod(dataDir.c_str(), 0755), 0);
    ASSERT_EQ(::chmod((dir + "/prefs.sqlite3").c_str(), 0444), 0);
    ASSERT_EQ(::chmod(dir.c_str(), c.dirMode), 0);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(fds[0]);
      std::string out;
      if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
        out = "cannot become nobody";
      } else {
        LogCatcher logs;
        const int level = PlayerPrefs::GetInt("CurrentLevel");
        PlayerPrefs::SetInt("CurrentLevel", 4);
        out = "level " + std::to_string(level) + ", then " + std::to_string(PlayerPrefs::GetInt("CurrentLevel")) +
              ", name " + PlayerPrefs::GetString("name") + ", memory " + std::to_string(PlayerPrefs::InMemory_()) +
              ", errors " + std::to_string(logs.errors.size()) + ", warnings " + std::to_string(logs.warnings.size()) +
              ", notice " + std::to_string(!PlayerPrefs::Notice_().empty());
      }
      (void)!::write(fds[1], out.data(), out.size());
      _exit(0);
    }
    ::close(fds[1]);
    std::string got;
    char buf[256];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) got.append(buf, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ::chmod(dir.c_str(), 0755);
    ::chmod(dataDir.c_str(), 0700);
    if (got == "cannot become nobody") GTEST_SKIP() << "running as root without the right to become nobody";
    EXPECT_EQ(got, "level 3, then 4, name kept, memory 1, errors 0, warnings 1, notice 1");
    EXPECT_EQ(ReadAll(dir + "/prefs.sqlite3"), before);
    EXPECT_TRUE(AsideFiles(dir).empty());
    ::chmod((dir + "/prefs.sqlite3").c_str(), 0644);
    EXPECT_EQ(PlayerPrefs::GetInt("CurrentLevel"), 3);
    PlayerPrefs::Close_();
  }
}

// A log handler that writes a pref on every warning and error (as an error reporter does) while the
// store fails: each failure reaches it once, it is never re-entered, and its own write is kept.
TEST_F(PrefsTest, ALogHandlerThatWritesPrefsIsNeverReenteredByAFailure) {
  struct Case {
    const char* name;
    bool kept;  // the handler's write is in the store after a restart
  };
  for (const Case& c : {Case{"not a store", true}, Case{"key index page", true}, Case{"folder under a file", false}}) {
    SCOPED_TRACE(c.name);
    const std::string dir = dataDir + "/" + c.name;
    std::filesystem::create_directories(dir);
    engine::Application::SetPersistentDataPath(dir);
    if (std::string(c.name) == "folder under a file") {
      WriteAll(dir + "/file", "x");
      engine::Application::SetPersistentDataPath(dir + "/file/sub");
    } else {
      DamagedStore(dir, c.name);
    }
    int depth = 0, maxDepth = 0, calls = 0;
    engine::Subscriptions subs;
    subs.Add(engine::Application::logMessageReceived, [&](const std::string&, const engine::StackTrace&, engine::LogType t) {
      if (t != engine::LogType::Error && t != engine::LogType::Warning) return;
      ++calls;
      maxDepth = std::max(maxDepth, ++depth);
      if (depth < 4) PlayerPrefs::SetInt("errors_seen", PlayerPrefs::GetInt("errors_seen") + 1);
      --depth;
    });
    PlayerPrefs::SetInt("ReachedLevel", 4);
    EXPECT_EQ(maxDepth, 1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(PlayerPrefs::GetInt("errors_seen"), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("ReachedLevel"), 4);
    subs.Clear();
    PlayerPrefs::Close_();
    EXPECT_EQ(PlayerPrefs::GetInt("errors_seen"), c.kept ? 1 : 0);
    PlayerPrefs::Close_();
  }
}

class FilesTest : public testsupport::HeadlessTest {};

TEST_F(FilesTest, AtomicWriteReplacesWholeAndLeavesNoTemporaryFiles) {
  std::string path = engine::Files::DataPath("ORVO_REQUEST_QUEUE");
  ASSERT_TRUE(engine::Files::WriteTextAtomic(path, "old"));
  ASSERT_TRUE(engine::Files::WriteTextAtomic(path, std::string(100000, 'n')));
  EXPECT_EQ(engine::Files::ReadText(path)->size(), 100000u);
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(dataDir)) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
}

TEST_F(FilesTest, AFailedWriteKeepsTheOldFile) {
  std::string path = dataDir + "/keep.txt";
  ASSERT_TRUE(engine::Files::WriteTextAtomic(path, "old"));
  std::filesystem::create_directory(path + ".tmp" + std::to_string(::getpid()));  // blocks the temporary
  LogCatcher logs;
  EXPECT_FALSE(engine::Files::WriteTextAtomic(path, "new"));
  EXPECT_EQ(*engine::Files::ReadText(path), "old");
  EXPECT_EQ(logs.errors.size(), 1u);
  EXPECT_FALSE(engine::Files::ReadText(dataDir + "/absent"));
}

struct Record {
  int level = 1;
  float goal = 10.0f;
  std::string name = "default";
  std::vector<int> colours;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Record, level, goal, name, colours)

TEST(JsonRecordTest, MissingKeepDefaultsUnknownIgnoredMalformedIsAnError) {
  auto r = engine::FromJson<Record>(R"({"level": 4, "extra": true, "colours": [1, 2]})");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.value->level, 4);
  EXPECT_FLOAT_EQ(r.value->goal, 10.0f);
  EXPECT_EQ(r.value->name, "default");
  EXPECT_EQ(r.value->colours, (std::vector<int>{1, 2}));
  for (const char* bad : {"{", "", "[1,2", R"({"level": "four"})", "null"}) {
    auto b = engine::FromJson<Record>(bad);
    EXPECT_FALSE(b.ok()) << bad;
    EXPECT_FALSE(b.error.empty()) << bad;
  }
  auto back = engine::FromJson<Record>(engine::ToJson(*r.value));
  EXPECT_EQ(back.value->colours, r.value->colours);
}

class ResourcesTest : public testsupport::HeadlessTest {};

TEST_F(ResourcesTest, BadAssetsLogTheirNameAndAnswerEmpty) {
  engine::Application::SetAssetsPath(dataDir);
  std::ofstream(dataDir + "/Good.json") << R"({"level": 3})";
  std::ofstream(dataDir + "/Broken.json") << R"({"level": )";
  std::ofstream(dataDir + "/Wrong.json") << R"({"level": [1]})";
  LogCatcher logs;
  EXPECT_EQ(engine::Resources::Load<Record>("Good")->level, 3);
  for (const char* name : {"Broken", "Wrong", "Missing", "../Good"}) {
    logs.errors.clear();
    EXPECT_FALSE(engine::Resources::Load<Record>(name)) << name;
    ASSERT_EQ(logs.errors.size(), 1u) << name;
    EXPECT_NE(logs.errors[0].find(name), std::string::npos) << logs.errors[0];
  }
  engine::Application::SetAssetsPath("");
}

// An asset asked for again gives what its file holds now: the kept parse while the text is the same,
// a fresh one once it changed (even to the same length), and a file broken since is an error again
// each time it is asked for.
TEST_F(ResourcesTest, AnAssetAskedForAgainReadsAsItsFileNow) {
  engine::Application::SetAssetsPath(dataDir);
  LogCatcher logs;
  struct Step {
    const char* text;
    int level;  // -1: the asset does not read
  } steps[] = {{R"({"level": 3})", 3}, {R"({"level": 3})", 3}, {R"({"level": 4})", 4},
               {R"({"level": )", -1}, {R"({"level": )", -1}, {R"({"level": 3})", 3}};
  for (const Step& step : steps) {
    std::ofstream(dataDir + "/Changing.json") << step.text;
    logs.errors.clear();
    for (int ask = 0; ask < 2; ++ask) {
      auto r = engine::Resources::Load<Record>("Changing");
      if (step.level < 0) {
        EXPECT_FALSE(r) << step.text;
      } else {
        ASSERT_TRUE(r) << step.text;
        EXPECT_EQ(r->level, step.level) << step.text;
      }
    }
    EXPECT_EQ(logs.errors.size(), step.level < 0 ? 2u : 0u) << step.text;
  }
  // What a caller does with its copy never reaches the next caller.
  auto first = engine::Resources::LoadJson("Changing");
  ASSERT_TRUE(first);
  (*first)["level"] = 99;
  EXPECT_EQ((*engine::Resources::LoadJson("Changing"))["level"], 3);
  engine::Application::SetAssetsPath("");
}

}  // namespace
