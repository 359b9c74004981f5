#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "board/Node.h"
#include "board/Shelf.h"
#include "board/ShelfManager.h"
#include "content/scenes/AutoPlayer.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/SceneQuery.h"
#include "engine/render/Camera.h"
#include "engine/io/Files.h"
#include "engine/io/Prefs.h"
#include "level/BookHolder.h"
#include "level/BookHolderHandler.h"
#include "support/Headless.h"
#include "playtest/GameStatics.h"
#include "playtest/Recording.h"

namespace {
namespace sort = Main::Scripts::Sort;
using json = nlohmann::json;

std::vector<std::string> Lines(const std::string& path) {
  std::vector<std::string> out;
  std::ifstream in(path);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

void WriteLines(const std::string& path, const std::vector<std::string>& lines) {
  std::ofstream out(path, std::ios::trunc);
  for (const auto& l : lines) out << l << '\n';
}

class RecordReplayTest : public testsupport::HeadlessTest {
 protected:
  std::string file;
  void SetUp() override {
    HeadlessTest::SetUp();
    tools::ResetGameStatics();  // as at a launch
    file = dataDir + "/session.jsonl";
  }

  // Starts a recorded launch with the given seed, as main does.
  void BeginRecording(tools::Recorder& recorder, unsigned seed) {
    engine::Random::InitState(seed);
    std::string error;
    ASSERT_TRUE(recorder.Start(file, seed, error)) << error;
    tools::StartGame();
  }

  int Replay(std::string& printed) {
    engine::Engine::Reset();
    std::ostringstream out, err;
    const int code = tools::RunReplay(file, out, err);
    printed = out.str() + err.str();
    return code;
  }
};

// A session of a few levels played through the pointer (the bot moves on through the result
// screen's buttons), started from a stored level, replays to the same checkpoints.
TEST_F(RecordReplayTest, ASessionOfSeveralLevelsReplaysAndMatches) {
  engine::PlayerPrefs::SetInt("CurrentLevel", 2);
  engine::PlayerPrefs::SetInt("ReachedLevel", 2);
  tools::Recorder recorder;
  BeginRecording(recorder, 7);
  content::AutoPlayOptions options;
  options.throughGame = true;
  options.levels = 3;
  std::ostringstream quiet;
  const auto results = content::AutoPlay(options, quiet);
  recorder.Stop();
  ASSERT_EQ(results.size(), 3u);
  EXPECT_EQ(results[0].level, 2);  // the stored level, not level 1
  EXPECT_GT(results[0].placements, 0);
  const int frames = recorder.FramesWritten();
  ASSERT_GT(frames, 600);

  std::string printed;
  EXPECT_EQ(Replay(printed), 0) << printed;
  EXPECT_EQ(printed, "replay matched, " + std::to_string(frames) + " frames\n");
}

// The press moved onto the neighbouring holder's node: the replay drags the other node, and the
// first checkpoint after the drop names the shelf that received a different node.
TEST_F(RecordReplayTest, ARecordingEditedByOnePointerEventFailsAtTheNextCheckpointNamingTheShelf) {
  engine::PlayerPrefs::SetInt("CurrentLevel", 2);
  engine::PlayerPrefs::SetInt("ReachedLevel", 2);
  tools::Recorder recorder;
  BeginRecording(recorder, 3);
  for (int i = 0; i < 400 && !sort::BookHolder::BookHolderHandler::Instance(); ++i) RunFrames(1);
  RunFrames(90);
  auto* holders = sort::BookHolder::BookHolderHandler::Instance();
  ASSERT_NE(holders, nullptr);
  sort::Node* node = holders->GetBookHolder(1)->GetNode();
  ASSERT_NE(node, nullptr);
  sort::Shelf::Shelf* target = nullptr;
  for (const auto& s : engine::FindObjectOfType<sort::Shelf::ShelfManager>()->Shelves())
    if (s && s->CanNodePlace(node)) {
      target = s.Get();
      break;
    }
  ASSERT_NE(target, nullptr);
  const std::string shelfName = target->gameObject()->name;
  sort::Node* other = holders->GetBookHolder(0)->GetNode();
  ASSERT_NE(other, nullptr);
  engine::Camera* cam = engine::Camera::main();
  const glm::vec3 shift =
      cam->WorldToScreenPoint(other->transform()->position()) - cam->WorldToScreenPoint(node->transform()->position());
  const int pressFrame = recorder.FramesWritten() + 1;
  ASSERT_TRUE(content::DragNodeOntoShelf(node, target));
  RunFrames(180);
  recorder.Stop();

  auto lines = Lines(file);
  bool edited = false;
  for (auto& l : lines) {
    json j = json::parse(l);
    if (j.value("f", 0) != pressFrame) continue;
    ASSERT_TRUE(j.contains("in"));
    for (auto& e : j["in"])
      if (e[0] == "pointer" && e[1] == true) {
        e[2] = e[2].get<float>() + shift.x;
        e[3] = e[3].get<float>() + shift.y;
        edited = true;
      }
    l = j.dump();
  }
  ASSERT_TRUE(edited) << "no press recorded in frame " << pressFrame;
  WriteLines(file, lines);

  std::string printed;
  EXPECT_EQ(Replay(printed), 1) << printed;
  const int expectedFrame = (pressFrame / tools::kCheckpointEvery + 1) * tools::kCheckpointEvery;
  const std::string prefix = "replay differs at frame ";
  ASSERT_EQ(printed.rfind(prefix, 0), 0u) << printed;
  const int frame = std::stoi(printed.substr(prefix.size()));
  // The drop lands about twenty frames after the press: at the next checkpoint, or the one after.
  EXPECT_GE(frame, expectedFrame) << printed;
  EXPECT_LE(frame, expectedFrame + tools::kCheckpointEvery) << printed;
  EXPECT_TRUE(printed.find("shelf " + shelfName + ":") != std::string::npos ||
              printed.find("shelf " + shelfName + " slot") != std::string::npos)
      << printed;
  EXPECT_EQ(printed.find("holder"), std::string::npos) << printed;  // the shelf comes first
}

// What a replay refuses, each with one line saying why.
TEST_F(RecordReplayTest, BadRecordingsAreRefusedWithTheReason) {
  tools::Recorder recorder;
  BeginRecording(recorder, 1);
  RunFrames(130);
  recorder.Stop();
  const auto good = Lines(file);
  ASSERT_GT(good.size(), 130u);
  const json header = json::parse(good[0]);

  auto withHeader = [&](const std::function<void(json&)>& edit) {
    auto lines = good;
    json h = header;
    edit(h);
    lines[0] = h.dump();
    return lines;
  };
  auto withFrame = [&](std::size_t index, const std::string& text) {
    auto lines = good;
    lines[index] = text;
    return lines;
  };
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"not json", {"{garbage"}, "not a JSON object"},
      {"no header", std::vector<std::string>(good.begin() + 1, good.end()), "not a recording header"},
      {"empty", {}, "no recording header"},
      {"other format", withHeader([](json& h) { h["format"] = 2; }), "format version 2"},
      {"other content", withHeader([](json& h) { h["content"] = "0000000000000000"; }), "other content"},
      {"prefs changed", withHeader([](json& h) { h["prefs"] = json::array({json::array({"CurrentLevel", "int", "9"})}); }),
       "do not match their digest"},
      {"seed missing", withHeader([](json& h) { h.erase("seed"); }), "lacks its seed"},
      {"frame out of order", withFrame(5, R"({"f":99,"dt":0.016})"), "not numbered in order"},
      {"negative step", withFrame(1, R"({"f":1,"dt":-1})"), "time step out of range"},
      {"unknown input", withFrame(1, R"({"f":1,"dt":0.016,"in":[["wheel",3]]})"), "input event that does not read"},
      {"pointer without position", withFrame(1, R"({"f":1,"dt":0.016,"in":[["pointer",true]]})"),
       "input event that does not read"},
      {"unknown line", withFrame(2, R"({"type":"note"})"), "unknown line type"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteLines(file, c.lines);
    std::string error;
    EXPECT_FALSE(tools::ReadRecording(file, error).has_value());
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    std::string printed;
    EXPECT_EQ(Replay(printed), 2);
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
  }
  std::string error;
  EXPECT_FALSE(tools::ReadRecording(dataDir, error).has_value());
  EXPECT_NE(error.find("is a directory"), std::string::npos) << error;
  EXPECT_FALSE(tools::ReadRecording(dataDir + "/missing.jsonl", error).has_value());
  EXPECT_NE(error.find("cannot read"), std::string::npos) << error;
}

// The replay never touches the player's store: it plays in a data directory of its own.
TEST_F(RecordReplayTest, ReplayLeavesThePlayersStoreAlone) {
  engine::PlayerPrefs::SetInt("CurrentLevel", 4);
  tools::Recorder recorder;
  BeginRecording(recorder, 2);
  RunFrames(200);
  recorder.Stop();
  engine::PlayerPrefs::SetInt("CurrentLevel", 9);  // the player moved on since
  std::string printed;
  engine::Engine::Reset();
  engine::Application::SetPersistentDataPath(dataDir);
  std::ostringstream out, err;
  ASSERT_EQ(tools::RunReplay(file, out, err), 0) << out.str() << err.str();
  EXPECT_EQ(engine::Application::persistentDataPath(), dataDir);
  EXPECT_EQ(engine::PlayerPrefs::GetInt("CurrentLevel"), 9);
}

}  // namespace
