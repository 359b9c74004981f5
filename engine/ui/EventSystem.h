#pragma once
// The pointer path of the UI. Each frame, after input: a press goes to the topmost graphic under the
// pointer that takes rays (on an enabled screen-space canvas), and from there up to the first object
// that handles presses; the release goes to that same object, and a click follows when the release
// happens over it. Board input asks IsPointerOverUI() so that presses on the UI stay there.
#include <vector>

#include <glm/vec2.hpp>

#include "engine/ui/PointerEvents.h"

namespace engine {
class GameObject;
}

namespace engine::ui {

class Graphic;

class EventSystem {
 public:
  // Switched off, no pointer event reaches the UI (and the UI claims no pointer).
  static inline bool enabled = true;
  // How far (pixels) the pointer moves from the press before a drag begins.
  static inline float pixelDragThreshold = 10.0f;

  // Whether the pointer is over a graphic that takes rays, now.
  static bool IsPointerOverUI();
  static bool IsPointerOverGameObject() { return IsPointerOverUI(); }
  // Graphics under a screen point that take rays, topmost first.
  static std::vector<Graphic*> RaycastAll(const glm::vec2& screenPoint);
  // The topmost one's object, or null.
  static GameObject* RaycastTopmost(const glm::vec2& screenPoint);
  // The object that took the current press (null when the pointer is up).
  static GameObject* currentPressed();
  static const PointerEventData& pointerEventData();

  // Engine internals: the frame's pointer stage, installed by the first canvas.
  static void Process_();
  static void EnsureInstalled_();
  static void Reset_();
};

}  // namespace engine::ui
