#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sqlite3.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/io/Files.h"
#include "engine/io/Json.h"
#include "engine/io/Prefs.h"
#include "engine/io/Resources.h"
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

}  // namespace
