// Blending straight into pixels must give SDL's software renderer's own pixels: random triangles
// drawn by SDL on one surface and here on a copy of it, compared pixel for pixel.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "frontend/PixelBlend.h"

namespace {

// Width and height differ, so code that mixes them up gives different pixels.
constexpr int kW = 97, kH = 83;

// Owns a surface and a software renderer that draws into its pixels. If either creation fails,
// renderer stays null, so the tests need to check only that pointer.
struct Surfaces {
  SDL_Surface* screen = nullptr;
  SDL_Renderer* renderer = nullptr;
  explicit Surfaces(Uint32 format) {
    screen = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, format);
    if (screen) renderer = SDL_CreateSoftwareRenderer(screen);
  }
  // The renderer goes first because it draws into the surface.
  ~Surfaces() {
    if (renderer) SDL_DestroyRenderer(renderer);
    if (screen) SDL_FreeSurface(screen);
  }
  std::uint32_t* Pixels() const { return static_cast<std::uint32_t*>(screen->pixels); }
};

// Colours clear, opaque or between, one per triangle or one per vertex; vertices anywhere from
// beyond the edges to inside, with fractions (SDL truncates them).
struct Maker {
  std::mt19937 rng;
  explicit Maker(unsigned seed) : rng(seed) {}
  int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
  // Whole numbers from -30 to size + 30, with hundredths added about half the time. For a width of
  // 97 that spans -30 to 127.99.
  float Coordinate(int size) {
    return static_cast<float>(Int(-30, size + 30)) + (Int(0, 1) ? static_cast<float>(Int(0, 99)) / 100.0f : 0.0f);
  }
  SDL_Color Color() {
    // One colour in six is fully clear and one in six fully opaque, so both extremes come up
    // often; the rest have alpha 1 to 254.
    const int kind = Int(0, 5);
    const Uint8 a = kind == 0 ? 0 : kind == 1 ? 255 : static_cast<Uint8>(Int(1, 254));
    return {static_cast<Uint8>(Int(0, 255)), static_cast<Uint8>(Int(0, 255)), static_cast<Uint8>(Int(0, 255)), a};
  }
  void Fill(const Surfaces& s) {
    // The flat index treats the rows as contiguous, as do the memcpy calls and Differing. A pitch
    // above kW * 4 bytes would break all of them.
    for (int i = 0; i < kW * kH; ++i) s.Pixels()[i] = static_cast<std::uint32_t>(rng());
  }
  // Sometimes a clip rectangle (SDL's and the target's alike).
  void Clip(const Surfaces& s, frontend::PixelTarget& t) {
    t = {s.Pixels(), s.screen->pitch / 4, kW, kH, 0, 0, kW, kH};
    // About two trials in three are unclipped. The renderer keeps its clip between trials, so the
    // previous one has to be cleared here.
    if (Int(0, 2) != 0) {
      SDL_RenderSetClipRect(s.renderer, nullptr);
      return;
    }
    const SDL_Rect clip{Int(0, kW - 1), Int(0, kH - 1), Int(1, kW), Int(1, kH)};
    SDL_RenderSetClipRect(s.renderer, &clip);
    t.clipX0 = clip.x;
    t.clipY0 = clip.y;
    // The target's end edges are exclusive and held within the surface, while SDL gets the
    // rectangle as drawn. With x 90 and width 20, the edge is 97 rather than 110.
    t.clipX1 = std::min(kW, clip.x + clip.w);
    t.clipY1 = std::min(kH, clip.y + clip.h);
  }
  // A trial's start: random pixels under a target that is sometimes clipped.
  frontend::PixelTarget Trial(const Surfaces& s) {
    Fill(s);
    frontend::PixelTarget t;
    Clip(s, t);
    return t;
  }
};

// The casts truncate toward zero: 5.99 becomes 5, and -0.5 becomes 0 rather than -1.
frontend::PixelVertex Snapped(const SDL_Vertex& v) {
  return {static_cast<int>(v.position.x), static_cast<int>(v.position.y), v.color.r, v.color.g, v.color.b, v.color.a};
}

