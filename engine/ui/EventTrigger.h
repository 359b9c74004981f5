#pragma once
// Pointer event entries on one object: each entry names an event type and holds the handlers to run
// when that event reaches the object.
#include <functional>
#include <list>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/ui/PointerEvents.h"

namespace engine::ui {

enum class EventTriggerType {
  PointerEnter = 0, PointerExit = 1, PointerDown = 2, PointerUp = 3, PointerClick = 4, Drag = 5, Drop = 6,
  Scroll = 7, UpdateSelected = 8, Select = 9, Deselect = 10, Move = 11, InitializePotentialDrag = 12,
  BeginDrag = 13, EndDrag = 14, Submit = 15, Cancel = 16,
};

class EventTrigger : public Component,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler {
 public:
  struct Entry {
    explicit Entry(EventTriggerType id) : eventID(id) {}
    EventTriggerType eventID;
    Event<const PointerEventData&> callback;
  };
  std::list<Entry> triggers;

  // A new entry of that type with one handler; returns the entry.
  Entry& AddEntry(EventTriggerType type, std::function<void(const PointerEventData&)> handler);

  void OnPointerDown(const PointerEventData& e) override { Run(EventTriggerType::PointerDown, e); }
  void OnPointerUp(const PointerEventData& e) override { Run(EventTriggerType::PointerUp, e); }
  void OnPointerClick(const PointerEventData& e) override { Run(EventTriggerType::PointerClick, e); }
  void OnBeginDrag(const PointerEventData& e) override { Run(EventTriggerType::BeginDrag, e); }
  void OnDrag(const PointerEventData& e) override { Run(EventTriggerType::Drag, e); }
  void OnEndDrag(const PointerEventData& e) override { Run(EventTriggerType::EndDrag, e); }

 private:
  void Run(EventTriggerType type, const PointerEventData& e);
};

}  // namespace engine::ui
