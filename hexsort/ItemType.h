#pragma once
#include <cstdint>
#include <string>

namespace Main::Scripts::CairnSortAlgorithm::Scripts::Item::Data {

// `None` marks an empty slot.
enum class ItemType : std::int32_t { None = 0, Red = 1, Blue = 2, Green = 3, Yellow = 4, Purple = 5, Orange = 6 };

// The number of values of the enumeration (the upper bound, exclusive, of a random colour).
inline constexpr std::int32_t ItemTypeCount = 7;

// The value's own name ("Red", ...; "None"); also the pool tag of an item of that colour.
std::string ItemTypeName(ItemType type);

}  // namespace Main::Scripts::CairnSortAlgorithm::Scripts::Item::Data