// Counts unequal pixels; b must point to at least a.size() of them.
int Differing(const std::vector<std::uint32_t>& a, const std::uint32_t* b) {
  int n = 0;
  for (std::size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
  return n;
}

// The parameter is the SDL pixel format of the surface under test.
class PixelBlendTest : public ::testing::TestWithParam<Uint32> {};

TEST_P(PixelBlendTest, TrianglesBlendAsSdlBlendsATranslucentTriangle) {
  Surfaces sdl(GetParam());
  ASSERT_NE(sdl.renderer, nullptr) << SDL_GetError();
  SDL_SetRenderDrawBlendMode(sdl.renderer, SDL_BLENDMODE_BLEND);
  Maker make(7);
  std::vector<std::uint32_t> own(kW * kH);
  int drawn = 0, failures = 0;
  // The seed is fixed, so a failing trial number can be reproduced with the same standard library.
  // The loop ends at the third differing trial, which keeps a broken blend from flooding the log.
  for (int trial = 0; trial < 3000 && failures < 3; ++trial) {
    frontend::PixelTarget target = make.Trial(sdl);
    SDL_Vertex v[3];
    const SDL_Color one = make.Color();
    const bool uniform = make.Int(0, 1) == 0;
    for (SDL_Vertex& x : v) x = {{make.Coordinate(kW), make.Coordinate(kH)}, uniform ? one : make.Color(), {0, 0}};
    // The copy is taken before SDL draws, so both sides start from the same pixels.
    std::memcpy(own.data(), sdl.Pixels(), own.size() * 4);
    const std::vector<std::uint32_t> before = own;
    // Trial aimed the target at SDL's own surface. It is moved to the copy here and keeps its
    // clip; its pitch counts pixels, not bytes.
    target.pixels = own.data();
    target.pitch = kW;
    ASSERT_EQ(SDL_RenderGeometry(sdl.renderer, nullptr, v, 3, nullptr, 0), 0) << SDL_GetError();
    // SDL queues render commands, so the pixels are complete only after the flush.
    SDL_RenderFlush(sdl.renderer);
    const frontend::PixelVertex p[3] = {Snapped(v[0]), Snapped(v[1]), Snapped(v[2])};
    frontend::BlendTriangles(target, p, 1);
    drawn += own != before;
    const int differing = Differing(own, sdl.Pixels());
    if (differing != 0) {
      ++failures;
      ADD_FAILURE() << differing << " pixels differ, trial " << trial;
    }
  }
  EXPECT_EQ(failures, 0);
  // Clear colours and triangles outside the clip change nothing. This count ensures that enough
  // trials really drew something, as two untouched buffers would also match.
  EXPECT_GT(drawn, 500);
}

TEST_P(PixelBlendTest, AFanBlendedOnceIsTheFanDrawnOnACanvasThenBlended) {
  // How a large translucent polygon is drawn: its fan on a clear canvas (no blending there),
  // the canvas then blended over the target. Overlapping triangles (twisted polygons) blend once.
  Surfaces sdl(GetParam());
  ASSERT_NE(sdl.renderer, nullptr) << SDL_GetError();
  SDL_Surface* canvas = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_NE(canvas, nullptr);
  SDL_Renderer* painter = SDL_CreateSoftwareRenderer(canvas);
  ASSERT_NE(painter, nullptr);
  SDL_SetRenderDrawBlendMode(painter, SDL_BLENDMODE_NONE);
  // Two blend modes are at work: the painter's NONE lets overlapping triangles overwrite each
  // other with the same colour, and the canvas's BLEND applies once, at the blit.
  SDL_SetSurfaceBlendMode(canvas, SDL_BLENDMODE_BLEND);
  Maker make(11);
  std::vector<std::uint32_t> own(kW * kH);
  int failures = 0, changed = 0;
  for (int trial = 0; trial < 1500 && failures < 3; ++trial) {
    frontend::PixelTarget target = make.Trial(sdl);
    SDL_Rect clip{target.clipX0, target.clipY0, target.clipX1 - target.clipX0, target.clipY1 - target.clipY0};
    // SDL_BlitSurface obeys the clip of the destination surface, not the renderer's, so the
    // trial's clip is set here as well.
    SDL_SetClipRect(sdl.screen, &clip);
    const int count = make.Int(3, 9);
    const SDL_Color c = make.Color();
    std::vector<SDL_Vertex> v(static_cast<std::size_t>(count));
    frontend::PixelVertex p[16];
    for (int i = 0; i < count; ++i) {
      // The absolute value folds negative coordinates back, -30 to 30, so these polygons leave the
      // canvas only at the right and bottom.
      v[static_cast<std::size_t>(i)] = {{std::abs(make.Coordinate(kW)), std::abs(make.Coordinate(kH))}, c, {0, 0}};
      p[i] = Snapped(v[static_cast<std::size_t>(i)]);
    }
    // Each triangle with vertices of its own: SDL never takes two of them for one rectangle.
    std::vector<SDL_Vertex> fan;
    // Triangles share point 0: five points give (0,1,2), (0,2,3) and (0,3,4), nine vertices in
    // all.
    for (int i = 1; i + 1 < count; ++i)
      for (int k : {0, i, i + 1}) fan.push_back(v[static_cast<std::size_t>(k)]);
    std::memcpy(own.data(), sdl.Pixels(), own.size() * 4);
    const std::vector<std::uint32_t> before = own;
    target.pixels = own.data();
    target.pitch = kW;
    // Pixels left at zero have alpha 0, so the blit leaves the screen unchanged wherever the fan
    // did not paint.
    SDL_FillRect(canvas, nullptr, 0);
    SDL_RenderGeometry(painter, nullptr, fan.data(), static_cast<int>(fan.size()), nullptr, 0);
    SDL_RenderFlush(painter);
    SDL_BlitSurface(canvas, nullptr, sdl.screen, nullptr);
    frontend::BlendFanOnce(target, p, count);
    const int differing = Differing(own, sdl.Pixels());
    changed += own != before;
    if (differing != 0) {
      ++failures;
      ADD_FAILURE() << differing << " pixels differ, trial " << trial << ", " << count << " points";
    }
  }
  EXPECT_EQ(failures, 0);
  EXPECT_GT(changed, 100);
  // Mismatches in the loop are non-fatal failures, so the cleanup is reached after them too.
  SDL_DestroyRenderer(painter);
  SDL_FreeSurface(canvas);
}

// Without blending the colour replaces what is there, so even a clear colour can change pixels.
// Here SDL draws the fan directly on the screen surface, with no canvas between.
TEST_P(PixelBlendTest, AFanFilledIsTheFanDrawnWithoutBlending) {
  Surfaces sdl(GetParam());
  ASSERT_NE(sdl.renderer, nullptr) << SDL_GetError();
  SDL_SetRenderDrawBlendMode(sdl.renderer, SDL_BLENDMODE_NONE);
  Maker make(13);
  std::vector<std::uint32_t> own(kW * kH);
  int failures = 0, changed = 0;
  for (int trial = 0; trial < 1500 && failures < 3; ++trial) {
    frontend::PixelTarget target = make.Trial(sdl);
    const int count = make.Int(3, 9);
    const SDL_Color c = make.Color();
    std::vector<SDL_Vertex> v(static_cast<std::size_t>(count)), fan;
    frontend::PixelVertex p[16];
    for (int i = 0; i < count; ++i) {
      v[static_cast<std::size_t>(i)] = {{make.Coordinate(kW), make.Coordinate(kH)}, c, {0, 0}};
      p[i] = Snapped(v[static_cast<std::size_t>(i)]);
    }
    for (int i = 1; i + 1 < count; ++i)
      for (int k : {0, i, i + 1}) fan.push_back(v[static_cast<std::size_t>(k)]);
    std::memcpy(own.data(), sdl.Pixels(), own.size() * 4);
    const std::vector<std::uint32_t> before = own;
    target.pixels = own.data();
    target.pitch = kW;
    SDL_RenderGeometry(sdl.renderer, nullptr, fan.data(), static_cast<int>(fan.size()), nullptr, 0);
    SDL_RenderFlush(sdl.renderer);
    // The colour is packed in the surface's own format. RGB888 has no alpha channel, so alpha is
    // dropped there, while ARGB8888 stores it.
    frontend::FillFan(target, p, count, SDL_MapRGBA(sdl.screen->format, c.r, c.g, c.b, c.a));
    const int differing = Differing(own, sdl.Pixels());
    changed += own != before;
    if (differing != 0) {
      ++failures;
      ADD_FAILURE() << differing << " pixels differ, trial " << trial << ", " << count << " points";
    }
  }
  EXPECT_EQ(failures, 0);
  EXPECT_GT(changed, 100);
}

// Runs each test above once per format; the lambda turns the format into a readable suffix for the
// test name.
INSTANTIATE_TEST_SUITE_P(Formats, PixelBlendTest, ::testing::Values(SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888),
                         [](const auto& info) { return info.param == SDL_PIXELFORMAT_RGB888 ? "Rgb888" : "Argb8888"; });

}  // namespace
