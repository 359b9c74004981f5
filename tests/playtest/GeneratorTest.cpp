#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <numeric>
#include <queue>
#include <sstream>

#include <nlohmann/json.hpp>

#include "board/Shelf.h"
#include "content/scenes/AutoPlayer.h"
#include "board/ShelfManager.h"
#include "content/scenes/BoardLayout.h"
#include "content/scenes/GameScene.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneQuery.h"
#include "engine/io/Files.h"
#include "level/LevelData.h"
#include "level/LevelDataReader.h"
#include "playtest/GameStatics.h"
#include "playtest/Generator.h"
#include "shell/GameSettings.h"
#include "support/Headless.h"

namespace {
namespace fs = std::filesystem;
using json = nlohmann::json;
namespace R = Main::Scripts::Sort::Randomizer;

std::string Read(const fs::path& p) { return engine::Files::ReadText(p.string()).value_or("<missing>"); }

void Write(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  ASSERT_TRUE(engine::Files::WriteTextAtomic(p.string(), text));
}

// Every file under `dir`, by its path inside it.
std::map<std::string, std::string> Files(const fs::path& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) out[fs::relative(e.path(), dir).generic_string()] = Read(e.path());
  return out;
}

bool Connected(const std::vector<std::set<int>>& links) {
  if (links.empty()) return false;
  std::vector<bool> seen(links.size());
  std::queue<int> todo;
  todo.push(0);
  seen[0] = true;
  while (!todo.empty()) {
    const int a = todo.front();
    todo.pop();
    for (int b : links[static_cast<std::size_t>(a)])
      if (!seen[static_cast<std::size_t>(b)]) seen[static_cast<std::size_t>(b)] = true, todo.push(b);
  }
  return std::all_of(seen.begin(), seen.end(), [](bool s) { return s; });
}

// ---- curve files ----

TEST(GeneratorCurve, BadCurvesAreRefusedWithOneLineNamingTheProblem) {
  struct Case {
    const char* curve;
    const char* problem;
  };
  const Case cases[] = {
      {"{\"bands\": [", "does not parse"},
      {"[1, 2]", "must be a JSON object"},
      {R"({"bands": [{"levels": "2-6", "greedy": 1.5}]})", "outside 0 to 1"},
      {R"({"bands": [{"levels": "2-6", "greedy": [-0.1, 0.5]}]})", "outside 0 to 1"},
      {R"({"bands": [{"levels": "2-6", "greedy": {"from": [0.5, 1], "to": [0.2, 2]}}]})", "outside 0 to 1"},
      {R"({"bands": [{"levels": "2-6", "greedy": [0.8, 0.2]}]})", "low end above"},
      {R"({"bands": [{"levels": "2-6", "greedy": 0.5, "shelves": [20, 30]}]})", "the shapes reach"},
      {R"({"bands": [{"levels": "2-6", "greedy": 0.5, "colours": [2, 7]}]})", "the shapes reach"},
      {R"({"bands": [{"levels": "2-6", "greedy": 0.5, "shapes": ["hexagon"]}]})", "the shape \"hexagon\""},
      {R"({"bands": [{"levels": "2-6", "greedy": 0.5, "shapes": ["wide"], "shelves": [12, 15]}]})", "the shapes reach 4 to 10"},
      {R"({"bands": [{"levels": "2-4", "greedy": 0.5}]})", "level 5 has no band"},
      {R"({"bands": [{"levels": "2-6", "greedy": 0.5}, {"levels": 4, "greedy": 0.9}]})", "level 4 a band a second time"},
      {R"({"bands": [{"levels": "0-6", "greedy": 0.5}]})", "not a level or a range"},
      {R"({"bands": [{"levels": "2-6", "wizard": 0.5}]})", "unknown member \"wizard\""},
      {R"({"seeds": {"wizard": 3}, "bands": [{"levels": "2-6", "greedy": 0.5}]})", "does not know"},
      {R"({"bands": [{"levels": "2-6", "greedy": 0.5, "breatherEvery": 3}]})", "no \"breather\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.curve);
    std::string error;
    EXPECT_FALSE(tools::ParseCurve(c.curve, 6, error).has_value());
    EXPECT_NE(error.find(c.problem), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";
  }
}

TEST(GeneratorCurve, RampsBreathersAndLevelsPastTheSet) {
  std::string error;
  auto curve = tools::ParseCurve(R"({"keep": 2, "tolerance": 0.05, "seeds": {"greedy": 9},
      "bands": [{"levels": "3-7", "greedy": {"from": [0.8, 1.0], "to": [0.4, 0.6]}, "breatherEvery": 3,
                 "breather": {"greedy": 0.9}},
                {"levels": "8-400", "greedy": 0.5, "shapes": ["ring"]}]})",
                                 10, error);
  ASSERT_TRUE(curve) << error;
  EXPECT_EQ(curve->keep, 2);
  EXPECT_EQ(curve->seeds.at("greedy"), 9);
  EXPECT_EQ(curve->levels.size(), 8u);  // 3 to 10: the band reaches past the set
  EXPECT_DOUBLE_EQ(curve->levels.at(3).bots.at("greedy").lo, 0.8);
  EXPECT_DOUBLE_EQ(curve->levels.at(4).bots.at("greedy").lo, 0.7);  // a quarter of the way
  EXPECT_TRUE(curve->levels.at(5).breather);  // the third of the band
  EXPECT_NEAR(curve->levels.at(5).bots.at("greedy").lo, 0.85, 1e-12);
  EXPECT_DOUBLE_EQ(curve->levels.at(7).bots.at("greedy").hi, 0.6);
  EXPECT_EQ(curve->levels.at(9).shapes, std::vector<std::string>{"ring"});
  EXPECT_EQ(curve->levels.at(9).minShelves, tools::ShelfRange("ring").first);
}

