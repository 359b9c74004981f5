#pragma once
// A headless test with the board's statics reset and an empty board ready to be filled.
#include <memory>

#include "support/BoardBuilder.h"
#include "support/Headless.h"

namespace testsupport {

class BoardTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    ResetBoardStatics();
    board = std::make_unique<BoardBuilder>();
  }
  void TearDown() override {
    board.reset();
    HeadlessTest::TearDown();
    ResetBoardStatics();
  }

  std::unique_ptr<BoardBuilder> board;
};

}  // namespace testsupport
