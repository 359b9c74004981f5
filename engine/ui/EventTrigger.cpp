#include "engine/ui/EventTrigger.h"

#include <vector>

namespace engine::ui {

EventTrigger::Entry& EventTrigger::AddEntry(EventTriggerType type, std::function<void(const PointerEventData&)> handler) {
  Entry& e = triggers.emplace_back(type);
  if (handler) e.callback.Add(std::move(handler));
  return e;
}

void EventTrigger::Run(EventTriggerType type, const PointerEventData& e) {
  // Entries added by a handler wait for the next event.
  std::vector<Entry*> matching;
  for (Entry& entry : triggers)
    if (entry.eventID == type) matching.push_back(&entry);
  for (Entry* entry : matching) {
    // A handler may have removed later entries.
    bool present = false;
    for (Entry& live : triggers) present = present || &live == entry;
    if (present) entry->callback.Raise(e);
  }
}

}  // namespace engine::ui
