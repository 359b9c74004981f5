#pragma once
// Pixel measures shared by the screenshot tests.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "engine/ui/Graphic.h"
#include "frontend/Png.h"

namespace screentest {

// Sum of the red, green and blue differences of two RGBA pixels.
inline int ChannelDistance(std::uint32_t a, std::uint32_t b) {
  int d = 0;
  for (int shift : {24, 16, 8}) d += std::abs(static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff));
  return d;
}

// Pixels of the graphic's rectangle far from the rectangle's own corner colour (its background).
inline int StandOutPixels(const frontend::Image& img, const engine::ui::Graphic* g) {
  auto r = g->ScreenRect();
  const int x0 = std::max(0, static_cast<int>(r.x) + 2), x1 = std::min(img.width - 1, static_cast<int>(r.x + r.width) - 2);
  const int top = std::max(0, img.height - static_cast<int>(r.y + r.height) + 2);
  const int bottom = std::min(img.height - 1, img.height - static_cast<int>(r.y) - 2);
  if (x0 >= x1 || top >= bottom) return 0;
  const std::uint32_t background = img.At(x0, top);
  int n = 0;
  for (int y = top; y <= bottom; ++y)
    for (int x = x0; x <= x1; ++x) n += ChannelDistance(img.At(x, y), background) > 90;
  return n;
}

}  // namespace screentest