// ---- boards ----

class GeneratorBoards : public testsupport::HeadlessTest {};

// Every family at every size: a board the game's reader takes, linked as one piece, with at least
// three shelves open at the start, locks below their ceiling; and the game's own physics finds
// exactly the links the generator computed.
TEST_F(GeneratorBoards, EveryShapeReadsLinksAsComputedAndLeavesRoomToStart) {
  int built = 0;
  for (const auto& shape : tools::ShapeNames()) {
    for (int rows = 1; rows <= 5; ++rows) {
      if (tools::ShelfCount(shape, rows) == 0) continue;
      SCOPED_TRACE(shape + " " + std::to_string(rows));
      tools::GenRandom random(static_cast<std::uint64_t>(rows) * 31u + shape.size());
      tools::BoardParams p;
      p.shape = shape;
      p.rows = rows;
      p.locks = 20;  // more than fit: three stay open
      p.presets = 1;
      p.lockCeiling = 30;
      const auto board = tools::MakeBoard("Test", p, random);
      auto layout = engine::FromJsonValue<content::BoardLayout>(json::parse(board.layout.dump()));
      ASSERT_TRUE(layout.ok()) << layout.error;
      EXPECT_EQ(content::ValidateBoardLayout(*layout.value), "");
      EXPECT_TRUE(Connected(board.links));
      int open = 0;
      for (const auto& s : layout.value->shelves) {
        open += !s.isLocked && !s.isWithNode ? 1 : 0;
        if (s.isLocked) {
          EXPECT_TRUE(s.score >= 1 && s.score < 30) << s.score;
        }
        EXPECT_GE(s.capacity, 5);
      }
      EXPECT_GE(open, 3);

      engine::Engine::Reset();
      tools::ResetGameStatics();
      const content::BoardLayout copy = *layout.value;
      engine::SceneManager::RegisterScene("GameScene_Test", [copy] { content::BuildGameScene(copy); });
      engine::SceneManager::LoadSceneNow("GameScene_Test");
      RunFrames(10);
      auto* manager = engine::FindObjectOfType<Main::Scripts::Sort::Shelf::ShelfManager>();
      ASSERT_NE(manager, nullptr);
      const auto& shelves = manager->Shelves();
      ASSERT_EQ(shelves.size(), board.links.size());
      for (std::size_t i = 0; i < shelves.size(); ++i) {
        std::set<int> found;
        for (const auto& n : shelves[i]->NeighbourShelves())
          for (std::size_t k = 0; k < shelves.size(); ++k)
            if (shelves[k].Get() == n.Get()) found.insert(static_cast<int>(k));
        EXPECT_EQ(found, board.links[i]) << "shelf " << i + 1;
      }
      ++built;
    }
  }
  EXPECT_GE(built, 20);
}

