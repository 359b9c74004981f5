/*
 * Builds a queue of pointer states, one per engine frame, and plays it into Input. The queuing
 * calls keep down_ and pos_ as they will be once the whole queue has run, so each call carries on
 * from the end of the one before. FeedNextFrame takes from the front and must come before the tick
 * that is to see the state, as Play does.
 */
#include "engine/core/ScriptedPointer.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"

namespace engine {

ScriptedPointer& ScriptedPointer::PressAt(glm::vec2 pixels) {
  if (down_) {
    // A second press needs a release first, or the frame would show no press edge.
    steps_.push_back({false, pos_});
  }
  down_ = true;
  pos_ = pixels;
  steps_.push_back({true, pixels});
  return *this;
}

ScriptedPointer& ScriptedPointer::DragTo(glm::vec2 pixels, int frames) {
  if (frames < 1) {
    Debug::LogWarning("ScriptedPointer.DragTo: " + std::to_string(frames) + " frames; using 1");
    frames = 1;
  }
  if (!down_) Debug::LogWarning("ScriptedPointer.DragTo: the pointer is not pressed; it moves without a press");
  glm::vec2 from = pos_;
  // Counting from 1 leaves out the start point and puts the last step on the target: x from 0 to
  // 90 in 3 frames queues 30, 60, 90.
  for (int i = 1; i <= frames; ++i)
    steps_.push_back({down_, from + (pixels - from) * (static_cast<float>(i) / static_cast<float>(frames))});
  pos_ = pixels;
  return *this;
}

ScriptedPointer& ScriptedPointer::Wait(int frames) {
  for (int i = 0; i < frames; ++i) steps_.push_back({down_, pos_});
  return *this;
}

ScriptedPointer& ScriptedPointer::Release() {
  if (!down_) Debug::LogWarning("ScriptedPointer.Release: the pointer is not pressed");
  down_ = false;
  steps_.push_back({false, pos_});
  return *this;
}

bool ScriptedPointer::FeedNextFrame() {
  if (steps_.empty()) return false;
  Step s = steps_.front();
  steps_.pop_front();
  Input::SetPointer(s.down, s.pos);
  return true;
}

int ScriptedPointer::Play() {
  int frames = 0;
  while (FeedNextFrame()) {
    Engine::Tick();
    ++frames;
  }
  return frames;
}

}  // namespace engine
