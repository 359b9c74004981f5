/*
 * Raw key and pointer calls may come at any moment and write only the raw half of one shared
 * state. Update_ then latches that half into current and previous values, and the queries read
 * just this latched pair. Answers therefore stay the same between two updates, and a press or
 * release is simply a difference between current and previous. Each raw call is raised to
 * subscribers before it changes anything, so a recorded session can be fed back through Apply.
 */
#include "engine/core/Input.h"

#include <array>

#include "engine/core/Application.h"

namespace engine {

namespace {
constexpr int kKeys = static_cast<int>(KeyCode::Count);
struct State {
  // pressedSince remembers that a key went down since the last Update_, even if raw has already
  // returned to false.
  std::array<bool, kKeys> raw{}, pressedSince{}, cur{}, prev{};
  bool rawDown = false, pressEdge = false;
  bool held = false, prevHeld = false;
  glm::vec2 rawPos{0.0f}, pos{0.0f}, prevPos{0.0f};
};
State g;

int K(KeyCode k) {
  int i = static_cast<int>(k);
  // Slot 0 stands in for None and for out-of-range codes. SetKey refuses to write it and Update_
  // skips it, so queries on such codes read false.
  return (i > 0 && i < kKeys) ? i : 0;
}
}  // namespace

bool Input::GetKey(KeyCode key) { return g.cur[static_cast<std::size_t>(K(key))]; }
bool Input::GetKeyDown(KeyCode key) {
  auto i = static_cast<std::size_t>(K(key));
  return g.cur[i] && !g.prev[i];
}
bool Input::GetKeyUp(KeyCode key) {
  auto i = static_cast<std::size_t>(K(key));
  return !g.cur[i] && g.prev[i];
}

bool Input::GetMouseButton(int button) { return button == 0 && g.held; }
bool Input::GetMouseButtonDown(int button) { return button == 0 && g.held && !g.prevHeld; }
bool Input::GetMouseButtonUp(int button) { return button == 0 && !g.held && g.prevHeld; }
glm::vec3 Input::mousePosition() { return {g.pos.x, g.pos.y, 0.0f}; }

// The frame of the release still counts as a touch, so that a caller polling by count gets to see
// the Ended phase.
int Input::touchCount() { return (g.held || g.prevHeld) ? 1 : 0; }

Touch Input::GetTouch(int) {
  Touch t;
  t.position = g.pos;
  if (g.held && !g.prevHeld) t.phase = TouchPhase::Began;
  else if (!g.held && g.prevHeld) t.phase = TouchPhase::Ended;
  else if (g.pos != g.prevPos) t.phase = TouchPhase::Moved;
  else t.phase = TouchPhase::Stationary;
  return t;
}

void Input::SetKey(KeyCode key, bool down) {
  if (rawInputReceived.HasSubscribers()) rawInputReceived.Raise({RawInput::Kind::Key, key, down, {}});
  auto i = static_cast<std::size_t>(K(key));
  if (i == 0) return;
  g.raw[i] = down;
  if (down) g.pressedSince[i] = true;
}

void Input::SetPointer(bool down, glm::vec2 pixels) {
  if (rawInputReceived.HasSubscribers()) rawInputReceived.Raise({RawInput::Kind::Pointer, KeyCode::None, down, pixels});
  g.rawPos = pixels;
  if (down && !g.rawDown) g.pressEdge = true;
  g.rawDown = down;
}

void Input::SetPointerPosition(glm::vec2 pixels) {
  if (rawInputReceived.HasSubscribers())
    rawInputReceived.Raise({RawInput::Kind::Position, KeyCode::None, false, pixels});
  g.rawPos = pixels;
}

void Input::Tap(glm::vec2 pixels) {
  if (rawInputReceived.HasSubscribers()) rawInputReceived.Raise({RawInput::Kind::Tap, KeyCode::None, true, pixels});
  g.rawPos = pixels;
  g.pressEdge = true;
  g.rawDown = false;
}

void Input::Update_() {
  // Must run before cur is recomputed, or no key would ever show an edge.
  g.prev = g.cur;
  for (int i = 1; i < kKeys; ++i) {
    auto u = static_cast<std::size_t>(i);
    // A press and release between two frames still counts as held for one frame.
    g.cur[u] = g.raw[u] || (g.pressedSince[u] && !g.prev[u]);
    g.pressedSince[u] = false;
  }
  g.prevHeld = g.held;
  // A tap on an idle pointer leaves rawDown false and pressEdge true: held is true in this update
  // and false in the next. If the pointer was already held, the edge is dropped and the frame
  // reads as a release.
  g.held = g.rawDown || (g.pressEdge && !g.prevHeld);
  g.pressEdge = false;
  g.prevPos = g.pos;
  g.pos = g.rawPos;
}

void Input::Apply(const RawInput& raw) {
  switch (raw.kind) {
    case RawInput::Kind::Key: SetKey(raw.key, raw.down); break;
    case RawInput::Kind::Pointer: SetPointer(raw.down, raw.position); break;
    case RawInput::Kind::Position: SetPointerPosition(raw.position); break;
    case RawInput::Kind::Tap: Tap(raw.position); break;
    case RawInput::Kind::Focus: Application::SetFocus(raw.down); break;
  }
}

void Input::Reset_() { g = State{}; }

}  // namespace engine
