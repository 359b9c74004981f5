#include "frontend/PixelBlend.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace frontend {

namespace {

// Rounded down, b > 0.
long long FloorDiv(long long a, long long b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// One colour blended over a pixel as SDL's blit with per-pixel alpha does it on 32-bit pixels:
// each channel (s * alpha >> 8) + (d * (255 - alpha) >> 8), the top byte as a channel whose
// source is 255; fully opaque copies, fully clear leaves it.
struct Blender {
  std::uint32_t a = 0, inverse = 0, r = 0, g = 0, b = 0, top = 0, opaque = 0;
  Blender(std::uint32_t cr, std::uint32_t cg, std::uint32_t cb, std::uint32_t ca)
      : a(ca), inverse(255 - ca), r(cr * ca >> 8), g(cg * ca >> 8), b(cb * ca >> 8), top(ca * 255 >> 8),
        opaque(0xFF000000u | cr << 16 | cg << 8 | cb) {}
  std::uint32_t Over(std::uint32_t d) const {
    return (top + ((d >> 24) * inverse >> 8)) << 24 | (r + ((d >> 16 & 0xFFu) * inverse >> 8)) << 16 |
           (g + ((d >> 8 & 0xFFu) * inverse >> 8)) << 8 | (b + ((d & 0xFFu) * inverse >> 8));
  }
  void Span(std::uint32_t* row, int from, int to) const {  // [from, to]
    if (a == 0) return;
    if (a == 255) {
      std::fill(row + from, row + to + 1, opaque);
      return;
    }
    int x = from;
#if defined(__SSE2__)
    // Four pixels at a time, each channel in 16 bits: the same sums, term by term.
    const __m128i zero = _mm_setzero_si128();
    const __m128i keep = _mm_set1_epi16(static_cast<short>(inverse));
    const __m128i add = _mm_setr_epi16(static_cast<short>(b), static_cast<short>(g), static_cast<short>(r),
                                       static_cast<short>(top), static_cast<short>(b), static_cast<short>(g),
                                       static_cast<short>(r), static_cast<short>(top));
    for (; x + 3 <= to; x += 4) {
      const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
      __m128i lo = _mm_unpacklo_epi8(d, zero), hi = _mm_unpackhi_epi8(d, zero);
      lo = _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(lo, keep), 8), add);
      hi = _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(hi, keep), 8), add);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; x <= to; ++x) row[x] = Over(row[x]);
  }
};

// A triangle as SDL sets it up: points in its fixed point (twice the pixel), pixel centres at odd
// coordinates, edge k (opposite vertex k) a linear function of the pixel's column and row that is
// at least zero (or one, off a top or left edge) on the pixels covered.
struct Triangle {
  long long area = 0;  // of the doubled points, > 0
  long long stepX[3]{}, stepY[3]{}, at0[3]{};
  int bias[3]{};
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // the bounding box [x0, x1) x [y0, y1), cut to the target

  static bool TopLeft(long long ax, long long ay, long long bx, long long by, bool clockwise) {
    if (clockwise) return (ay == by && ax < bx) || by < ay;
    return (ay == by && bx < ax) || ay < by;
  }

  // False for a flat triangle (SDL draws nothing) or one with nothing on the target.
  bool Set(const PixelTarget& t, const PixelVertex& v0, const PixelVertex& v1, const PixelVertex& v2) {
    const long long px[3] = {2LL * v0.x, 2LL * v1.x, 2LL * v2.x}, py[3] = {2LL * v0.y, 2LL * v1.y, 2LL * v2.y};
    const long long cross = (px[1] - px[0]) * (py[2] - py[0]) - (py[1] - py[0]) * (px[2] - px[0]);
    if (cross == 0) return false;
    const bool clockwise = cross > 0;
    area = clockwise ? cross : -cross;
    const long long sign = clockwise ? 1 : -1;
    for (int k = 0; k < 3; ++k) {
      const int a = (k + 1) % 3, b = (k + 2) % 3;  // the edge from a to b
      const long long dx = px[b] - px[a], dy = py[b] - py[a];
      // dx * (2Y + 1 - ay) - dy * (2X + 1 - ax)
      stepX[k] = sign * -2 * dy;
      stepY[k] = sign * 2 * dx;
      at0[k] = sign * (dx * (1 - py[a]) - dy * (1 - px[a]));
      bias[k] = TopLeft(px[a], py[a], px[b], py[b], clockwise) ? 0 : -1;
    }
    x0 = std::max({std::min({v0.x, v1.x, v2.x}), t.clipX0, 0});
    y0 = std::max({std::min({v0.y, v1.y, v2.y}), t.clipY0, 0});
    x1 = std::min({std::max({v0.x, v1.x, v2.x}), t.clipX1, t.width});
    y1 = std::min({std::max({v0.y, v1.y, v2.y}), t.clipY1, t.height});
    return x0 < x1 && y0 < y1;
  }

