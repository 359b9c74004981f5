/*
 * Turns an item colour into its name.
 */
#include "hexsort/ItemType.h"

namespace Main::Scripts::CairnSortAlgorithm::Scripts::Item::Data {

std::string ItemTypeName(ItemType type) {
  switch (type) {
    case ItemType::None: return "None";
    case ItemType::Red: return "Red";
    case ItemType::Blue: return "Blue";
    case ItemType::Green: return "Green";
    case ItemType::Yellow: return "Yellow";
    case ItemType::Purple: return "Purple";
    case ItemType::Orange: return "Orange";
  }
  // Reached only by a value outside the enumeration: 9 cast to ItemType comes out as the text 9.
  return std::to_string(static_cast<std::int32_t>(type));
}

}  // namespace Main::Scripts::CairnSortAlgorithm::Scripts::Item::Data
