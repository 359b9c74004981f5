#pragma once
// Colours are RGBA with float channels in [0, 1]; a glm::vec4, so tweens drive them directly.
#include <cstdint>

#include <glm/vec4.hpp>

namespace engine {

using Color = glm::vec4;

namespace Colors {
inline constexpr Color white{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color black{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color clear{0.0f, 0.0f, 0.0f, 0.0f};
inline constexpr Color red{1.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color green{0.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Color blue{0.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Color yellow{1.0f, 0.92156863f, 0.015686275f, 1.0f};
}  // namespace Colors

// A colour given as four bytes (each channel over 255).
struct Color32 {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  Color ToColor() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }
};

}  // namespace engine
