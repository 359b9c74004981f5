/*
 * JSON data stores these integers and NodeItemCreator indexes names by them.
 */
#pragma once
#include <cstdint>

namespace Main::Scripts::Sort {

enum class NodeItemType : std::int32_t {
  None = 0,
  Red = 1,
  Blue = 2,
  Green = 3,
  Yellow = 4,
  Purple = 5,
  Orange = 6,
};

}  // namespace Main::Scripts::Sort
