#pragma once
// Moments of play that only the presentation listens to (sounds, hints); the board's own logic
// never waits on them. Handlers run at once, inside the board's call.
#include "engine/core/Event.h"

namespace Main::Scripts::Sort {

class Node;

struct BoardFeedback {
  // The player took this node from a holder.
  static inline engine::Event<Node*> NodePickedUp;
  // The player let go of a node where it cannot go; it returns to its holder.
  static inline engine::Event<> NodeDropRefused;
  // The player pressed a node that cannot be taken now (frozen by the tutorial, not ready yet, or
  // on a shelf); nothing else happens to it.
  static inline engine::Event<Node*> NodePressRefused;
  // A moved item has reached its new slot (its landing pop starts).
  static inline engine::Event<> ItemLanded;

  static void ResetStatics_() {
    NodePickedUp.Clear();
    NodeDropRefused.Clear();
    NodePressRefused.Clear();
    ItemLanded.Clear();
  }
};

}  // namespace Main::Scripts::Sort
