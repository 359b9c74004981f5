/*
 * Holding and releasing are idempotent: a holder fills at most one slot, however often it calls.
 */
#include "shell/BoardInputHold.h"

#include "engine/core/Log.h"

namespace Quarn::Loft::UI {

void BoardInputHold::Set(const void* holder, bool held) {
  if (!holder) return;
  const void** free = nullptr;
  for (const void*& h : holders_) {
    if (h == holder) {
      if (!held) h = nullptr;
      return;
    }
    // Only remembered, because the holder may still sit in a later slot and must not be entered
    // twice.
    if (!h && !free) free = &h;
  }
  if (!held) return;
  if (free)
    *free = holder;
  else
    engine::Debug::LogError("BoardInputHold: more layers hold the board than it keeps; this one is not counted");
}

bool BoardInputHold::IsHeld() {
  for (const void* h : holders_)
    if (h) return true;
  return false;
}

void BoardInputHold::ResetStatics_() {
  // Drops every hold, including those whose holders never released them.
  for (const void*& h : holders_) h = nullptr;
}

}  // namespace Quarn::Loft::UI
