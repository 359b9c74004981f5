#pragma once
#include <cstdint>

namespace frontend {

// Translucent triangles blended straight into 32-bit pixels (red, green and blue in the low three
// bytes, the top one alpha or unused), with the arithmetic of SDL's software renderer: placed and
// covered as it rasterises a triangle (vertices on whole pixels, pixel centres, the top-left rule,
// colours interpolated in whole numbers), blended as its per-pixel-alpha blit blends the canvas it
// draws a translucent triangle on. The same pixels, but only those each row covers are visited,
// not the triangle's whole bounding box, and there is no canvas to clear and copy.
struct PixelTarget {
  std::uint32_t* pixels = nullptr;
  int pitch = 0;  // pixels from one row to the next
  int width = 0, height = 0;
  int clipX0 = 0, clipY0 = 0, clipX1 = 0, clipY1 = 0;  // drawing lands in [x0, x1) x [y0, y1) only
};

struct PixelVertex {
  int x = 0, y = 0;  // whole pixels (SDL truncates a vertex's position)
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
};

// The largest coordinate, of either sign, handled: within it SDL's whole-number arithmetic
// cannot overflow (beyond it, leave the drawing to SDL).
constexpr int kPixelBlendReach = 4096;

// Triangles of three vertices each, blended over the target one after another.
void BlendTriangles(const PixelTarget& target, const PixelVertex* vertices, int triangles);

// A polygon of one colour (the first point's) as a fan from its first point, each pixel that any
// of its triangles covers blended once: as when the fan is drawn on one canvas, then blended.
void BlendFanOnce(const PixelTarget& target, const PixelVertex* points, int count);

// The same fan written over the target in one pixel value, as SDL draws triangles without
// blending (the value as the target's format has it).
void FillFan(const PixelTarget& target, const PixelVertex* points, int count, std::uint32_t pixel);

}  // namespace frontend
