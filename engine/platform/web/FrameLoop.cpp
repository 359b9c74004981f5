// The page's frame loop: each frame is one of the browser's animation frames, and the program
// returns to the browser in between (no blocking loop, so nothing has to rewrite the stack).
#include "engine/platform/FrameLoop.h"

#include <emscripten/emscripten.h>

#include <utility>

namespace engine::platform {

namespace {
// Kept here, not on a stack: the call that started the loop never returns to its caller.
FrameLoop::Frame g_frame;
std::function<void()> g_ended;

void OneFrame() {
  if (!g_frame || g_frame() >= 0) return;
  emscripten_cancel_main_loop();
  g_frame = nullptr;
  auto ended = std::move(g_ended);
  g_ended = nullptr;
  if (ended) ended();
}
}  // namespace

void FrameLoop::Run(Frame frame, std::function<void()> ended) {
  g_frame = std::move(frame);
  g_ended = std::move(ended);
  // 0 frames per second: the browser's own pace (requestAnimationFrame).
  emscripten_set_main_loop(OneFrame, 0, 1);
}

}  // namespace engine::platform
