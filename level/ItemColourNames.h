#pragma once
// Pool tags are built from the colours' enumeration names.
#include <string_view>

#include "board/NodeItemType.h"

namespace Main::Scripts::Sort {

constexpr std::string_view ColourName(NodeItemType type) {
  switch (type) {
    case NodeItemType::None: return "None";
    case NodeItemType::Red: return "Red";
    case NodeItemType::Blue: return "Blue";
    case NodeItemType::Green: return "Green";
    case NodeItemType::Yellow: return "Yellow";
    case NodeItemType::Purple: return "Purple";
    case NodeItemType::Orange: return "Orange";
  }
  return "None";
}

}  // namespace Main::Scripts::Sort
