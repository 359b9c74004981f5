/*
 * Gives the hex tests a headless engine, freshly reset static state and short colour names for
 * writing slot lists. SetUp builds no board, so a test calls Build before it uses one.
 */
#pragma once
#include <string>
#include <vector>

#include "content/prefabs/HexPrefabs.h"
#include "content/scenes/HexScene.h"
#include "hexsort/HexStatics.h"
#include "support/HexBoard.h"
#include "support/Headless.h"

namespace hextest {

using namespace testsupport::hexboard;
using ItemType = testsupport::hexboard::ItemType;
inline constexpr ItemType R = ItemType::Red, B = ItemType::Blue, G = ItemType::Green, Y = ItemType::Yellow,
                          P = ItemType::Purple, O = ItemType::Orange, N = ItemType::None;

class HexTest : public testsupport::HeadlessTest {
 protected:
  void SetUp() override {
    testsupport::HeadlessTest::SetUp();
    Main::Scripts::CairnSortAlgorithm::ResetHexStatics();
  }
  void TearDown() override {
    testsupport::HeadlessTest::TearDown();
    // Comes after the base teardown, so that statics touched while the scene goes away are reset
    // too.
    Main::Scripts::CairnSortAlgorithm::ResetHexStatics();
  }
  void Build(const std::vector<std::string>& rows, bool withTray = false) {
    content::BuildHexScene(Mask(rows), withTray);
  }
};

}  // namespace hextest