  // The columns [from, to] of row y that it covers; false when none.
  bool Row(int y, int& from, int& to) const {
    long long lo = x0, hi = x1 - 1;
    for (int k = 0; k < 3; ++k) {
      const long long rest = stepY[k] * y + at0[k] + bias[k];  // stepX * X + rest >= 0
      if (stepX[k] == 0) {
        if (rest < 0) return false;
      } else if (stepX[k] > 0) {
        lo = std::max(lo, -FloorDiv(rest, stepX[k]));
      } else {
        hi = std::min(hi, FloorDiv(rest, -stepX[k]));
      }
    }
    if (lo > hi) return false;
    from = static_cast<int>(lo);
    to = static_cast<int>(hi);
    return true;
  }

  long long Weight(int k, int x, int y) const { return stepX[k] * x + stepY[k] * y + at0[k]; }
};

}  // namespace

void BlendTriangles(const PixelTarget& t, const PixelVertex* v, int triangles) {
  for (int i = 0; i < triangles; ++i, v += 3) {
    Triangle tri;
    if (!tri.Set(t, v[0], v[1], v[2])) continue;
    const bool uniform = v[0].r == v[1].r && v[1].r == v[2].r && v[0].g == v[1].g && v[1].g == v[2].g &&
                         v[0].b == v[1].b && v[1].b == v[2].b && v[0].a == v[1].a && v[1].a == v[2].a;
    const Blender one(v[0].r, v[0].g, v[0].b, v[0].a);
    for (int y = tri.y0; y < tri.y1; ++y) {
      int from = 0, to = 0;
      if (!tri.Row(y, from, to)) continue;
      std::uint32_t* row = t.pixels + static_cast<long long>(y) * t.pitch;
      if (uniform) {
        one.Span(row, from, to);
        continue;
      }
      // Each channel interpolated as SDL does: the weights times the vertices' values, over the
      // area. The weights add up to the area everywhere, so a channel the three share is theirs
      // (a soft edge fades only in alpha).
      long long w[3] = {tri.Weight(0, from, y), tri.Weight(1, from, y), tri.Weight(2, from, y)};
      auto channel = [&](std::uint8_t PixelVertex::*c) {
        if (v[0].*c == v[1].*c && v[1].*c == v[2].*c) return static_cast<std::uint32_t>(v[0].*c);
        return static_cast<std::uint32_t>((w[0] * v[0].*c + w[1] * v[1].*c + w[2] * v[2].*c) / tri.area);
      };
      for (int x = from; x <= to; ++x) {
        const std::uint32_t a = channel(&PixelVertex::a);
        if (a != 0) {
          const Blender pixel(channel(&PixelVertex::r), channel(&PixelVertex::g), channel(&PixelVertex::b), a);
          row[x] = a == 255 ? pixel.opaque : pixel.Over(row[x]);
        }
        for (int k = 0; k < 3; ++k) w[k] += tri.stepX[k];
      }
    }
  }
}

namespace {
// Calls span(row pixels, from, to) for each run of pixels of each row that any triangle of the fan
// covers, once per pixel (overlapping or touching runs merged).
template <class Span>
void ForFanSpans(const PixelTarget& t, const PixelVertex* p, int count, const Span& span) {
  constexpr int kMost = 32;
  if (count < 3 || count - 2 > kMost) return;
  Triangle tris[kMost];
  int n = 0, y0 = t.height, y1 = 0;
  for (int i = 1; i + 1 < count; ++i)
    if (tris[n].Set(t, p[0], p[i], p[i + 1])) {
      y0 = std::min(y0, tris[n].y0);
      y1 = std::max(y1, tris[n].y1);
      ++n;
    }
  for (int y = y0; y < y1; ++y) {
    int from[kMost], to[kMost], spans = 0;
    for (int i = 0; i < n; ++i) {
      if (y < tris[i].y0 || y >= tris[i].y1) continue;
      int f = 0, e = 0;
      if (!tris[i].Row(y, f, e)) continue;
      int j = spans++;
      for (; j > 0 && from[j - 1] > f; --j) from[j] = from[j - 1], to[j] = to[j - 1];
      from[j] = f;
      to[j] = e;
    }
    std::uint32_t* row = t.pixels + static_cast<long long>(y) * t.pitch;
    for (int i = 0; i < spans;) {
      int end = to[i], j = i + 1;
      for (; j < spans && from[j] <= end + 1; ++j) end = std::max(end, to[j]);
      span(row, from[i], end);
      i = j;
    }
  }
}
}  // namespace

void BlendFanOnce(const PixelTarget& t, const PixelVertex* p, int count) {
  const Blender one(p[0].r, p[0].g, p[0].b, p[0].a);
  ForFanSpans(t, p, count, [&](std::uint32_t* row, int from, int to) { one.Span(row, from, to); });
}

void FillFan(const PixelTarget& t, const PixelVertex* p, int count, std::uint32_t pixel) {
  ForFanSpans(t, p, count, [&](std::uint32_t* row, int from, int to) { std::fill(row + from, row + to + 1, pixel); });
}

}  // namespace frontend
