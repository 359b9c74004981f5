#pragma once
// A scripted primary pointer for tests and the headless player: a queue of per-frame pointer states
// fed to engine::Input, one frame at a time.
//
//   engine::ScriptedPointer p;
//   p.PressAt({360, 200}).DragTo({360, 900}, 30).Release();
//   p.Play();  // runs one engine frame per queued step
//
// A press shows as pressed (GetMouseButtonDown) in its frame; each drag frame moves the held pointer
// on a straight line, reaching the target on the last one; a release shows as released in its frame.
#include <cstddef>
#include <deque>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace engine {

class ScriptedPointer {
 public:
  ScriptedPointer& PressAt(glm::vec2 pixels);
  ScriptedPointer& PressAt(const glm::vec3& pixels) { return PressAt(glm::vec2(pixels)); }
  // `frames` below 1 is logged and taken as 1.
  ScriptedPointer& DragTo(glm::vec2 pixels, int frames);
  ScriptedPointer& DragTo(const glm::vec3& pixels, int frames) { return DragTo(glm::vec2(pixels), frames); }
  // Keeps the pointer where it is (held or not) for some frames.
  ScriptedPointer& Wait(int frames);
  ScriptedPointer& Release();
  // A press and release at the same place on consecutive frames.
  ScriptedPointer& TapAt(glm::vec2 pixels) { return PressAt(pixels).Release(); }

  // Hands the next queued frame's state to Input (to be taken by the next Engine::Tick); false when
  // nothing is queued.
  bool FeedNextFrame();
  // Feeds and runs frames until the queue is empty; answers how many frames ran.
  int Play();

  std::size_t PendingFrames() const { return steps_.size(); }
  bool Done() const { return steps_.empty(); }
  bool IsDown() const { return down_; }         // as last queued
  glm::vec2 Position() const { return pos_; }   // as last queued

 private:
  struct Step {
    bool down;
    glm::vec2 pos;
  };
  std::deque<Step> steps_;
  bool down_ = false;
  glm::vec2 pos_{0.0f};
};

}  // namespace engine
