#pragma once
// Who calls the game's frames. The desktop runs a blocking loop that paces the frames itself; a page
// gives each frame to the browser's animation frame and returns to it in between. So the game's
// frame is a function that runs one frame and returns, never a loop of its own.
#include <functional>

namespace engine::platform {

class FrameLoop {
 public:
  // Runs one frame. Answers the least time in seconds this frame should take (the desktop waits out
  // what it did not use; a page's animation frame sets its own pace), or a negative value to end the
  // loop.
  using Frame = std::function<double()>;

  // Calls `frame` once per frame until it answers a negative value, then calls `ended` once. The
  // desktop blocks here and returns after `ended`. A page returns to the browser and the program
  // lives on in its animation frames, so this call never comes back there: whatever must happen
  // when the loop ends belongs in `ended`.
  static void Run(Frame frame, std::function<void()> ended);
};

}  // namespace engine::platform
