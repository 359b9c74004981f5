#pragma once
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

// 32 layers; a mask has bit n set for layer n. GameObject::layer says which layer an object is on.
// Layer names are project settings: 0 "Default", 1 "TransparentFX", 2 "Ignore Raycast", 4 "Water",
// 5 "UI"; content names its own layers (6 to 31) with SetLayerName.
struct LayerMask {
  static constexpr int kLayerCount = 32;

  int value = 0;

  LayerMask() = default;
  LayerMask(int v) : value(v) {}  // NOLINT: a mask reads as its bits, as authored values do
  operator int() const { return value; }

  // Whether `layer` is in `mask` (a layer outside 0 to 31 never is).
  static bool Contains(int mask, int layer) {
    return layer >= 0 && layer < kLayerCount && ((static_cast<unsigned>(mask) >> layer) & 1u) != 0;
  }
  static int Bit(int layer) {
    return (layer >= 0 && layer < kLayerCount) ? static_cast<int>(1u << static_cast<unsigned>(layer)) : 0;
  }
  // The mask of the named layers; an unknown name is logged and left out.
  static int GetMask(std::initializer_list<std::string_view> names);
  static int NameToLayer(std::string_view name);  // -1 when no layer has that name
  static std::string LayerToName(int layer);      // "" for an unnamed or invalid layer
  static void SetLayerName(int layer, std::string_view name);
};

}  // namespace engine
