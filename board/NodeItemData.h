#pragma once
// One node's item colours, slot by slot, as levels, holders and pre-filled shelves describe them.
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/io/Json.h"

#include "board/NodeItemType.h"

namespace Main::Scripts::Sort {

struct NodeItemData {
  std::vector<NodeItemType> items;
};

// {"items": [1, 2, 2]}: colours by their integer values.
ENGINE_JSON_RECORD(NodeItemData, items)

}  // namespace Main::Scripts::Sort
