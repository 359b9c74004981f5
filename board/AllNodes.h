#pragma once
#include <vector>

#include "board/Node.h"
#include "common/Singleton.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace Main::Scripts::Sort {

// The registry of placed nodes, in order of registration. A node destroyed without being removed
// stays in the list and reads empty; the search skips it.
class AllNodes : public Singleton<AllNodes> {
 public:
  std::vector<engine::Ref<Node>> allPlacedNodeList;

  static inline engine::Event<Node*> AddPlacedNodeAction;
  static inline engine::Event<Node*> RemovePlacedNodeAction;

  static void ResetStatics_();
};

}  // namespace Main::Scripts::Sort
