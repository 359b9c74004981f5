#pragma once
// Layers over the board that are not the UI manager's panels but must still stop play under them:
// the paused screen, the QA panel. Each says when it covers the board; the board takes no pointer
// while any does. Kept by the holder's address in a fixed table, so holding costs no allocation.
namespace Quarn::Loft::UI {

struct BoardInputHold {
  static constexpr int kMaxHolders = 8;
  // Marks or clears `holder` (any stable address, usually the component) as covering the board.
  static void Set(const void* holder, bool held);
  static bool IsHeld();
  static void ResetStatics_();

 private:
  static inline const void* holders_[kMaxHolders] = {};
};

}  // namespace Quarn::Loft::UI
