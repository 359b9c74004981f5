#pragma once
// The pointer's events as UI components receive them. A component takes an event by deriving from
// the matching handler interface; the event goes to the first object, from the one hit upwards,
// that has an active and enabled component taking it.
#include <glm/vec2.hpp>

#include "engine/core/Ref.h"

namespace engine {
class GameObject;
}

namespace engine::ui {

struct PointerEventData {
  int button = 0;
  glm::vec2 position{0.0f};       // screen pixels, origin bottom left
  glm::vec2 pressPosition{0.0f};
  glm::vec2 delta{0.0f};          // movement since the last frame
  Ref<GameObject> pointerCurrentRaycast;  // the topmost graphic's object under the pointer
  Ref<GameObject> rawPointerPress;        // what the press hit
  Ref<GameObject> pointerPress;           // the object that took the press
  Ref<GameObject> pointerDrag;            // the object receiving drags
  bool dragging = false;
  int clickCount = 0;
  bool eligibleForClick = false;
};

class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(const PointerEventData& eventData) = 0;
};
class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(const PointerEventData& eventData) = 0;
};
class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(const PointerEventData& eventData) = 0;
};
class IBeginDragHandler {
 public:
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(const PointerEventData& eventData) = 0;
};
class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  virtual void OnDrag(const PointerEventData& eventData) = 0;
};
class IEndDragHandler {
 public:
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(const PointerEventData& eventData) = 0;
};

}  // namespace engine::ui
