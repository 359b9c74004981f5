#pragma once
#include <cstdint>

#include "engine/core/Component.h"

namespace Main::Scripts::Input {

class NodeStatus : public engine::Component {
 public:
  enum class Status : std::int32_t {
    None = 0,
    Stationary = 1,  // resting in a holder, may be picked up
    Drag = 2,        // held by the player
    OnBoard = 3,     // pinned on a shelf
  };

  Status nodeStatus = Status::None;

  void ChangeStatus(Status status) { nodeStatus = status; }
};

}  // namespace Main::Scripts::Input
