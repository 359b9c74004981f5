#pragma once
#include <cstddef>
#include <functional>
#include <vector>

namespace engine {

class Component;
class Object;
class GameObject;

// Services of other engine folders that run inside the frame, in the order of rule 1.
enum class FrameStage { Physics, Input, Network, Tweens };

class Engine {
 public:
  static constexpr float kFixedStep = 1.0f / 60.0f;

  // One frame: clocks; pending Start()s; physics; input; network; Update(); routines; tweens;
  // LateUpdate(); end-of-frame routines; destroyed objects released; scene loads advanced.
  static void Tick(float dt = kFixedStep);
  // A frame of `dt` game step while `realDt` seconds passed on the wall clock (a window after a
  // stall clamps the first, never the second).
  static void Tick(float dt, double realDt);
  static void RunFrames(int frames, float dt = kFixedStep);
  // Runs whole frames until at least `seconds` of real time have passed.
  static void RunFor(float seconds, float dt = kFixedStep);

  // Destroys every object, stops every routine, resets clocks, input and scenes, runs reset hooks.
  static void Reset();
  static int AddStage(FrameStage stage, std::function<void()> fn);
  static void RemoveStage(int id);
  static void AddResetHook(std::function<void()> fn);

  static std::size_t LiveObjectCount();     // game objects not destroyed
  static std::size_t AllocatedObjectCount();  // including those destroyed this frame
};

}  // namespace engine
