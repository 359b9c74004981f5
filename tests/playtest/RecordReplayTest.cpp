#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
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

// A window opens at the size that fits the display, after the recording has begun, and may be
// resized while it plays: the frames say when the screen changed, so that the replay reads the
// pointer's pixels on the screen they were read on. Without those notes it goes astray.
TEST_F(RecordReplayTest, ASessionOnAScreenThatOpenedSmallerAndWasResizedReplays) {
  engine::PlayerPrefs::SetInt("CurrentLevel", 2);
  engine::PlayerPrefs::SetInt("ReachedLevel", 2);
  engine::Screen::width = 720;
  engine::Screen::height = 1280;
  tools::Recorder recorder;
  BeginRecording(recorder, 11);
  engine::Screen::width = 534;  // the window, fitted to a 1920x1080 display
  engine::Screen::height = 950;
  content::AutoPlayOptions options;
  options.throughGame = true;
  options.levels = 2;
  options.onPlacement = [](int, int placement) {
    if (placement == 4) {  // the player drags the window's corner
      engine::Screen::width = 640;
      engine::Screen::height = 1000;
    }
  };
  std::ostringstream quiet;
  const auto results = content::AutoPlay(options, quiet);
  recorder.Stop();
  ASSERT_EQ(results.size(), 2u);
  const int frames = recorder.FramesWritten();
  int screenNotes = 0;
  std::vector<std::string> stripped;
  for (const auto& line : Lines(file)) {
    auto j = json::parse(line);
    if (j.contains("f") && j.contains("screen")) {
      ++screenNotes;
      j.erase("screen");
      stripped.push_back(j.dump());
    } else {
      stripped.push_back(line);
    }
  }
  EXPECT_EQ(screenNotes, 2) << "the window's opening and its resize";
  engine::Screen::width = 720;
  engine::Screen::height = 1280;
  std::string printed;
  EXPECT_EQ(Replay(printed), 0) << printed;
  EXPECT_EQ(printed, "replay matched, " + std::to_string(frames) + " frames\n");

  WriteLines(file, stripped);
  EXPECT_EQ(Replay(printed), 1) << printed;
  EXPECT_NE(printed.find("replay differs at frame"), std::string::npos) << printed;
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
  EXPECT_EQ(json::parse(good.back()), (json{{"type", "end"}, {"frames", 130}, {"checkpoints", 2}}));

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
      {"empty", {}, "is empty: no recording header"},
      {"other format", withHeader([](json& h) { h["format"] = 2; }), "format version 2"},
      {"other content", withHeader([](json& h) { h["content"] = "0000000000000000"; }), "other content"},
      {"prefs changed", withHeader([](json& h) { h["prefs"] = json::array({json::array({"CurrentLevel", "int", "9"})}); }),
       "do not match their digest"},
      {"seed missing", withHeader([](json& h) { h.erase("seed"); }), "lacks its seed"},
      // A seed that is there but wrong was called missing.
      {"seed -1", withHeader([](json& h) { h["seed"] = -1; }), "seed is not a whole number from 0 to 4294967295"},
      {"seed a text", withHeader([](json& h) { h["seed"] = "7"; }), "seed is not a whole number from 0 to 4294967295"},
      {"seed 2^32", withHeader([](json& h) { h["seed"] = 4294967296ll; }), "seed is not a whole number from 0 to 4294967295"},
      // With no line to point at, the reason named "line 0".
      {"blank lines only", {"", "", ""}, "is empty: no recording header"},
      {"frame out of order", withFrame(5, R"({"f":99,"dt":0.016})"), "not numbered in order"},
      {"negative step", withFrame(1, R"({"f":1,"dt":-1})"), "time step out of range"},
      {"unknown input", withFrame(1, R"({"f":1,"dt":0.016,"in":[["wheel",3]]})"), "input event that does not read"},
      {"pointer without position", withFrame(1, R"({"f":1,"dt":0.016,"in":[["pointer",true]]})"),
       "input event that does not read"},
      {"unknown line", withFrame(2, R"({"type":"note"})"), "unknown line type"},
      // Members of the wrong kind or past their range (these aborted, or were misread).
      {"type a number", withFrame(2, R"({"type":1})"), "type is not a text"},
      {"header type a number", withHeader([](json& h) { h["type"] = 1; }), "type is not a text"},
      {"game a number", withHeader([](json& h) { h["game"] = 5; }), "is not a text"},
      {"level 1e300", withHeader([](json& h) { h["level"] = 1e300; }), "level is not a whole number"},
      {"level 2^40", withHeader([](json& h) { h["level"] = 1099511627776ll; }), "level is not a whole number"},
      {"frame 2^32 + 1", withFrame(1, R"({"f":4294967297,"dt":0.016})"), "lacks its number"},
      {"time step 1e300", withFrame(1, R"({"f":1,"dt":1e300})"), "time step out of range"},
      {"frame screen of one size", withFrame(1, R"({"f":1,"dt":0.016,"screen":[534]})"), "screen size is not two sizes"},
      {"frame screen 0 wide", withFrame(1, R"({"f":1,"dt":0.016,"screen":[0,950]})"), "screen size is not two sizes"},
      {"frame screen 2^40 high", withFrame(1, R"({"f":1,"dt":0.016,"screen":[534,1099511627776]})"),
       "screen size is not two sizes"},
      {"key code 2^40", withFrame(1, R"({"f":1,"dt":0.016,"in":[["key",1099511627776,true]]})"),
       "input event that does not read"},
      {"pointer at 1e300", withFrame(1, R"({"f":1,"dt":0.016,"in":[["move",1e300,5]]})"),
       "input event that does not read"},
      {"checkpoint frame 2^32 + 60", withFrame(60, R"({"type":"checkpoint","frame":4294967356,"board":[]})"),
       "lacks its frame"},
      // Lines taken away: a cut at a line boundary, checkpoints removed, a closing line that miscounts.
      {"cut before its end", std::vector<std::string>(good.begin(), good.end() - 20), "incomplete recording"},
      {"closing line only removed", std::vector<std::string>(good.begin(), good.end() - 1), "incomplete recording"},
      {"checkpoints removed",
       [&] {
         std::vector<std::string> lines;
         for (const auto& l : good)
           if (l.find("\"checkpoint\"") == std::string::npos) lines.push_back(l);
         return lines;
       }(),
       "has no checkpoint before it"},
      {"closing line miscounts", withFrame(good.size() - 1, R"({"type":"end","frames":7,"checkpoints":2})"),
       "the closing line counts 7 frames"},
      {"a line after the end",
       [&] {
         auto lines = good;
         lines.push_back(R"({"f":999,"dt":0.016})");
         return lines;
       }(),
       "after the closing line"},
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

// Over seeded damage to a good recording, the reader never throws and never takes a damaged one for
// a shorter or other game: a cut (at a line boundary or inside a line), a line dropped, repeated or
// moved is always refused; a member given a value of another kind or out of range is refused, or
// read as that same member's value.
TEST_F(RecordReplayTest, SeededDamageToARecordingIsRefusedNeverMisread) {
  tools::Recorder recorder;
  BeginRecording(recorder, 4);
  RunFrames(200);
  recorder.Stop();
  const auto good = Lines(file);
  ASSERT_GT(good.size(), 200u);
  auto parse = [](const std::vector<std::string>& lines, std::string& error) {
    std::string text;
    for (const auto& l : lines) text += l + "\n";
    std::istringstream in(text);
    return tools::ParseRecording(in, "rec", error);
  };
  std::string error;
  const auto whole = parse(good, error);
  ASSERT_TRUE(whole) << error;
  const std::vector<json> strange = {json(1e300), json(-1), json(4294967297ll), json("7"), json(nullptr), json(0.5),
                                     json::array(), json::object(), json(true), json(18446744073709551615ull)};
  std::mt19937 rng(26);
  auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
  for (int trial = 0; trial < 300; ++trial) {
    auto lines = good;
    const int what = static_cast<int>(pick(5));
    const std::size_t at = 1 + pick(lines.size() - 1);
    std::string did;
    if (what == 0) {
      lines.resize(at);
      did = "cut after line " + std::to_string(at);
    } else if (what == 1) {
      lines[at] = lines[at].substr(0, pick(lines[at].size()));
      lines.resize(at + 1);
      did = "cut inside line " + std::to_string(at + 1);
    } else if (what == 2) {
      lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(at));
      did = "line " + std::to_string(at + 1) + " dropped";
    } else if (what == 3) {
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), lines[pick(lines.size())]);
      did = "a line repeated at " + std::to_string(at + 1);
    } else {
      json j = json::parse(lines[at]);
      std::vector<std::string> keys;
      for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
      const std::string key = keys[pick(keys.size())];
      j[key] = strange[pick(strange.size())];
      lines[at] = j.dump();
      did = "line " + std::to_string(at + 1) + " member " + key + " = " + j[key].dump();
    }
    SCOPED_TRACE(did);
    std::string why;
    std::optional<tools::Recording> read;
    EXPECT_NO_THROW(read = parse(lines, why));
    if (what < 4 || !read) {
      EXPECT_FALSE(read.has_value());
      EXPECT_FALSE(why.empty());
      EXPECT_EQ(why.find('\n'), std::string::npos) << why;
      continue;
    }
    // Read although edited: a member read as what it now holds, nothing else changed.
    EXPECT_EQ(read->frames.size(), whole->frames.size());
    EXPECT_EQ(read->checkpoints.size(), whole->checkpoints.size());
  }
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