// ---- a short run of the generator ----

class GeneratorRun : public testsupport::HeadlessTest {
 protected:
  int Generate(const std::string& out, const std::string& curveText, std::string& log, std::string& errors) {
    const fs::path curvePath = fs::path(dataDir) / "curve.json";
    Write(curvePath, curveText);
    tools::GenerateOptions o;
    o.levels = 3;
    o.seed = 7;
    o.outDir = out;
    o.curvePath = curvePath.string();
    o.jobs = 2;
    o.progress = false;
    std::ostringstream so, se;
    const int code = tools::RunGenerate(o, so, se);
    log = so.str();
    errors = se.str();
    return code;
  }
  // The game's content with a set's files over it, as the game would load it.
  std::string Overlay(const std::string& set) {
    const fs::path dir = fs::path(dataDir) / ("assets-" + fs::path(set).filename().string());
    fs::copy(engine::Application::assetsPath(), dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    for (const auto& e : fs::directory_iterator(set))
      if (e.path().filename() != "report")
        fs::copy(e.path(), dir / e.path().filename(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    return dir.string();
  }
};

// Two levels after the tutorial: an easy one and a hard one for the greedy bot. The search meets
// both, the same seed and curve write the same bytes, the game's readers take every file, and the
// check finds the set within its bands until a level is edited by hand.
TEST_F(GeneratorRun, ASmallCurveIsMetDeterministicallyInTheGamesFormats) {
  const std::string curve = R"({"keep": 1, "seeds": {"greedy": 4}, "candidates": 16,
      "bands": [{"levels": 2, "greedy": [0.75, 1.0], "shelves": [8, 12]},
                {"levels": 3, "greedy": [0.0, 0.5], "colours": [5, 6]}]})";
  const std::string a = (fs::path(dataDir) / "a").string(), b = (fs::path(dataDir) / "b").string();
  std::string log, errors;
  ASSERT_EQ(Generate(a, curve, log, errors), 0) << log << errors;
  EXPECT_NE(log.find("3 levels (1 kept, 2 generated)"), std::string::npos) << log;
  ASSERT_EQ(Generate(b, curve, log, errors), 0) << log << errors;
  const auto filesA = Files(a), filesB = Files(b);
  EXPECT_EQ(filesA, filesB);
  for (const char* name : {"LevelDataList.json", "SceneLoadSettings.json", "DifficultyData.json", "boards/Tutorial.json",
                           "boards/Level002.json", "boards/Level003.json", "report/generate.json", "report/curve.html",
                           "report/balance.html"})
    EXPECT_TRUE(filesA.count(name)) << name;

  const json report = json::parse(filesA.at("report/generate.json"));
  ASSERT_EQ(report["levels"].size(), 3u);
  EXPECT_GE(report["levels"][1]["winRates"]["greedy"].get<double>(), 0.75);
  EXPECT_LE(report["levels"][2]["winRates"]["greedy"].get<double>(), 0.5);
  for (int i : {1, 2}) EXPECT_TRUE(report["levels"][i]["met"].get<bool>());

  // Through the game's readers: the level list and its rules, the scene list, every board.
  const std::string assets = Overlay(a);
  engine::Engine::Reset();
  tools::ResetGameStatics();
  engine::Application::SetAssetsPath(assets);
  const json written = json::parse(filesA.at("LevelDataList.json"));
  auto* so = R::LevelDataListSo::Shared();
  ASSERT_EQ(so->data.levels.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    const json& w = written["data"]["levels"][i];
    const R::LevelData& r = so->data.levels[i];
    EXPECT_EQ(static_cast<int>(r.difficulty), w["difficulty"].get<int>());
    EXPECT_EQ(r.goal, w["goal"].get<float>());
    EXPECT_EQ(r.minItemCount, w["minItemCount"].get<int>());
    EXPECT_EQ(r.maxItemCount, w["maxItemCount"].get<int>());
    EXPECT_EQ(r.levelIndex, static_cast<int>(i) + 1);
    EXPECT_EQ(r.creatableItemTypes.size(), w["creatableItemTypes"].size());
    ASSERT_EQ(r.stationaryData.size(), 3u);
    for (std::size_t h = 0; h < 3; ++h) EXPECT_EQ(r.stationaryData[h].items.size(), w["stationaryData"][h]["items"].size());
  }
  EXPECT_EQ(content::BoardNames(),
            (std::vector<std::string>{"Tutorial", "Grid", "Cross", "Ladder", "Wide", "Level002", "Level003"}));
  for (const char* board : {"Level002", "Level003"}) {
    auto layout = content::LoadBoardLayout(board);
    ASSERT_TRUE(layout) << board;
    const json w = json::parse(filesA.at(std::string("boards/") + board + ".json"));
    ASSERT_EQ(layout->shelves.size(), w["shelves"].size());
    for (std::size_t s = 0; s < layout->shelves.size(); ++s) {
      EXPECT_EQ(layout->shelves[s].capacity, w["shelves"][s]["capacity"].get<int>());
      EXPECT_NEAR(layout->shelves[s].position[2], w["shelves"][s]["position"][2].get<double>(), 1e-5);
      EXPECT_EQ(layout->shelves[s].isLocked, w["shelves"][s].value("isLocked", false));
    }
  }
  // Past the list's end too, each record meets boards whose locks open below its goal.
  EXPECT_TRUE(R::LevelDataReader::ValidateBoards(so->data, content::BoardLimitsOfLevel, 3 + 2).empty());
  engine::Engine::Reset();
  tools::ResetGameStatics();
  engine::Application::SetAssetsPath("");

  std::ostringstream co, ce;
  EXPECT_EQ(tools::RunCheck(a, "", "", 2, false, co, ce), 0) << co.str() << ce.str();
  EXPECT_NE(co.str().find("0 outside their band"), std::string::npos) << co.str();
  // A designer makes the easy level far longer by hand: the check names it.
  json edited = written;
  edited["data"]["levels"][1]["goal"] = 400;
  edited["data"]["levels"][1]["creatableItemTypes"] = json::array({1, 2, 3, 4, 5, 6});
  Write(fs::path(a) / "LevelDataList.json", edited.dump(2));
  std::ostringstream eo, ee;
  EXPECT_EQ(tools::RunCheck(a, "", "", 2, false, eo, ee), 1) << eo.str() << ee.str();
  EXPECT_NE(eo.str().find("Level002"), std::string::npos);
  EXPECT_NE(eo.str().find("OUTSIDE"), std::string::npos) << eo.str();
  EXPECT_NE(eo.str().find("1 outside their band"), std::string::npos) << eo.str();
}

TEST_F(GeneratorRun, ABandOutOfReachIsMarkedNotPassedAndABadCurveExitsWithTwo) {
  // No board of these shapes can make the greedy bot lose every run of level 2 in one candidate.
  const std::string curve = R"({"keep": 1, "seeds": {"greedy": 3}, "candidates": 1,
      "bands": [{"levels": "2-3", "greedy": [0.0, 0.0], "colours": [3, 3], "shelves": [12, 15]}]})";
  std::string log, errors;
  EXPECT_EQ(Generate((fs::path(dataDir) / "hard").string(), curve, log, errors), 1) << log << errors;
  EXPECT_NE(log.find("MISSED: the nearest candidate of 1"), std::string::npos) << log;
  EXPECT_NE(log.find("2 levels missed their band"), std::string::npos) << log;
  const json report = json::parse(Read(fs::path(dataDir) / "hard" / "report" / "generate.json"));
  EXPECT_FALSE(report["levels"][1]["met"].get<bool>());
  EXPECT_TRUE(fs::exists(fs::path(dataDir) / "hard" / "boards" / "Level002.json")) << "the nearest is kept";

  EXPECT_EQ(Generate((fs::path(dataDir) / "bad").string(), R"({"bands": [{"levels": "2-3", "random": 1.2}]})", log, errors), 2);
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
  EXPECT_FALSE(fs::exists(fs::path(dataDir) / "bad")) << "nothing is written";
}

