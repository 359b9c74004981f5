// The desktop's frame loop: blocks, and sleeps out what a frame did not use of its time.
#include "engine/platform/FrameLoop.h"

#include <chrono>
#include <thread>

namespace engine::platform {

void FrameLoop::Run(Frame frame, std::function<void()> ended) {
  using Clock = std::chrono::steady_clock;
  for (;;) {
    const auto start = Clock::now();
    const double budget = frame();
    if (budget < 0) break;
    const auto until = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(budget));
    if (Clock::now() < until) std::this_thread::sleep_until(until);
  }
  if (ended) ended();
}

}  // namespace engine::platform
