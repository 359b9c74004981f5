/*
 * Sets key and pointer state, runs headless frames and checks the edges that game code would read
 * in each of them. The input tests change state first and then run a frame before reading it, so
 * each block of checks describes the frame just run. The log test runs no frames: it subscribes to
 * the message event, logs four messages and compares what arrived.
 */
#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "support/Headless.h"

namespace {
using engine::Input;
using engine::KeyCode;

class InputTest : public testsupport::HeadlessTest {};

TEST_F(InputTest, KeyEdgesLastOneFrame) {
  Input::SetKey(KeyCode::Space, true);
  RunFrames(1);
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
  EXPECT_TRUE(Input::GetKey(KeyCode::Space));
  RunFrames(1);
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::Space));
  EXPECT_TRUE(Input::GetKey(KeyCode::Space));
  Input::SetKey(KeyCode::Space, false);
  RunFrames(1);
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::Space));
  EXPECT_FALSE(Input::GetKey(KeyCode::Space));
}

TEST_F(InputTest, AKeyTappedBetweenFramesStillShowsItsPress) {
  Input::SetKey(KeyCode::E, true);
  // Press and release both come before a frame runs, so the release has to wait: the first frame
  // shows the press, the second the release.
  Input::SetKey(KeyCode::E, false);
  RunFrames(1);
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::E));
  RunFrames(1);
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::E));
}

TEST_F(InputTest, PointerPressDragRelease) {
  Input::SetPointer(true, {10, 20});
  RunFrames(1);
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_EQ(Input::GetTouch(0).phase, engine::TouchPhase::Began);
  Input::SetPointerPosition({30, 40});
  RunFrames(1);
  EXPECT_TRUE(Input::GetMouseButton(0));
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
  EXPECT_EQ(Input::GetTouch(0).phase, engine::TouchPhase::Moved);
  EXPECT_EQ(Input::mousePosition().x, 30.0f);
  Input::SetPointer(false, {30, 40});
  RunFrames(1);
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  // The ended touch still counts in its release frame and is gone one frame later.
  EXPECT_EQ(Input::touchCount(), 1);
  RunFrames(1);
  EXPECT_EQ(Input::touchCount(), 0);
  // One call gives both edges, spread over two frames.
  Input::Tap({5, 5});
  RunFrames(1);
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  RunFrames(1);
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
}

TEST(LogTest, EveryLineReachesTheLogEventWithItsType) {
  engine::Debug::echoToStderr = false;
  std::vector<std::pair<std::string, engine::LogType>> got;
  // Declared after the list, so it is destroyed before the list its handler captures by reference.
  engine::Subscriptions subs;
  subs.Add(engine::Application::logMessageReceived,
           [&](const std::string& m, const engine::StackTrace&, engine::LogType t) { got.emplace_back(m, t); });
  engine::Debug::Log("info");
  engine::Debug::LogWarning("warn");
  engine::Debug::LogError("err");
  engine::Debug::LogException("exc");
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0], (std::pair<std::string, engine::LogType>{"info", engine::LogType::Log}));
  EXPECT_EQ(got[1].second, engine::LogType::Warning);
  EXPECT_EQ(got[2].second, engine::LogType::Error);
  EXPECT_EQ(got[3].second, engine::LogType::Exception);
}

}  // namespace