// ---- the shipped levels ----

// The report the generator wrote beside the shipped set was made from exactly these levels, and in
// it the planner wins every level in at least 9 of its 10 seeds.
TEST(ShippedLevels, TheReportMatchesTheContentAndThePlannerWinsEveryLevel) {
  const fs::path report = fs::path(SHELFSORT_TESTS_DIR) / ".." / "content" / "generator" / "report";
  const json balance = json::parse(Read(report / "balance.json"), nullptr, false);
  ASSERT_TRUE(balance.is_object()) << "content/generator/report/balance.json";
  const json generated = json::parse(Read(report / "generate.json"), nullptr, false);
  ASSERT_TRUE(generated.is_object());
  engine::Application::SetAssetsPath("");
  EXPECT_EQ(generated["levelSet"].get<std::string>(), tools::LevelSetDigest(engine::Application::assetsPath()))
      << "the shipped levels changed since they were generated: run scripts/generate-levels";
  auto* so = R::LevelDataListSo::Shared();
  const int levels = static_cast<int>(so->data.levels.size());
  EXPECT_EQ(levels, 120);
  std::map<int, std::pair<int, int>> planner;  // level -> (wins, runs)
  for (const auto& row : balance["summary"])
    if (row["bot"] == "planner") planner[row["record"].get<int>()] = {row["wins"].get<int>(), row["runs"].get<int>()};
  for (int level = 1; level <= levels; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    ASSERT_TRUE(planner.count(level));
    EXPECT_GE(planner[level].second, 10);
    EXPECT_GE(planner[level].first * 10, planner[level].second * 9);
  }
  R::LevelDataListSo::ResetStatics_();

  // The curve as measured: the generated levels get harder for the greedy bot from the first twenty
  // to the last twenty (breathers aside), and a breather is never harder than the level before it.
  std::vector<double> hard;
  std::map<int, double> greedy;
  for (const auto& l : generated["levels"]) {
    greedy[l["level"].get<int>()] = l["winRates"]["greedy"].get<double>();
    EXPECT_TRUE(l["met"].get<bool>()) << "level " << l["level"];
    if (!l["kept"].get<bool>() && !l.value("breather", false)) hard.push_back(l["winRates"]["greedy"].get<double>());
    if (l.value("breather", false)) {
      EXPECT_GE(l["winRates"]["greedy"].get<double>(), greedy[l["level"].get<int>() - 1]) << "level " << l["level"];
    }
  }
  ASSERT_GE(hard.size(), 40u);
  const auto mean = [](auto from, auto to) { return std::accumulate(from, to, 0.0) / static_cast<double>(to - from); };
  EXPECT_GT(mean(hard.begin(), hard.begin() + 20), mean(hard.end() - 20, hard.end()) + 0.15);
}

