/*
 * Plays two seeded hex games headlessly, draws each resulting scene in an offscreen window and
 * judges the picture in two ways: by counting pixels near expected colours and by the mean
 * difference from a stored reference PNG. The fixture opens the window before the test body runs;
 * the body then plays through HexAutoPlay, renders, saves a screenshot and reads it back, so two
 * decoded PNGs are compared.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "content/scenes/HexAutoPlayer.h"
#include "content/scenes/HexScene.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneQuery.h"
#include "engine/render/Camera.h"
#include "frontend/Png.h"
#include "frontend/Window.h"
#include "hexsort/NodeAnimationManager.h"
#include "support/HexBoard.h"
#include "support/Headless.h"

namespace {

namespace fs = std::filesystem;
namespace hex = Main::Scripts::CairnSortAlgorithm;

fs::path ReferencePath(const std::string& name) { return fs::path(SHELFSORT_TESTS_DIR) / "frontend/reference" / name; }

// Averages over every byte of the buffer, giving a value from 0 to 255. Images of unequal size get
// 255, which fails the tests' limit of 3.
double MeanDifference(const frontend::Image& a, const frontend::Image& b) {
  if (a.width != b.width || a.height != b.height) return 255.0;
  double sum = 0;
  for (std::size_t i = 0; i < a.rgba.size(); ++i) sum += std::abs(int(a.rgba[i]) - int(b.rgba[i]));
  return sum / static_cast<double>(a.rgba.size());
}

// Pixels close to a colour (per channel within 40 of it).
int PixelsNear(const frontend::Image& img, int r, int g, int b) {
  int n = 0;
  // The bound is strict: a channel 39 away counts, one 40 away does not. The fourth byte of a
  // pixel is not looked at.
  for (std::size_t i = 0; i + 3 < img.rgba.size(); i += 4)
    n += std::abs(img.rgba[i] - r) < 40 && std::abs(img.rgba[i + 1] - g) < 40 && std::abs(img.rgba[i + 2] - b) < 40;
  return n;
}

class HexScreenTest : public testsupport::HeadlessTest {
 protected:
  frontend::Window window;
  void SetUp() override {
    HeadlessTest::SetUp();
    frontend::WindowOptions o;
    o.offscreen = true;  // 720 x 1280, portrait
    // A fatal failure in SetUp makes gtest skip the test body, so no test renders into an unopened
    // window.
    ASSERT_TRUE(window.Open(o));
  }
  void TearDown() override {
    window.Close();
    HeadlessTest::TearDown();
    engine::SceneManager::ClearRegisteredScenes();
  }
};

TEST_F(HexScreenTest, TheLargeBoardInTheMiddleOfAGame) {
  content::HexAutoPlayOptions options;
  options.seed = 21;
  options.stopAfter = 14;
  std::ostringstream log;
  auto result = content::HexAutoPlay(options, log);
  ASSERT_EQ(result.placements, 14) << log.str();
  // Into the first move of the last placement's path: an item on its way between two nodes.
  auto* animation = testsupport::hexboard::Animation();
  ASSERT_NE(animation, nullptr);
  // The limit of 600 ticks turns an animation that never starts into a failed assertion instead of
  // an endless loop.
  int frames = 0;
  while (!animation->IsPlaying() && frames++ < 600) engine::Engine::Tick();
  ASSERT_TRUE(animation->IsPlaying()) << log.str();
  engine::Engine::RunFrames(16);

  window.Render();
  const std::string path = dataDir + "/hex_midgame.png";
  ASSERT_TRUE(window.SaveScreenshot(path));
  auto img = frontend::ReadPng(path);
  ASSERT_TRUE(img);
  // The copy happens before the reference is read, so in update mode the comparison below sees
  // identical files and only the colour counts can still fail.
  if (std::getenv("SHELFSORT_UPDATE_REFERENCES"))
    fs::copy_file(path, ReferencePath("hex_midgame.png"), fs::copy_options::overwrite_existing);
  // The cells, and items of the board's colours on them.
  EXPECT_GT(PixelsNear(*img, 202, 190, 168), 60000);  // the cells' tops
  EXPECT_GT(PixelsNear(*img, 230, 51, 56), 300);      // red items
  EXPECT_GT(PixelsNear(*img, 51, 115, 230), 300);     // blue items
  auto ref = frontend::ReadPng(ReferencePath("hex_midgame.png").string());
  ASSERT_TRUE(ref) << "missing reference hex_midgame.png (SHELFSORT_UPDATE_REFERENCES=1 makes it)";
  // A small error can hide in a mean: 2% of the picture off by 100 in every byte adds only 2. The
  // colour counts above catch items that are missing altogether.
  EXPECT_LT(MeanDifference(*img, *ref), 3.0);
}

TEST_F(HexScreenTest, TheEndCardOverTheFullBoard) {
  content::HexAutoPlayOptions options;
  options.seed = 3;
  options.mask = "Ring";
  std::ostringstream log;
  auto result = content::HexAutoPlay(options, log);
  ASSERT_TRUE(result.endCardShown) << log.str();
  window.Render();
  const std::string path = dataDir + "/hex_endcard.png";
  ASSERT_TRUE(window.SaveScreenshot(path));
  auto img = frontend::ReadPng(path);
  ASSERT_TRUE(img);
  if (std::getenv("SHELFSORT_UPDATE_REFERENCES"))
    fs::copy_file(path, ReferencePath("hex_endcard.png"), fs::copy_options::overwrite_existing);
  EXPECT_GT(PixelsNear(*img, 64, 56, 77), 120000);  // the card, opaque
  EXPECT_GT(PixelsNear(*img, 92, 204, 107), 25000);  // PLAY AGAIN
  auto ref = frontend::ReadPng(ReferencePath("hex_endcard.png").string());
  ASSERT_TRUE(ref) << "missing reference hex_endcard.png (SHELFSORT_UPDATE_REFERENCES=1 makes it)";
  EXPECT_LT(MeanDifference(*img, *ref), 3.0);
}

}  // namespace
