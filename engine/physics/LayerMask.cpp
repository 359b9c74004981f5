#include "engine/physics/LayerMask.h"

#include <array>
#include <string>

#include "engine/core/Log.h"

namespace engine {

namespace {
std::array<std::string, LayerMask::kLayerCount>& Names() {
  static std::array<std::string, LayerMask::kLayerCount> names = [] {
    std::array<std::string, LayerMask::kLayerCount> n;
    n[0] = "Default";
    n[1] = "TransparentFX";
    n[2] = "Ignore Raycast";
    n[4] = "Water";
    n[5] = "UI";
    return n;
  }();
  return names;
}
}  // namespace

int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
  int mask = 0;
  for (std::string_view name : names) {
    int layer = NameToLayer(name);
    if (layer < 0) {
      Debug::LogWarning("LayerMask.GetMask: no layer is named \"" + std::string(name) + "\"");
      continue;
    }
    mask |= Bit(layer);
  }
  return mask;
}

int LayerMask::NameToLayer(std::string_view name) {
  if (name.empty()) return -1;
  const auto& n = Names();
  for (int i = 0; i < kLayerCount; ++i)
    if (n[static_cast<std::size_t>(i)] == name) return i;
  return -1;
}

std::string LayerMask::LayerToName(int layer) {
  if (layer < 0 || layer >= kLayerCount) return {};
  return Names()[static_cast<std::size_t>(layer)];
}

void LayerMask::SetLayerName(int layer, std::string_view name) {
  if (layer < 0 || layer >= kLayerCount) {
    Debug::LogError("LayerMask.SetLayerName: layer " + std::to_string(layer) + " is outside 0 to 31");
    return;
  }
  Names()[static_cast<std::size_t>(layer)] = std::string(name);
}

}  // namespace engine