// Placement is a real decision in levels 12 to 24 (dropping nodes at random wins at most a third of
// the runs there, the greedy bot clearly more, the planner at least 9 in 10), while each of the first
// five levels stays gentle for every bot. Read from the shipped report, which the test above ties to
// the level files.
TEST(ShippedLevels, PlacementDecidesLevels12To24AndTheFirstFiveStayGentle) {
  const fs::path report = fs::path(SHELFSORT_TESTS_DIR) / ".." / "content" / "generator" / "report";
  const json balance = json::parse(Read(report / "balance.json"), nullptr, false);
  ASSERT_TRUE(balance.is_object()) << "content/generator/report/balance.json";
  std::map<std::string, std::pair<int, int>> middle;  // bot -> (wins, runs) over levels 12-24
  std::set<int> middleLevels;
  for (const auto& row : balance["summary"]) {
    const int level = row["record"].get<int>();
    const std::string bot = row["bot"].get<std::string>();
    const int wins = row["wins"].get<int>(), runs = row["runs"].get<int>();
    ASSERT_GT(runs, 0);
    if (level >= 12 && level <= 24) {
      middle[bot].first += wins;
      middle[bot].second += runs;
      middleLevels.insert(level);
    }
    if (level <= 5) {
      EXPECT_GE(wins * 10, runs * 8) << bot << " on level " << level;
    }
  }
  ASSERT_EQ(middleLevels.size(), 13u);
  ASSERT_EQ(middle.size(), 3u) << "random, greedy and planner";
  const auto rate = [&](const std::string& bot) {
    return static_cast<double>(middle[bot].first) / static_cast<double>(middle[bot].second);
  };
  EXPECT_LE(rate("random"), 1.0 / 3.0);
  EXPECT_GE(rate("greedy"), rate("random") + 0.25);
  EXPECT_GE(rate("planner"), 0.9);
}

}  // namespace
