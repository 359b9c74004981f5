#pragma once
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Event.h"

namespace engine {

enum class KeyCode : int {
  None = 0, Space, Return, Escape, Backspace, Tab,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  LeftArrow, RightArrow, UpArrow, DownArrow, LeftShift, LeftControl,
  Count
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// One raw input call, as the front-end or a test made it (for recording a session).
struct RawInput {
  enum class Kind { Key, Pointer, Position, Tap, Focus };
  Kind kind = Kind::Pointer;
  KeyCode key = KeyCode::None;
  bool down = false;
  glm::vec2 position{0.0f};
};

struct Touch {
  int fingerId = 0;
  glm::vec2 position{0.0f};
  TouchPhase phase = TouchPhase::Began;
};

// Keyboard and primary pointer. The front-end (or a test) sets the raw state at any time; the input
// stage of each frame turns it into the frame's held, pressed and released answers.
class Input {
 public:
  static bool GetKey(KeyCode key);
  static bool GetKeyDown(KeyCode key);
  static bool GetKeyUp(KeyCode key);

  // Pointer: button 0 is the primary button or first touch.
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  static glm::vec3 mousePosition();  // pixels, origin bottom left, z = 0
  static int touchCount();
  static Touch GetTouch(int index);

  // Raw state, fed from outside the frame.
  static void SetKey(KeyCode key, bool down);
  static void SetPointer(bool down, glm::vec2 pixels);
  static void SetPointerPosition(glm::vec2 pixels);
  // A press and release within one frame still shows as pressed in that frame (and released in the next).
  static void Tap(glm::vec2 pixels);
  // Feeds a recorded raw call back in.
  static void Apply(const RawInput& raw);
  // Raised by every raw call above, before it takes effect.
  static inline Event<const RawInput&> rawInputReceived;

  static void Update_();
  static void Reset_();
};

}  // namespace engine
