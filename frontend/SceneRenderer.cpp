#include "frontend/SceneRenderer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneQuery.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextMesh.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "frontend/PixelBlend.h"

namespace frontend {

namespace {
const char* FontPath() {
  if (const char* env = std::getenv("SHELFSORT_FONT"); env && *env) return env;
  return "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";  // from fonts-dejavu-core
}

SDL_Color ToSdl(const glm::vec4& c) {
  auto ch = [](float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return {ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}

// The text without its markup, into a kept buffer.
void StripTags(const std::string& s, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '<') {
      auto close = s.find('>', i);
      if (close != std::string::npos) {
        i = close;
        continue;
      }
    }
    out += s[i];
  }
}

std::int32_t RingProgressId() {
  static const std::int32_t id = engine::Shader::PropertyToID("_R");
  return id;
}

// The light comes from above, a little from the viewer's side.
const glm::vec3 kLight = glm::normalize(glm::vec3(-0.35f, 1.0f, -0.6f));
// Where a point's shadow falls per unit of height above the plane it falls on.
const glm::vec2 kShadowDir{0.22f, -0.34f};
// How far under the board's furniture its shadows fall.
constexpr float kFloorDrop = 0.22f;
// Heights above this cast no longer shadows.
constexpr float kShadowReach = 0.8f;
// What rises no higher than this above the board's plane is the board's furniture.
constexpr float kFurnitureTop = 0.05f;
// Translucent polygons at least this large (bounding box, pixels) blend in one copy.
constexpr int kBlendOnceArea = 64 * 64;
}  // namespace

namespace {
bool Overlap(const SceneRenderer::Area& a, const SceneRenderer::Area& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}
SceneRenderer::Area Union(const SceneRenderer::Area& a, const SceneRenderer::Area& b) {
  const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  return {x0, y0, std::max(a.x + a.w, b.x + b.w) - x0, std::max(a.y + a.h, b.y + b.h) - y0};
}
}  // namespace

std::uint8_t SceneRenderer::KindsOf(std::size_t i, const engine::Component* c) {
  KindMemo& m = kinds_[i];
  if (m.component == c && m.id == c->GetInstanceID() && m.kinds != 0) return m.kinds;
  std::uint8_t k = kKnownKind;
  if (auto* r = dynamic_cast<const engine::Renderer*>(c)) {
    k |= kRendererKind;
    if (dynamic_cast<const engine::BoxRenderer*>(r)) k |= kBoxKind;
    else if (dynamic_cast<const engine::QuadRenderer*>(r)) k |= kQuadKind;
  }
  if (dynamic_cast<const engine::ParticleSystem*>(c)) k |= kParticlesKind;
  if (dynamic_cast<const engine::TextMesh*>(c)) k |= kTextMeshKind;
  if (dynamic_cast<const engine::ui::Selectable*>(c)) k |= kSelectableKind;
  m = {c, c->GetInstanceID(), k};
  return k;
}

template <class T>
void SceneRenderer::Gather(std::vector<T*>& out, std::uint8_t kind, std::vector<std::uint8_t>* kinds) {
  // As FindObjectsOfType finds them (not destroyed, on an active object, in the scene's order),
  // with each component's kinds kept instead of asked of the type system every frame.
  out.clear();
  if (kinds) kinds->clear();
  const std::vector<engine::Component*>& all = engine::detail::AllComponents_();
  if (kinds_.size() < all.size()) kinds_.resize(all.size() + all.size() / 2 + 64);
  for (std::size_t i = 0; i < all.size(); ++i) {
    engine::Component* c = all[i];
    if (c->IsDestroyed()) continue;
    const std::uint8_t k = KindsOf(i, c);
    if (!(k & kind) || !c->gameObject()->activeInHierarchy()) continue;
    out.push_back(static_cast<T*>(c));
    if (kinds) kinds->push_back(k);
  }
}

SceneRenderer::SceneRenderer(SDL_Renderer* renderer) : renderer_(renderer) {
  SDL_RendererInfo info{};
  software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  // SDL's default way, unless its hint names another.
  if (const char* method = SDL_GetHint(SDL_HINT_RENDER_LINE_METHOD))
    linesAsPoints_ = std::atoi(method) != 2 && std::atoi(method) != 3;
  linePoints_.resize(2048);  // longer than any line across the screen is rare
}

SceneRenderer::~SceneRenderer() {
  DropCaches();
  for (auto& [key, t] : texts_)
    if (t.texture) SDL_DestroyTexture(t.texture);
  for (auto& [key, t] : rounds_)
    if (t.texture) SDL_DestroyTexture(t.texture);
  for (auto& [size, font] : fonts_)
    if (font) TTF_CloseFont(font);
}

TTF_Font* SceneRenderer::Font(int pixelSize) {
  if (fontMissing_) return nullptr;
  pixelSize = std::clamp(pixelSize, 4, 400);
  auto it = fonts_.find(pixelSize);
  if (it != fonts_.end()) return it->second;
  TTF_Font* f = TTF_OpenFont(FontPath(), pixelSize);
  if (!f) {
    engine::Debug::LogWarning(std::string("No font for text labels: ") + TTF_GetError());
    fontMissing_ = true;
    return nullptr;
  }
  fonts_[pixelSize] = f;
  return f;
}

bool SceneRenderer::Project(const glm::vec3& world, glm::vec2& px, float& depth) const {
  glm::vec4 clip = viewProj_ * glm::vec4(world, 1.0f);
  if (!(clip.w > 1e-5f) || !std::isfinite(clip.w)) return false;  // behind the camera, or not a number
  glm::vec3 ndc = glm::vec3(clip) / clip.w;
  px = {(ndc.x * 0.5f + 0.5f) * static_cast<float>(width_), (0.5f - ndc.y * 0.5f) * static_cast<float>(height_)};
  depth = clip.w;
  return true;
}

void SceneRenderer::SetBlend(bool opaque) {
  // A GPU blends for free, and switching modes would break its batches: there, always blend.
  const int mode = opaque && software_ ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
  if (mode == blend_) return;
  SDL_SetRenderDrawBlendMode(renderer_, static_cast<SDL_BlendMode>(mode));
  blend_ = mode;
}

void SceneRenderer::FillPolygon(const glm::vec2* pts, int count, const glm::vec4& color, std::uint64_t softEdges) {
  if (count < 3 || color.a <= 0.0f) return;
  if (record_) {
    // A longer polygon is a fan from its first point: the same triangles, in parts of at most
    // eight points. A part's edges inside the polygon get no soft edge.
    for (int start = 1; start + 1 < count; start += 6) {
      const int end = std::min(count, start + 7);
      Command c{};
      c.kind = Command::kFill;
      c.count = 1 + end - start;
      c.p[0] = pts[0];
      std::copy(pts + start, pts + end, c.p + 1);
      c.color = color;
      // Stored in the unused width: which of this part's edges are soft (edge k from point k).
      std::uint32_t edges = 0;
      auto softEdge = [&](int e) { return e < 64 && (softEdges >> e & 1u) != 0; };
      for (int k = 1; k + 1 < c.count; ++k)
        if (softEdge(start + k - 1)) edges |= 1u << k;                  // along the polygon's own edges
      if (start == 1 && softEdge(0)) edges |= 1u;                      // its first edge
      if (end == count && softEdge(count - 1)) edges |= 1u << (c.count - 1);  // its closing edge
      c.w = static_cast<float>(edges);
      record_->push_back(c);
    }
    return;
  }
  FillNow(pts, count, color, 0);
}

void SceneRenderer::FillNow(const glm::vec2* pts, int count, const glm::vec4& color, std::uint32_t softEdges) {
  if (count < 3 || color.a <= 0.0f) return;
  SDL_Color c = ToSdl(color);
  if (c.a < 255 && (BlendPolygonOnce(pts, count, color) || BlendTriangles(pts, count, c))) {
    SoftEdges(pts, count, c, softEdges);
    return;
  }
  if (c.a == 255 && FillDirect(pts, count, c)) {
    SoftEdges(pts, count, c, softEdges);
    return;
  }
  SetBlend(c.a == 255);
  vertices_.resize(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) vertices_[static_cast<std::size_t>(i)] = {{pts[i].x, pts[i].y}, c, {0, 0}};
  indices_.clear();
  for (int i = 1; i + 1 < count; ++i) {
    indices_.push_back(0);
    indices_.push_back(i);
    indices_.push_back(i + 1);
  }
  SDL_RenderGeometry(renderer_, nullptr, vertices_.data(), count, indices_.data(), static_cast<int>(indices_.size()));
  SoftEdges(pts, count, c, softEdges);
}

namespace {
// A point where SDL's software renderer puts it: truncated to whole pixels.
glm::vec2 Snapped(const glm::vec2& p, bool software) {
  return software ? glm::vec2(static_cast<float>(static_cast<int>(p.x)), static_cast<float>(static_cast<int>(p.y))) : p;
}

// The pixels a triangle can touch on a target: SDL places a vertex at its coordinates truncated
// (kept in xs, ys, so that the triangle can be moved by whole pixels), and blends within those
// plus two, cut to the target.
struct TriangleBox {
  int xs[3], ys[3];
  int x0, y0, x1, y1;
  static TriangleBox Of(const SDL_Vertex* v, int width, int height) {
    TriangleBox b{};
    for (int k = 0; k < 3; ++k) b.xs[k] = static_cast<int>(v[k].position.x), b.ys[k] = static_cast<int>(v[k].position.y);
    b.x0 = std::max(0, std::min({b.xs[0], b.xs[1], b.xs[2]}));
    b.y0 = std::max(0, std::min({b.ys[0], b.ys[1], b.ys[2]}));
    b.x1 = std::min(width, std::max({b.xs[0], b.xs[1], b.xs[2]}) + 2);
    b.y1 = std::min(height, std::max({b.ys[0], b.ys[1], b.ys[2]}) + 2);
    return b;
  }
  bool Empty() const { return x0 >= x1 || y0 >= y1; }
  // Whether the target's edge cuts it, so that it would spill beyond its own pixels elsewhere.
  bool CutBy(int width, int height) const {
    return std::min({xs[0], xs[1], xs[2]}) < 0 || std::min({ys[0], ys[1], ys[2]}) < 0 ||
           std::max({xs[0], xs[1], xs[2]}) + 2 > width || std::max({ys[0], ys[1], ys[2]}) + 2 > height;
  }
};
}  // namespace

void SceneRenderer::AddBand(const glm::vec2& a, const glm::vec2& b, const glm::vec2& out, const SDL_Color& inner,
                            const SDL_Color& outer) {
  // The far side on whole pixels (SDL would truncate it, widening the fringe on one side and
  // narrowing it on the other); the near side is the edge itself, already on whole pixels.
  auto place = [&](const glm::vec2& p) { return software_ ? glm::round(p) : p; };
  const glm::vec2 ao = place(a + out), bo = place(b + out);
  for (const glm::vec2* v : {&a, &b, &bo, &a, &bo, &ao})
    softTriangles_.push_back({{v->x, v->y}, (v == &a || v == &b) ? inner : outer, {0, 0}});
}

void SceneRenderer::SoftEdges(const glm::vec2* pts, int count, const SDL_Color& c, std::uint32_t edges) {
  // Slanted edges get a fringe fading from the fill's colour to nothing, about a pixel wide,
  // outside the pixels the fill covers: the steps of a slanted edge blend into what is behind.
  // Level and upright edges are already smooth.
  if (!antialias || edges == 0 || c.a == 0 || count < 3 || count > 8) return;
  glm::vec2 s[8];
  float area = 0.0f;
  for (int i = 0; i < count; ++i) {
    if (!(std::abs(pts[i].x) < 1e6f && std::abs(pts[i].y) < 1e6f)) return;
    s[i] = Snapped(pts[i], software_);
  }
  for (int i = 0; i < count; ++i) {
    const glm::vec2& a = s[i];
    const glm::vec2& b = s[(i + 1) % count];
    area += a.x * b.y - b.x * a.y;
  }
  if (std::abs(area) < 1.0f) return;
  const float side = area > 0.0f ? 1.0f : -1.0f;
  const SDL_Color clear{c.r, c.g, c.b, 0};
  constexpr float kFringe = 1.25f;
  softTriangles_.clear();
  glm::vec2 normals[8];
  bool soft[8];
  for (int i = 0; i < count; ++i) {
    const glm::vec2 d = s[(i + 1) % count] - s[i];
    soft[i] = (edges >> i & 1u) && d.x != 0.0f && d.y != 0.0f;
    normals[i] = glm::length(d) > 0.0f ? glm::vec2(d.y, -d.x) * (side / glm::length(d)) : glm::vec2(0.0f);
    if (soft[i]) AddBand(s[i], s[(i + 1) % count], normals[i] * kFringe, c, clear);
  }
  for (int i = 0; i < count; ++i) {  // the wedge at a corner between two fringes
    const int before = (i + count - 1) % count;
    if (!soft[i] || !soft[before]) continue;
    const glm::vec2 a = software_ ? glm::round(s[i] + normals[before] * kFringe) : s[i] + normals[before] * kFringe;
    const glm::vec2 b = software_ ? glm::round(s[i] + normals[i] * kFringe) : s[i] + normals[i] * kFringe;
    softTriangles_.push_back({{s[i].x, s[i].y}, c, {0, 0}});
    softTriangles_.push_back({{a.x, a.y}, clear, {0, 0}});
    softTriangles_.push_back({{b.x, b.y}, clear, {0, 0}});
  }
  DrawSoftTriangles();
}

void SceneRenderer::DrawSoftTriangles() {
  if (softTriangles_.empty()) return;
  const int n = static_cast<int>(softTriangles_.size()) / 3;
  if (heapFree && software_ && blendOnce_ && BlendTriangleList(softTriangles_.data(), n)) return;
  SetBlend(false);
  SDL_RenderGeometry(renderer_, nullptr, softTriangles_.data(), n * 3, nullptr, 0);
}

void SceneRenderer::FillQuad(const glm::vec2 p[4], const glm::vec4& color) { FillPolygon(p, 4, color); }

std::uint32_t SceneRenderer::ScreenFormat() {
  // The backdrop's picture uses the screen's own format, so that copying it changes no pixel.
  if (!screenFormat_) {
    screenFormat_ = SDL_PIXELFORMAT_ARGB8888;
    if (SDL_Window* window = SDL_RenderGetWindow(renderer_); window && software_)
      if (SDL_Surface* surface = SDL_GetWindowSurface(window)) screenFormat_ = surface->format->format;
  }
  return screenFormat_;
}

bool SceneRenderer::Keep(Picture& picture) {
  if (keptW_ != width_ || keptH_ != height_) {
    for (Picture* p : {&firstLayer_, &world_}) *p = Picture{};
    keptW_ = width_;
    keptH_ = height_;
  }
  if (!ScreenSurface()) return false;
  picture.pixels.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
  return true;
}

void SceneRenderer::Copy(Picture& picture, const Area& a, bool save) {
  SDL_Surface* s = ScreenSurface();
  if (!s || picture.pixels.size() != static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_)) return;
  SDL_RenderFlush(renderer_);  // what SDL has queued lands first
  const int x0 = std::max(0, a.x), y0 = std::max(0, a.y);
  const int x1 = std::min(width_, a.x + a.w), y1 = std::min(height_, a.y + a.h);
  if (x0 >= x1 || y0 >= y1) return;
  auto* screen = static_cast<std::uint8_t*>(s->pixels);
  const std::size_t bytes = static_cast<std::size_t>(x1 - x0) * 4;
  for (int y = y0; y < y1; ++y) {
    std::uint32_t* kept = picture.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + x0;
    std::uint8_t* shown = screen + static_cast<std::ptrdiff_t>(y) * s->pitch + static_cast<std::ptrdiff_t>(x0) * 4;
    if (save) std::memcpy(kept, shown, bytes);
    else std::memcpy(shown, kept, bytes);
  }
}

void SceneRenderer::DropCaches() {
  screenChecked_ = nullptr;
  screenFrame_ = -1;
  backdropRows_.clear();
  backdropW_ = backdropH_ = 0;
  for (Picture* p : {&firstLayer_, &world_}) *p = Picture{};
  screenValid_ = false;
  screenFormat_ = 0;
  if (backdrop_) SDL_DestroyTexture(backdrop_);
  backdrop_ = nullptr;
  backdropColor_ = glm::vec4(-1.0f);
  for (Scratch& s : scratches_) {
    if (s.texture) SDL_DestroyTexture(s.texture);
    s = Scratch{};
  }
}

SDL_Texture* SceneRenderer::ScratchFor(int needW, int needH) {
  SDL_Texture* target = SDL_GetRenderTarget(renderer_);
  Scratch* slot = nullptr;
  for (Scratch& s : scratches_)
    if (s.texture && s.target == target) slot = &s;
  if (!slot)
    for (Scratch& s : scratches_)
      if (!s.texture) {
        slot = &s;
        break;
      }
  if (!slot) slot = &scratches_[0];  // more targets than canvases: one is shared
  // It grows to the largest area met (in steps of 64 pixels), not the screen.
  needW = std::min(std::max(width_, 1), (needW + 63) / 64 * 64);
  needH = std::min(std::max(height_, 1), (needH + 63) / 64 * 64);
  if (slot->texture && (slot->target != target || slot->w < needW || slot->h < needH)) {
    SDL_DestroyTexture(slot->texture);
    slot->texture = nullptr;
  }
  if (!slot->texture) {
    // The format a software renderer blends a triangle through: the screen's own when it has
    // alpha, else 32-bit with alpha.
    Uint32 format = SDL_PIXELFORMAT_ARGB8888;
    if (SDL_Window* window = SDL_RenderGetWindow(renderer_))
      if (SDL_Surface* surface = SDL_GetWindowSurface(window); surface && surface->format->Amask)
        format = surface->format->format;
    slot->w = std::max(slot->target == target ? slot->w : 0, needW);
    slot->h = std::max(slot->target == target ? slot->h : 0, needH);
    slot->target = target;
    slot->texture = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_TARGET, slot->w, slot->h);
    if (!slot->texture) {
      *slot = Scratch{};
      blendOnce_ = false;  // no render targets: blend the usual way from now on
      return nullptr;
    }
    SDL_SetTextureBlendMode(slot->texture, SDL_BLENDMODE_BLEND);
  }
  return slot->texture;
}

bool SceneRenderer::BlendThroughScratch(const SDL_Rect& area, const SDL_Vertex* vertices, int count, const int* indices,
                                        int indexCount) {
  SDL_Texture* target = SDL_GetRenderTarget(renderer_);
  SDL_Texture* scratch = ScratchFor(area.w, area.h);
  if (!scratch) return false;
  const SDL_Rect local{0, 0, area.w, area.h};
  if (SDL_SetRenderTarget(renderer_, scratch) != 0) return false;
  SetBlend(true);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
  SDL_RenderFillRect(renderer_, &local);
  SDL_RenderGeometry(renderer_, nullptr, vertices, count, indices, indexCount);
  SDL_SetRenderTarget(renderer_, target);  // which forgets the target's clip
  if (clipping_) {
    const SDL_Rect clip{clip_.x, clip_.y, clip_.w, clip_.h};
    SDL_RenderSetClipRect(renderer_, &clip);
  }
  SDL_RenderCopy(renderer_, scratch, &local, &area);
  return true;
}

bool SceneRenderer::BlendTriangles(const glm::vec2* pts, int count, const SDL_Color& c) {
  if (!heapFree || !software_ || !blendOnce_ || count < 3) return false;
  for (int i = 0; i < count; ++i)  // far off or not a number: SDL's own way
    if (!(std::abs(pts[i].x) < 1e6f && std::abs(pts[i].y) < 1e6f)) return false;
  // SDL draws two triangles of a fan that make an axis-aligned rectangle as one blended
  // rectangle: those are left to it (it allocates nothing for them). Conservatively: any four
  // points of two neighbouring triangles on no more than two columns and two rows.
  for (int i = 1; i + 2 < count; ++i) {
    const glm::vec2 q[4] = {pts[0], pts[i], pts[i + 1], pts[i + 2]};
    auto atMostTwo = [&](float glm::vec2::*axis) {
      const float a = q[0].*axis;
      float b = a;
      for (const glm::vec2& p : q) {
        const float v = p.*axis;
        if (v == a || v == b) continue;
        if (b != a) return false;
        b = v;
      }
      return true;
    };
    if (atMostTwo(&glm::vec2::x) && atMostTwo(&glm::vec2::y))
      return false;
  }
  triangleList_.clear();
  for (int i = 1; i + 1 < count; ++i)
    for (int k : {0, i, i + 1}) triangleList_.push_back({{pts[k].x, pts[k].y}, c, {0, 0}});
  return BlendTriangleList(triangleList_.data(), count - 2);
}

bool SceneRenderer::BlendTriangleList(const SDL_Vertex* tris, int n) {
  if (!software_ || !blendOnce_) return false;
  for (int i = 0; i < n * 3; ++i)  // far off or not a number: SDL's own way
    if (!(std::abs(tris[i].position.x) < 1e6f && std::abs(tris[i].position.y) < 1e6f)) return false;
  if (BlendDirect(tris, n)) return true;
  // Each triangle gets a place of its own on the canvas (side by side, in rows): all are drawn
  // there at once, then copied over one by one in their order, as SDL blends them.
  triangleSlots_.clear();
  vertices_.clear();
  indices_.clear();
  int px = 0, py = 0, rowH = 0, usedW = 0;
  for (int t = 0; t < n; ++t) {
    const SDL_Vertex* v = tris + 3 * t;
    const TriangleBox box = TriangleBox::Of(v, width_, height_);
    if (box.Empty()) continue;  // off the screen
    // One cut by the screen's edge would spill over its neighbours' places: one by one.
    if (box.CutBy(width_, height_)) return BlendTrianglesOneByOne(tris, n);
    const Area area{box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0};
    if (clipping_ && !Overlap(area, clip_)) continue;  // every pixel of it would be clipped away
    if (px > 0 && px + area.w > width_) py += rowH, px = 0, rowH = 0;
    if (py + area.h > height_) return BlendTrianglesOneByOne(tris, n);  // no room
    triangleSlots_.push_back({area, Area{px, py, area.w, area.h}});
    const int first = static_cast<int>(vertices_.size());
    for (int k = 0; k < 3; ++k)
      vertices_.push_back({{static_cast<float>(box.xs[k] - box.x0 + px), static_cast<float>(box.ys[k] - box.y0 + py)}, v[k].color, {0, 0}});
    for (int k = 0; k < 3; ++k) indices_.push_back(first + k);
    px += area.w;
    usedW = std::max(usedW, px);
    rowH = std::max(rowH, area.h);
  }
  if (triangleSlots_.empty()) return true;
  SDL_Texture* target = SDL_GetRenderTarget(renderer_);
  SDL_Texture* scratch = ScratchFor(usedW, py + rowH);
  if (!scratch || SDL_SetRenderTarget(renderer_, scratch) != 0) return false;
  SetBlend(true);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
  const SDL_Rect used{0, 0, usedW, py + rowH};
  SDL_RenderFillRect(renderer_, &used);
  // Separate vertices for each: SDL never takes two of them for one rectangle.
  SDL_RenderGeometry(renderer_, nullptr, vertices_.data(), static_cast<int>(vertices_.size()), indices_.data(),
                     static_cast<int>(indices_.size()));
  SDL_SetRenderTarget(renderer_, target);  // which forgets the target's clip
  if (clipping_) {
    const SDL_Rect clip{clip_.x, clip_.y, clip_.w, clip_.h};
    SDL_RenderSetClipRect(renderer_, &clip);
  }
  for (const auto& [at, from] : triangleSlots_) {
    const SDL_Rect dst{at.x, at.y, at.w, at.h}, src{from.x, from.y, from.w, from.h};
    SDL_RenderCopy(renderer_, scratch, &src, &dst);
  }
  return true;
}

bool SceneRenderer::BlendTrianglesOneByOne(const SDL_Vertex* tris, int n) {
  if (BlendDirect(tris, n)) return true;
  for (int t = 0; t < n; ++t) {
    const SDL_Vertex* v = tris + 3 * t;
    const TriangleBox box = TriangleBox::Of(v, width_, height_);
    if (box.Empty()) continue;  // off the screen
    SDL_Vertex local[3];
    for (int k = 0; k < 3; ++k)
      local[k] = {{static_cast<float>(box.xs[k] - box.x0), static_cast<float>(box.ys[k] - box.y0)}, v[k].color, {0, 0}};
    const int idx[3] = {0, 1, 2};
    if (!BlendThroughScratch(SDL_Rect{box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0}, local, 3, idx, 3)) return false;
  }
  return true;
}

namespace {
// Whether SDL, given this fan (triangles 0, i, i + 1 sharing their vertices), would take two
// neighbouring triangles for an axis-aligned rectangle and fill that instead (blended, on the
// canvas too): its own test, on every neighbouring pair.
bool SdlFillsAsRectangle(const glm::vec2* p, int count) {
  for (int i = 1; i + 2 < count; ++i) {
    const int prev[3] = {0, i, i + 1}, k[3] = {0, i + 1, i + 2};
    const float x0 = p[k[0]].x, y0 = p[k[0]].y, x1 = p[k[1]].x, y1 = p[k[1]].y, x2 = p[k[2]].x, y2 = p[k[2]].y;
    const int a = (x0 <= x1 && y0 <= y1) ? ((x0 <= x2 && y0 <= y2) ? k[0] : k[2]) : ((x1 <= x2 && y1 <= y2) ? k[1] : k[2]);
    const int b = (x0 >= x1 && y0 >= y1) ? ((x0 >= x2 && y0 >= y2) ? k[0] : k[2]) : ((x1 >= x2 && y1 >= y2) ? k[1] : k[2]);
    auto other = [&](const int* t) { return t[0] != a && t[0] != b ? t[0] : (t[1] != a && t[1] != b ? t[1] : t[2]); };
    auto corner = [&](int c) {
      return (p[a].x == p[c].x && p[b].y == p[c].y) || (p[a].y == p[c].y && p[b].x == p[c].x);
    };
    if (corner(other(k)) && corner(other(prev))) return true;
  }
  return false;
}
}  // namespace

SDL_Surface* SceneRenderer::ScreenSurface() {
  // Found once a frame: asked for by every shape drawn.
  if (screenFrame_ == frame_) return screen_;
  screenFrame_ = frame_;
  screen_ = FindScreenSurface();
  return screen_;
}

SDL_Surface* SceneRenderer::FindScreenSurface() {
  // The window's own surface is what a software renderer draws its screen into (unless it was
  // found not to be, or the screen is a picture scaled into the window).
  if (directOff_ || screenPicture_) return nullptr;
  SDL_Window* window = software_ ? SDL_RenderGetWindow(renderer_) : nullptr;
  SDL_Surface* s = window ? SDL_GetWindowSurface(window) : nullptr;
  if (!s || s->w != width_ || s->h != height_ || SDL_MUSTLOCK(s) || s->format->BytesPerPixel != 4 || s->pitch % 4 != 0 ||
      s->format->Rmask != 0xFF0000u || s->format->Gmask != 0xFF00u || s->format->Bmask != 0xFFu ||
      (s->format->Amask != 0 && s->format->Amask != 0xFF000000u))
    return nullptr;
  float sx = 0, sy = 0;
  SDL_RenderGetScale(renderer_, &sx, &sy);
  SDL_Rect view{};
  SDL_RenderGetViewport(renderer_, &view);
  if (sx != 1.0f || sy != 1.0f || view.x != 0 || view.y != 0 || view.w != width_ || view.h != height_) return nullptr;
  if (screenChecked_ != s) {
    // Once per surface: a pixel written there must be what the renderer reads back from its screen.
    screenChecked_ = nullptr;
    if (SDL_GetRenderTarget(renderer_) != nullptr) return nullptr;
    SDL_RenderFlush(renderer_);
    auto* first = static_cast<Uint32*>(s->pixels);
    const Uint32 kept = *first, mark = 0x00A5C3E1u;
    *first = mark;
    Uint32 read = 0;
    const SDL_Rect one{0, 0, 1, 1};
    const bool same = SDL_RenderReadPixels(renderer_, &one, s->format->format, &read, 4) == 0 && read == mark;
    *first = kept;
    if (!same) {
      directOff_ = true;
      engine::Debug::LogWarning("The window's surface is not what the renderer draws: drawing through SDL's own calls");
      return nullptr;
    }
    screenChecked_ = s;
  }
  return s;
}

bool SceneRenderer::DirectTarget(PixelTarget& t) {
  if (!heapFree || directOff_ || SDL_GetRenderTarget(renderer_) != nullptr) return false;
  SDL_Surface* s = ScreenSurface();
  if (!s) return false;
  SDL_RenderFlush(renderer_);  // what SDL has queued lands first
  t.pixels = static_cast<std::uint32_t*>(s->pixels);
  t.pitch = s->pitch / 4;
  t.width = s->w;
  t.height = s->h;
  t.clipX0 = clipping_ ? std::max(0, clip_.x) : 0;
  t.clipY0 = clipping_ ? std::max(0, clip_.y) : 0;
  t.clipX1 = clipping_ ? std::min(s->w, clip_.x + clip_.w) : s->w;
  t.clipY1 = clipping_ ? std::min(s->h, clip_.y + clip_.h) : s->h;
  return true;
}

bool SceneRenderer::FillDirect(const glm::vec2* pts, int count, const SDL_Color& c) {
  // SDL fills an opaque polygon's fan triangle by triangle without blending, one colour over
  // another: each pixel any of them covers takes the colour.
  if (!software_ || count > 16) return false;
  for (int i = 0; i < count; ++i)
    if (!(std::abs(pts[i].x) < static_cast<float>(kPixelBlendReach) && std::abs(pts[i].y) < static_cast<float>(kPixelBlendReach)))
      return false;
  if (SdlFillsAsRectangle(pts, count)) return false;
  PixelTarget t;
  if (!DirectTarget(t)) return false;
  SDL_Surface* s = ScreenSurface();
  PixelVertex fan[16];
  for (int i = 0; i < count; ++i) fan[i] = {static_cast<int>(pts[i].x), static_cast<int>(pts[i].y), c.r, c.g, c.b, c.a};
  frontend::FillFan(t, fan, count, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
  return true;
}

bool SceneRenderer::BlendDirect(const SDL_Vertex* tris, int n) {
  for (int i = 0; i < n * 3; ++i)
    if (!(std::abs(tris[i].position.x) < static_cast<float>(kPixelBlendReach) &&
          std::abs(tris[i].position.y) < static_cast<float>(kPixelBlendReach)))
      return false;
  PixelTarget t;
  if (!DirectTarget(t)) return false;
  directVertices_.resize(static_cast<std::size_t>(n) * 3);
  for (int i = 0; i < n * 3; ++i) {
    const SDL_Vertex& v = tris[i];
    directVertices_[static_cast<std::size_t>(i)] = {static_cast<int>(v.position.x), static_cast<int>(v.position.y),
                                                    v.color.r, v.color.g, v.color.b, v.color.a};
  }
  frontend::BlendTriangles(t, directVertices_.data(), n);
  return true;
}

bool SceneRenderer::BlendPolygonOnce(const glm::vec2* pts, int count, const glm::vec4& color) {
  if (!software_ || !blendOnce_ || count < 3 || count > 16) return false;
  float minX = pts[0].x, minY = pts[0].y, maxX = pts[0].x, maxY = pts[0].y;
  for (int i = 1; i < count; ++i) {
    minX = std::min(minX, pts[i].x);
    minY = std::min(minY, pts[i].y);
    maxX = std::max(maxX, pts[i].x);
    maxY = std::max(maxY, pts[i].y);
  }
  // Vertices snap to pixels by truncation; moved by whole pixels they snap alike only where no
  // coordinate is negative.
  if (minX < 0.0f || minY < 0.0f) return false;
  const int x0 = static_cast<int>(minX), y0 = static_cast<int>(minY);
  const int x1 = std::min(static_cast<int>(maxX) + 2, width_), y1 = std::min(static_cast<int>(maxY) + 2, height_);
  if (x0 >= x1 || y0 >= y1) return true;  // off the screen
  // A triangle or a small polygon costs SDL's own way no more.
  if (count == 3 || (x1 - x0) * (y1 - y0) < kBlendOnceArea) return false;
  const SDL_Rect area{x0, y0, x1 - x0, y1 - y0};
  const SDL_Color c = ToSdl(color);
  PixelTarget direct;
  if (maxX < static_cast<float>(kPixelBlendReach) && maxY < static_cast<float>(kPixelBlendReach) &&
      !SdlFillsAsRectangle(pts, count) && DirectTarget(direct)) {
    PixelVertex fan[16];
    for (int i = 0; i < count; ++i)
      fan[i] = {static_cast<int>(pts[i].x), static_cast<int>(pts[i].y), c.r, c.g, c.b, c.a};
    frontend::BlendFanOnce(direct, fan, count);
    return true;
  }
  const float dx = static_cast<float>(x0), dy = static_cast<float>(y0);
  vertices_.resize(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) vertices_[static_cast<std::size_t>(i)] = {{pts[i].x - dx, pts[i].y - dy}, c, {0, 0}};
  indices_.clear();
  for (int i = 1; i + 1 < count; ++i) {
    indices_.push_back(0);
    indices_.push_back(i);
    indices_.push_back(i + 1);
  }
  return BlendThroughScratch(area, vertices_.data(), count, indices_.data(), static_cast<int>(indices_.size()));
}

void SceneRenderer::DrawBackdrop(const glm::vec4& bg) {
  // The background colour, a little lighter at the top and darker at the bottom, as if lit from
  // above. A gradient over the whole screen is the dearest thing a software renderer draws, so it
  // is drawn once per size and colour and then repeated from what it came out as.
  auto paint = [&] {
    SDL_Color b = ToSdl(bg);
    SDL_SetRenderDrawColor(renderer_, b.r, b.g, b.b, 255);
    SDL_RenderClear(renderer_);
    const float W = static_cast<float>(width_), H = static_cast<float>(height_);
    SDL_Color top = ToSdl(glm::vec4(glm::min(glm::vec3(bg) * 1.06f, glm::vec3(1.0f)), 1.0f));
    SDL_Color bottom = ToSdl(glm::vec4(glm::vec3(bg) * 0.86f, 1.0f));
    SDL_Vertex v[4] = {{{0, 0}, top, {0, 0}}, {{W, 0}, top, {0, 0}}, {{W, H}, bottom, {0, 0}}, {{0, H}, bottom, {0, 0}}};
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    SetBlend(true);
    SDL_RenderGeometry(renderer_, nullptr, v, 4, idx, 6);
  };
  if (backdropW_ != width_ || backdropH_ != height_ || backdropColor_ != bg) {
    if (backdrop_) SDL_DestroyTexture(backdrop_);
    backdrop_ = nullptr;
    backdropRows_.clear();
    backdropW_ = width_;
    backdropH_ = height_;
    backdropColor_ = bg;
    paint();
    if (!software_) return;  // a GPU draws the gradient as fast as anything else
    // Where every row came out one colour (a vertical gradient usually does), the rows are kept:
    // filling them costs no more than copying a picture, and keeps no picture.
    const Uint32 format = ScreenFormat();
    SDL_PixelFormat* pf = SDL_BYTESPERPIXEL(format) == 4 ? SDL_AllocFormat(format) : nullptr;
    bool rows = pf != nullptr;
    std::vector<Uint32> row(static_cast<std::size_t>(width_));
    for (int y = 0; rows && y < height_; ++y) {
      const SDL_Rect line{0, y, width_, 1};
      rows = SDL_RenderReadPixels(renderer_, &line, format, row.data(), width_ * 4) == 0 &&
             std::all_of(row.begin(), row.end(), [&](Uint32 p) { return p == row[0]; });
      if (!rows) break;
      Uint8 r = 0, g = 0, b = 0;
      SDL_GetRGB(row[0], pf, &r, &g, &b);
      BackdropRow* last = backdropRows_.empty() ? nullptr : &backdropRows_.back();
      if (last && last->r == r && last->g == g && last->b == b) ++last->h;
      else backdropRows_.push_back({y, 1, r, g, b});
    }
    if (pf) SDL_FreeFormat(pf);
    if (rows) return;
    backdropRows_.clear();
    // Otherwise a picture of it, copied each frame.
    SDL_Texture* target = SDL_GetRenderTarget(renderer_);
    backdrop_ = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_TARGET, width_, height_);
    if (backdrop_ && SDL_SetRenderTarget(renderer_, backdrop_) == 0) {
      paint();
      SDL_SetTextureBlendMode(backdrop_, SDL_BLENDMODE_NONE);
    } else if (backdrop_) {
      SDL_DestroyTexture(backdrop_);
      backdrop_ = nullptr;
    }
    SDL_SetRenderTarget(renderer_, target);
    return;
  }
  if (!backdropRows_.empty()) {
    SetBlend(true);
    for (const BackdropRow& r : backdropRows_) {
      SDL_SetRenderDrawColor(renderer_, r.r, r.g, r.b, 255);
      const SDL_Rect band{0, r.y, width_, r.h};
      SDL_RenderFillRect(renderer_, &band);
    }
  } else if (backdrop_) {
    SDL_RenderCopy(renderer_, backdrop_, nullptr, nullptr);
  } else {
    paint();
  }
}

void SceneRenderer::Draw() {
  ++frame_;
  SDL_GetRendererOutputSize(renderer_, &width_, &height_);
  engine::Camera* cam = engine::Camera::main();
  glm::vec4 bg = cam ? cam->backgroundColor : glm::vec4(0.15f, 0.17f, 0.24f, 1.0f);
  if (antialias != drawnSoft_) {  // the kept pictures were drawn the other way
    world_.valid = firstLayer_.valid = screenValid_ = false;
    drawnSoft_ = antialias;
  }
  commands_.clear();
  firstLayerEnd_ = 0;
  Gather(particleSystems_, kParticlesKind);  // once: the world's and the canvases' are drawn apart
  if (cam) {
    viewProj_ = cam->projectionMatrix() * cam->worldToCameraMatrix();
    record_ = &commands_;
    ListWorld(*cam);
    record_ = nullptr;
  }
  uiCommands_.clear();
  record_ = &uiCommands_;
  DrawUi(cam);
  record_ = nullptr;
  // Nothing changed since the frame on the screen (the software renderer's screen keeps it): no
  // drawing at all.
  const bool sameScreen = screenValid_ && keepPictures && software_ && WorldUnchanged(bg) &&
                          uiCommands_.size() == drawnUi_.size() &&
                          (uiCommands_.empty() ||
                           std::memcmp(uiCommands_.data(), drawnUi_.data(), uiCommands_.size() * sizeof(Command)) == 0);
  if (sameScreen) {
    ++reuse.screen;
    Resting();
  } else {
    const bool screenWas = screenValid_;
    if (DrawWorld(bg)) {
      // The screen still shows the last frame: only where the world or the UI changed is the
      // world's picture copied and the UI drawn again.
      Region changed = worldChanged_;
      if (screenWas && Clips()) AddChanged(drawnUi_, 0, drawnUi_.size(), uiCommands_, 0, uiCommands_.size(), changed);
      // Where the world was just drawn the screen shows it already.
      auto shown = [&](const Area& a) {
        for (int i = 0; i < worldShown_.count; ++i) {
          const Area& w = worldShown_.areas[i];
          if (a.x >= w.x && a.y >= w.y && a.x + a.w <= w.x + w.w && a.y + a.h <= w.y + w.h) return true;
        }
        return false;
      };
      if (screenWas && Clips() && changed.Pixels() < 1LL * width_ * height_ / 2) {
        for (int i = 0; i < changed.count; ++i) {
          const Area& a = changed.areas[i];
          if (!shown(a)) Copy(world_, a, false);
          RunWithin(uiCommands_, 0, uiCommands_.size(), a);
        }
      } else {
        const Area all{0, 0, width_, height_};
        if (!shown(all)) Copy(world_, all, false);
        Run(uiCommands_, 0, uiCommands_.size());
      }
    } else {
      Run(uiCommands_, 0, uiCommands_.size());
    }
    drawnUi_ = uiCommands_;
    screenValid_ = keepPictures && software_ && world_.valid;
  }
  // Text textures not drawn for a while go, so changing labels do not pile up.
  if (frame_ % 120 == 0) {
    for (auto it = texts_.begin(); it != texts_.end();) {
      if (frame_ - it->second.lastUsed > 120) {
        if (it->second.texture) SDL_DestroyTexture(it->second.texture);
        it = texts_.erase(it);
      } else {
        ++it;
      }
    }
    std::erase_if(textSizes_, [&](const auto& e) { return frame_ - e.second.lastUsed > 120; });
    for (auto it = rounds_.begin(); it != rounds_.end();) {
      if (frame_ - it->second.lastUsed > 120) {
        if (it->second.texture) SDL_DestroyTexture(it->second.texture);
        it = rounds_.erase(it);
      } else {
        ++it;
      }
    }
  }
}

void SceneRenderer::AddFace(const engine::Camera& cam, int layer, const glm::vec3 corners[4], const glm::vec3& normal,
                            const glm::vec4& base, bool outline) {
  glm::vec3 centre = (corners[0] + corners[1] + corners[2] + corners[3]) * 0.25f;
  glm::vec3 toCam = cam.orthographic ? -cam.transform()->forward() : cam.transform()->position() - centre;
  if (glm::dot(normal, toCam) <= 0.0f) return;
  Face f;
  f.layer = layer;
  float d = 0;
  for (int i = 0; i < 4; ++i)
    if (!Project(corners[i], f.p[i], d)) return;
  glm::vec2 dummy;
  if (!Project(centre, dummy, f.depth)) return;
  float light = 0.55f + 0.45f * std::max(0.0f, glm::dot(normal, kLight));
  f.color = glm::vec4(glm::vec3(base) * light, base.a);
  // A thin darker line around opaque faces gives solid things a crisp edge at phone size.
  f.outline = outline && base.a >= 0.99f ? glm::vec4(glm::vec3(f.color) * 0.72f, 0.85f) : glm::vec4(0.0f);
  f.order = static_cast<int>(faces_.size());
  faces_.push_back(f);
}

void SceneRenderer::AddShadow(int layer, const glm::vec3* corners, int count, float bottom, float top) {
  // The board's own furniture (nothing of it rises above the board's plane, y = 0, but a lip)
  // shadows an imagined floor a little under it; everything standing on or moving over the board
  // shadows the board. The light falls towards the viewer and to the right, so that the shadows
  // show in front of what casts them.
  const float plane = top <= kFurnitureTop ? bottom - kFloorDrop : 0.0f;
  count = std::min(count, 8);
  glm::vec2 pts[8];
  for (int i = 0; i < count; ++i) {
    glm::vec3 c = corners[i];
    // Capped, so that a book in the air (a jump rises 4 units) keeps its shadow under it.
    float h = std::clamp(c.y - plane, 0.0f, kShadowReach);
    glm::vec3 onPlane(c.x + kShadowDir.x * h, plane, c.z + kShadowDir.y * h);
    glm::vec2 px;
    float depth;
    if (!Project(onPlane, px, depth)) return;
    pts[i] = px;
  }
  // Convex hull (monotone chain) of the projected corners.
  auto before = [](const glm::vec2& a, const glm::vec2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); };
  for (int i = 1; i < count; ++i)  // eight points at most: an insertion sort
    for (int j = i; j > 0 && before(pts[j], pts[j - 1]); --j) std::swap(pts[j], pts[j - 1]);
  auto cross = [](const glm::vec2& o, const glm::vec2& a, const glm::vec2& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
  };
  glm::vec2 hull[16];
  int k = 0;
  for (int i = 0; i < count; ++i) {
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], pts[i]) <= 0) --k;
    hull[k++] = pts[i];
  }
  for (int i = count - 1, t = k + 1; i > 0; --i) {
    while (k >= t && cross(hull[k - 2], hull[k - 1], pts[i - 1]) <= 0) --k;
    hull[k++] = pts[i - 1];
  }
  if (k < 4) return;
  Shadow s{layer, k - 1, {}, static_cast<int>(shadows_.size())};
  std::copy(hull, hull + (k - 1), s.hull);
  shadows_.push_back(s);
}

void SceneRenderer::DrawShadow(const Shadow& s) {
  if (record_) {
    Command c{};
    c.kind = Command::kShadow;
    c.count = s.count;
    std::copy(s.hull, s.hull + s.count, c.p);
    record_->push_back(c);
    return;
  }
  // Three passes, the outer ones grown and fainter: a soft edge without a blur.
  glm::vec2 c(0.0f);
  for (int i = 0; i < s.count; ++i) c += s.hull[i];
  c /= static_cast<float>(s.count);
  glm::vec2 grown[8];
  const float grow[] = {5.0f, 2.5f, 0.0f};
  const float alpha[] = {0.05f, 0.06f, 0.08f};
  for (int pass = 0; pass < 3; ++pass) {
    for (int i = 0; i < s.count; ++i) {
      glm::vec2 d = s.hull[i] - c;
      float len = glm::length(d);
      grown[i] = len > 0.0f ? s.hull[i] + d / len * grow[pass] : s.hull[i];
    }
    FillPolygon(grown, s.count, {0.16f, 0.1f, 0.06f, alpha[pass]}, 0u);  // soft already
  }
}

void SceneRenderer::CollectBox(const engine::Camera& cam, const engine::BoxRenderer& box, const glm::vec4& color,
                               std::size_t slot) {
  // A box whose place, size, colour and view are as they were last frame gives the faces and the
  // shadow it gave then (the same arithmetic on the same numbers): those are kept per box.
  const glm::mat4 m = box.transform()->localToWorldMatrix();
  BoxMemo* memo = slot < boxMemos_.size() ? &boxMemos_[slot] : nullptr;
  if (memo && memo->box == &box && std::memcmp(&memo->m, &m, sizeof m) == 0 && memo->size == box.size &&
      memo->center == box.center && std::memcmp(&memo->color, &color, sizeof color) == 0 &&
      memo->layer == box.sortingOrder && memo->castShadows == box.castShadows) {
    if (memo->hasShadow) {
      Shadow sh = memo->shadow;
      sh.order = static_cast<int>(shadows_.size());
      shadows_.push_back(sh);
    }
    for (int i = 0; i < memo->faceCount; ++i) {
      Face f = memo->faces[i];
      f.order = static_cast<int>(faces_.size());
      faces_.push_back(f);
    }
    return;
  }
  const std::size_t facesBefore = faces_.size(), shadowsBefore = shadows_.size();
  CollectBoxFaces(cam, box, color, m);
  if (!memo) return;
  memo->box = &box;
  memo->id = box.GetInstanceID();
  memo->m = m;
  memo->size = box.size;
  memo->center = box.center;
  memo->color = color;
  memo->layer = box.sortingOrder;
  memo->castShadows = box.castShadows;
  memo->hasShadow = shadows_.size() > shadowsBefore;
  if (memo->hasShadow) memo->shadow = shadows_[shadowsBefore];
  memo->faceCount = static_cast<int>(std::min<std::size_t>(faces_.size() - facesBefore, 6));
  std::copy(faces_.begin() + static_cast<std::ptrdiff_t>(facesBefore),
            faces_.begin() + static_cast<std::ptrdiff_t>(facesBefore) + memo->faceCount, memo->faces);
}

void SceneRenderer::CollectBoxFaces(const engine::Camera& cam, const engine::BoxRenderer& box, const glm::vec4& color,
                                    const glm::mat4& m) {
  glm::mat3 n = glm::transpose(glm::inverse(glm::mat3(m)));
  glm::vec3 h = box.size * 0.5f, c = box.center;
  static const int kFaces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
  static const glm::vec3 kNormals[6] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
  glm::vec3 wc[8];
  float bottom = std::numeric_limits<float>::max(), top = -bottom;
  for (int i = 0; i < 8; ++i) {
    glm::vec3 local = c + glm::vec3((i & 4) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 1) ? h.z : -h.z);
    wc[i] = glm::vec3(m * glm::vec4(local, 1.0f));
    bottom = std::min(bottom, wc[i].y);
    top = std::max(top, wc[i].y);
  }
  const int layer = box.sortingOrder;
  const bool solid = color.a >= 0.99f;
  if (box.castShadows && solid) AddShadow(layer, wc, 8, bottom, top);
  for (int f = 0; f < 6; ++f) {
    glm::vec3 corners[4] = {wc[kFaces[f][0]], wc[kFaces[f][1]], wc[kFaces[f][2]], wc[kFaces[f][3]]};
    AddFace(cam, layer, corners, glm::normalize(n * kNormals[f]), color, solid);
  }
}

void SceneRenderer::CollectQuad(const engine::Camera& cam, const engine::QuadRenderer& quad, const glm::vec4& color) {
  glm::mat4 m = quad.transform()->localToWorldMatrix();
  glm::mat3 n = glm::transpose(glm::inverse(glm::mat3(m)));
  glm::vec2 s = quad.size, p = quad.pivot;
  glm::vec3 corners[4];
  const glm::vec2 uv[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  for (int i = 0; i < 4; ++i) {
    glm::vec3 local((uv[i].x - p.x) * s.x, (uv[i].y - p.y) * s.y, 0.0f);
    corners[i] = glm::vec3(m * glm::vec4(local, 1.0f));
  }
  glm::vec3 normal = glm::normalize(n * glm::vec3(0, 0, -1));
  const glm::vec3 toCam = cam.orthographic ? -cam.transform()->forward() : cam.transform()->position() - corners[0];
  if (glm::dot(normal, toCam) <= 0) normal = -normal;  // two-sided
  AddFace(cam, quad.sortingOrder, corners, normal, color, false);
}

void SceneRenderer::ListWorld(const engine::Camera& cam) {
  faces_.clear();
  shadows_.clear();
  // Every enabled renderer on an active object, in creation order (with what kind each is).
  Gather(renderers_, kRendererKind, &rendererKinds_);
  std::size_t kept = 0;
  for (std::size_t i = 0; i < renderers_.size(); ++i)
    if (renderers_[i]->enabled()) renderers_[kept] = renderers_[i], rendererKinds_[kept++] = rendererKinds_[i];
  renderers_.resize(kept);
  rendererKinds_.resize(kept);
  // What the kept faces were made for: another view, and none of them holds.
  ViewKey view;
  view.viewProj = viewProj_;
  view.position = cam.transform()->position();
  view.forward = cam.transform()->forward();
  view.orthographic = cam.orthographic;
  view.width = width_;
  view.height = height_;
  if (std::memcmp(&view, &memoView_, sizeof view) != 0) {
    memoView_ = view;
    for (BoxMemo& memo : boxMemos_) memo.box = nullptr;
  }
  if (boxMemos_.size() < renderers_.size()) boxMemos_.resize(renderers_.size() + renderers_.size() / 2 + 64);
  for (std::size_t i = 0; i < renderers_.size(); ++i) {
    engine::Renderer* r = renderers_[i];
    const auto& mat = r->sharedMaterial();
    glm::vec4 color = mat ? mat->color() : glm::vec4(0.8f, 0.8f, 0.8f, 1.0f);
    if (color.a <= 0.0f) continue;
    // The box kept in this place is this one when it is the same object (its address and id).
    const BoxMemo& memo = boxMemos_[i];
    if (memo.box && static_cast<const engine::Renderer*>(memo.box) == r && memo.id == r->GetInstanceID())
      CollectBox(cam, *memo.box, color, i);
    else if (rendererKinds_[i] & kBoxKind) CollectBox(cam, *static_cast<engine::BoxRenderer*>(r), color, i);
    else if (rendererKinds_[i] & kQuadKind) CollectQuad(cam, *static_cast<engine::QuadRenderer*>(r), color);
  }
  // Lower layers first; within a layer, far faces first; ties as collected (a sort that needs no
  // buffer, unlike a stable one).
  std::sort(faces_.begin(), faces_.end(), [](const Face& a, const Face& b) {
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.depth != b.depth) return a.depth > b.depth;
    return a.order < b.order;
  });
  std::sort(shadows_.begin(), shadows_.end(), [](const Shadow& a, const Shadow& b) {
    return a.layer != b.layer ? a.layer < b.layer : a.order < b.order;
  });
  float focal = cam.orthographic ? static_cast<float>(height_) / (2.0f * cam.orthographicSize)
                                 : static_cast<float>(height_) / (2.0f * std::tan(glm::radians(cam.fieldOfView) * 0.5f));
  Gather(textMeshes_, kTextMeshKind);
  // A label goes over the layers up to its own order, under the ones above.
  int labelsFrom = std::numeric_limits<int>::min();
  std::size_t nextShadow = 0;
  for (std::size_t i = 0; i < faces_.size(); ++i) {
    const Face& f = faces_[i];
    if (i > 0 && faces_[i - 1].layer != f.layer) {
      DrawWorldLabels(cam, focal, labelsFrom, f.layer);
      labelsFrom = f.layer;
    }
    if (i > 0 && faces_[i - 1].layer != f.layer && firstLayerEnd_ == 0) firstLayerEnd_ = commands_.size();
    if (i == 0 || faces_[i - 1].layer != f.layer)
      while (nextShadow < shadows_.size() && shadows_[nextShadow].layer <= f.layer) DrawShadow(shadows_[nextShadow++]);
    // An outlined face's edge is smoothed by its outline.
    FillPolygon(f.p, 4, f.color, f.outline.a > 0.0f ? 0u : kAllEdges);
    if (f.outline.a > 0.0f) Outline(f.p, 4, f.outline);
  }
  if (firstLayerEnd_ == 0) firstLayerEnd_ = commands_.size();
  while (nextShadow < shadows_.size()) DrawShadow(shadows_[nextShadow++]);

  DrawWorldParticles(cam, focal);
  DrawWorldLabels(cam, focal, labelsFrom, std::numeric_limits<int>::max());
}

SceneRenderer::Area SceneRenderer::Bounds(const Command& c) const {
  // Every pixel a command can touch (vertices snap by truncation or rounding, rectangles are at
  // least a pixel, shadows grow by five), and a margin.
  float minX = 0, minY = 0, maxX = 0, maxY = 0, grow = 3.0f;
  if (c.kind == Command::kText) {
    minX = c.x, minY = c.y, maxX = c.x + c.w, maxY = c.y + c.h;
  } else {
    const int n = std::clamp(static_cast<int>(c.count), 1, 8);
    minX = maxX = c.p[0].x;
    minY = maxY = c.p[0].y;
    for (int i = 1; i < n; ++i) {
      minX = std::min(minX, c.p[i].x), maxX = std::max(maxX, c.p[i].x);
      minY = std::min(minY, c.p[i].y), maxY = std::max(maxY, c.p[i].y);
    }
    if (c.kind == Command::kShadow) grow = 8.0f;
  }
  const float W = static_cast<float>(width_), H = static_cast<float>(height_);
  if (!(minX - grow < W && minY - grow < H && maxX + grow > 0.0f && maxY + grow > 0.0f)) return Area{};
  const int x0 = static_cast<int>(std::floor(std::max(0.0f, minX - grow)));
  const int y0 = static_cast<int>(std::floor(std::max(0.0f, minY - grow)));
  const int x1 = static_cast<int>(std::ceil(std::min(W, maxX + grow)));
  const int y1 = static_cast<int>(std::ceil(std::min(H, maxY + grow)));
  return Area{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}


void SceneRenderer::Region::Add(Area a) {
  if (a.Empty()) return;
  // Kept apart, so that no pixel is drawn twice: what overlaps is merged, and with no room left
  // the area joins the one it grows least.
  for (bool merged = true; merged;) {
    merged = false;
    for (int i = 0; i < count; ++i)
      if (Overlap(a, areas[i])) {
        a = Union(a, areas[i]);
        areas[i] = areas[--count];
        merged = true;
        break;
      }
    if (!merged && count == kMost) {
      int best = 0;
      long long bestGrowth = -1;
      for (int i = 0; i < count; ++i) {
        const Area u = Union(a, areas[i]);
        const long long growth = 1LL * u.w * u.h - 1LL * areas[i].w * areas[i].h;
        if (bestGrowth < 0 || growth < bestGrowth) bestGrowth = growth, best = i;
      }
      a = Union(a, areas[best]);
      areas[best] = areas[--count];
      merged = true;
    }
  }
  areas[count++] = a;
}

long long SceneRenderer::Region::Pixels() const {
  long long n = 0;
  for (int i = 0; i < count; ++i) n += 1LL * areas[i].w * areas[i].h;
  return n;
}

void SceneRenderer::AddChanged(const std::vector<Command>& before, std::size_t a, std::size_t aEnd,
                               const std::vector<Command>& now, std::size_t b, std::size_t bEnd, Region& region) const {
  // What lies between the first and the last command that differ, in either list.
  aEnd = std::min(aEnd, before.size());
  bEnd = std::min(bEnd, now.size());
  while (a < aEnd && b < bEnd && std::memcmp(&before[a], &now[b], sizeof(Command)) == 0) ++a, ++b;
  while (aEnd > a && bEnd > b && std::memcmp(&before[aEnd - 1], &now[bEnd - 1], sizeof(Command)) == 0) --aEnd, --bEnd;
  for (std::size_t i = a; i < aEnd; ++i) region.Add(Bounds(before[i]));
  for (std::size_t i = b; i < bEnd; ++i) region.Add(Bounds(now[i]));
}

void SceneRenderer::RunWithin(const std::vector<Command>& commands, std::size_t begin, std::size_t end, const Area& area,
                              const glm::vec4* backdrop) {
  // Clipped, each drawing step touches the same pixels inside the area as drawn whole (SDL clips
  // triangles, rectangles, points and copies pixel by pixel; lines are drawn as those here).
  clip_ = area;
  clipping_ = true;
  const SDL_Rect clip{area.x, area.y, area.w, area.h};
  SDL_RenderSetClipRect(renderer_, &clip);
  if (backdrop) DrawBackdrop(*backdrop);
  // Each list's bounds are found once a frame (the lists do not change once made).
  BoundsCache& cache = &commands == &uiCommands_ ? uiBounds_ : worldBounds_;
  if (cache.list != &commands || cache.frame != frame_ || cache.areas.size() != commands.size()) {
    cache.list = &commands;
    cache.frame = frame_;
    cache.areas.resize(commands.size());
    for (std::size_t i = 0; i < commands.size(); ++i) cache.areas[i] = Bounds(commands[i]);
  }
  for (std::size_t i = begin; i < end; ++i) {
    const Area& r = cache.areas[i];
    if (!r.Empty() && Overlap(r, area)) Run(commands, i, i + 1);
  }
  clipping_ = false;
  SDL_RenderSetClipRect(renderer_, nullptr);
}

bool SceneRenderer::DrawWorld(const glm::vec4& bg) {
  // What moves is usually a few books over a board at rest. The whole world is kept as a picture,
  // and while something moves so is the backdrop with the first layer (the board's furniture);
  // each frame starts from the last kept picture whose drawing has not changed, and redraws only
  // where the drawing changed when that is a small part. Replayed from a kept picture, the drawing
  // is the same operations on the same pixels, so the frame is the same. Everything is drawn on
  // the screen (where translucent drawing blends straight into the pixels); the kept pictures are
  // copies of parts of it.
  const std::size_t n = commands_.size();
  auto same = [&](std::size_t b, std::size_t e) {
    return e <= drawn_.size() && (e == b || std::memcmp(commands_.data() + b, drawn_.data() + b, (e - b) * sizeof(Command)) == 0);
  };
  const Area all{0, 0, width_, height_};
  worldChanged_.count = 0;
  worldChanged_.Add(all);
  worldShown_ = worldChanged_;
  SDL_SetRenderTarget(renderer_, screenPicture_);
  auto direct = [&] {
    world_.valid = firstLayer_.valid = false;
    DrawBackdrop(bg);
    Run(commands_, 0, n);
    return false;
  };
  if (!keepPictures) {
    DrawBackdrop(bg);
    Run(commands_, 0, n);
    return false;
  }
  if (!software_ || !Keep(world_)) return direct();
  if (WorldUnchanged(bg)) {
    ++reuse.world;
    Resting();
    worldChanged_.count = 0;
    worldShown_.count = 0;
    return true;
  }
  restingFrames_ = 0;
  const bool moving = ++changedFrames_ >= 2;
  const bool firstKept = firstLayer_.valid && bg == drawnBackground_;
  const bool firstSame = firstKept && firstLayerEnd_ == drawnFirstLayerEnd_ && same(0, firstLayerEnd_);
  const bool worldWas = world_.valid;
  world_.valid = false;
  // The backdrop is redrawn clipped only from what was kept of it (a clear ignores the clip).
  const bool backdropKept = backdropW_ == width_ && backdropH_ == height_ && backdropColor_ == bg &&
                            (!backdropRows_.empty() || backdrop_);
  // Things keep moving and the first layer is not kept: it is drawn whole (below), then kept.
  const bool firstDue = !firstKept && moving;
  if (worldWas && Clips() && bg == drawnBackground_ && backdropKept && !firstDue) {
    Region first, changed;
    AddChanged(drawn_, 0, drawnSplit_, commands_, 0, firstLayerEnd_, first);
    for (int i = 0; i < first.count; ++i) changed.Add(first.areas[i]);
    AddChanged(drawn_, drawnSplit_, drawn_.size(), commands_, firstLayerEnd_, n, changed);
    if (changed.Pixels() < 1LL * width_ * height_ / 2) {
      ++reuse.part;
      worldChanged_ = changed;
      worldShown_ = changed;
      if (firstKept && first.count > 0) {
        // The first layer's picture mended where it changed (each of those areas lies in one
        // that is redrawn next).
        for (int i = 0; i < first.count; ++i) {
          RunWithin(commands_, 0, firstLayerEnd_, first.areas[i], &bg);
          Copy(firstLayer_, first.areas[i], true);
        }
        drawnFirstLayerEnd_ = firstLayerEnd_;
      }
      for (int i = 0; i < changed.count; ++i) {
        const Area& a = changed.areas[i];
        if (firstKept) {
          Copy(firstLayer_, a, false);
          RunWithin(commands_, firstLayerEnd_, n, a);
        } else {
          RunWithin(commands_, 0, n, a, &bg);
        }
        Copy(world_, a, true);
      }
      drawn_ = commands_;
      drawnSplit_ = firstLayerEnd_;
      world_.valid = true;
      return true;
    }
  }
  ++(firstSame ? reuse.firstLayer : reuse.none);
  if (firstSame) {
    Copy(firstLayer_, all, false);
    Run(commands_, firstLayerEnd_, n);
  } else if (moving && Keep(firstLayer_)) {
    firstLayer_.valid = false;
    DrawBackdrop(bg);
    Run(commands_, 0, firstLayerEnd_);
    Copy(firstLayer_, all, true);
    firstLayer_.valid = true;
    drawnFirstLayerEnd_ = firstLayerEnd_;
    Run(commands_, firstLayerEnd_, n);
  } else {
    firstLayer_.valid = false;  // it no longer matches what is drawn
    DrawBackdrop(bg);
    Run(commands_, 0, n);
  }
  Copy(world_, all, true);
  drawn_ = commands_;
  drawnSplit_ = firstLayerEnd_;
  drawnBackground_ = bg;
  world_.valid = true;
  return true;
}

bool SceneRenderer::WorldUnchanged(const glm::vec4& bg) const {
  const std::size_t n = commands_.size();
  return world_.valid && bg == drawnBackground_ && n == drawn_.size() &&
         (n == 0 || std::memcmp(commands_.data(), drawn_.data(), n * sizeof(Command)) == 0);
}

void SceneRenderer::Resting() {
  changedFrames_ = 0;
  // At rest for a while: the first layer's picture goes until something moves again.
  if (++restingFrames_ > 120 && !firstLayer_.pixels.empty()) {
    firstLayer_ = Picture{};
  }
}

void SceneRenderer::Run(const std::vector<Command>& commands, std::size_t begin, std::size_t end) {
  for (std::size_t i = begin; i < end; ++i) {
    const Command& c = commands[i];
    switch (c.kind) {
      case Command::kFill: FillNow(c.p, c.count, c.color, static_cast<std::uint32_t>(c.w)); break;
      case Command::kOutline: Outline(c.p, c.count, c.color); break;
      case Command::kShadow: {
        Shadow s{0, c.count, {}, 0};
        std::copy(c.p, c.p + c.count, s.hull);
        DrawShadow(s);
        break;
      }
      case Command::kText: {
        SDL_FRect dst{c.x, c.y, c.w, c.h};
        SDL_RenderCopyF(renderer_, c.text->texture, nullptr, &dst);
        break;
      }
      default: break;
    }
  }
}

void SceneRenderer::Outline(const glm::vec2* p, int count, const glm::vec4& color) {
  if (record_ && count <= 8) {
    Command c{};
    c.kind = Command::kOutline;
    c.count = count;
    std::copy(p, p + count, c.p);
    c.color = color;
    record_->push_back(c);
    return;
  }
  SDL_Color c = ToSdl(color);
  SetBlend(c.a == 255);
  SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
  SDL_FPoint pts[9];
  count = std::min(count, 8);
  bool near = true;
  for (int i = 0; i < count; ++i) {
    pts[i] = {p[i].x, p[i].y};
    near = near && std::abs(p[i].x) < 1e6f && std::abs(p[i].y) < 1e6f;
  }
  pts[count] = pts[0];
  bool level = true;  // every segment level or upright
  for (int i = 0; i < count; ++i)
    level = level && (std::round(pts[i].x) == std::round(pts[i + 1].x) || std::round(pts[i].y) == std::round(pts[i + 1].y));
  // Soft slanted segments need the line steps drawn here.
  if (antialias && near && !level && linesAsPoints_) DrawLines(pts, count + 1, &c);
  else if (heapFree && linesAsPoints_ && near) DrawLines(pts, count + 1, nullptr);
  else SDL_RenderDrawLinesF(renderer_, pts, count + 1);
}


void SceneRenderer::DrawLines(const SDL_FPoint* points, int count, const SDL_Color* softSlants) {
  SDL_FRect rects[8];
  int nrects = 0;
  softTriangles_.clear();
  bool drewLine = false, drawLast = false;
  count = std::min(count, 9);
  for (int i = 0; i + 1 < count; ++i) {
    const bool sameX = points[i].x == points[i + 1].x, sameY = points[i].y == points[i + 1].y;
    if (i == count - 2) {
      if (!drewLine || points[i + 1].x != points[0].x || points[i + 1].y != points[0].y) drawLast = true;
    } else if (sameX && sameY) {
      continue;
    }
    const float last = drawLast ? 1.0f : 0.0f;
    if (sameX) {
      const float minY = std::min(points[i].y, points[i + 1].y), maxY = std::max(points[i].y, points[i + 1].y);
      SDL_FRect& r = rects[nrects++];
      r = {points[i].x, minY, 1.0f, maxY - minY + last};
      if (!drawLast && points[i + 1].y < points[i].y) r.y += 1.0f;
    } else if (sameY) {
      const float minX = std::min(points[i].x, points[i + 1].x), maxX = std::max(points[i].x, points[i + 1].x);
      SDL_FRect& r = rects[nrects++];
      r = {minX, points[i].y, maxX - minX + last, 1.0f};
      if (!drawLast && points[i + 1].x < points[i].x) r.x += 1.0f;
    } else {
      const glm::vec2 a(std::round(points[i].x), std::round(points[i].y));
      const glm::vec2 b(std::round(points[i + 1].x), std::round(points[i + 1].y));
      if (softSlants && a.x != b.x && a.y != b.y) {
        // A band about two pixels wide, full in its middle and fading to nothing at its sides.
        const SDL_Color clear{softSlants->r, softSlants->g, softSlants->b, 0};
        const glm::vec2 d = b - a, n = glm::vec2(d.y, -d.x) / glm::length(d);
        AddBand(a, b, n, *softSlants, clear);
        AddBand(a, b, -n, *softSlants, clear);
      } else {
        DrawLineAsPoints(static_cast<int>(a.x), static_cast<int>(a.y), static_cast<int>(b.x), static_cast<int>(b.y),
                         drawLast);
      }
    }
    drewLine = true;
  }
  // One at a time: a longer list makes SDL copy it to the heap; each is drawn alike.
  for (int i = 0; i < nrects; ++i) SDL_RenderFillRectF(renderer_, &rects[i]);
  DrawSoftTriangles();
}

void SceneRenderer::DrawLineAsPoints(int x1, int y1, int x2, int y2, bool drawLast) {
  const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
  int n, d, inc1, inc2, xi1, xi2, yi1, yi2;
  if (dx >= dy) {
    n = dx + 1;
    d = 2 * dy - dx;
    inc1 = dy * 2;
    inc2 = (dy - dx) * 2;
    xi1 = 1, xi2 = 1, yi1 = 0, yi2 = 1;
  } else {
    n = dy + 1;
    d = 2 * dx - dy;
    inc1 = dx * 2;
    inc2 = (dx - dy) * 2;
    xi1 = 0, xi2 = 1, yi1 = 1, yi2 = 1;
  }
  if (x1 > x2) xi1 = -xi1, xi2 = -xi2;
  if (y1 > y2) yi1 = -yi1, yi2 = -yi2;
  if (!drawLast) --n;
  if (n <= 0) return;
  if (linePoints_.size() < static_cast<std::size_t>(n)) linePoints_.resize(static_cast<std::size_t>(n));
  int x = x1, y = y1;
  for (int i = 0; i < n; ++i) {
    linePoints_[static_cast<std::size_t>(i)] = {static_cast<float>(x), static_cast<float>(y)};
    if (d < 0) {
      d += inc1;
      x += xi1;
      y += yi1;
    } else {
      d += inc2;
      x += xi2;
      y += yi2;
    }
  }
  SDL_RenderDrawPointsF(renderer_, linePoints_.data(), n);
}

void SceneRenderer::DrawWorldParticles(const engine::Camera& cam, float focal) {
  // Particles as small squares, sized by their distance. Those on a canvas are drawn with the UI.
  for (auto* ps : particleSystems_) {
    if (!ps->isActiveAndEnabled() || ps->particleCount() == 0) continue;
    if (ps->GetComponentInParent<engine::ui::Canvas>()) continue;
    for (const auto& part : ps->particles()) {
      glm::vec2 px;
      float depth;
      if (!Project(part.position, px, depth)) continue;
      float life = part.lifetime > 0 ? std::clamp(1.0f - part.age / part.lifetime, 0.0f, 1.0f) : 1.0f;
      float half = std::max(1.5f, part.size * 0.15f * focal / (cam.orthographic ? 1.0f : depth));
      glm::vec2 q[4] = {px + glm::vec2(-half, -half), px + glm::vec2(half, -half), px + glm::vec2(half, half),
                        px + glm::vec2(-half, half)};
      glm::vec4 c = part.color;
      c.a *= life;
      FillQuad(q, c);
    }
  }
}

void SceneRenderer::DrawWorldLabels(const engine::Camera& cam, float focal, int fromOrder, int belowOrder) {
  for (auto* tm : textMeshes_) {
    if (!tm->isActiveAndEnabled() || tm->text.empty()) continue;
    if (tm->sortingOrder < fromOrder || (tm->sortingOrder >= belowOrder && belowOrder != std::numeric_limits<int>::max()))
      continue;
    glm::vec2 px;
    float depth;
    if (!Project(tm->transform()->position(), px, depth)) continue;
    float worldHeight = tm->characterSize * 0.1f * static_cast<float>(tm->fontSize > 0 ? tm->fontSize : 14) *
                        tm->transform()->lossyScale().y;
    int pixels = std::max(6, static_cast<int>(worldHeight * focal / (cam.orthographic ? 1.0f : depth)));
    // Dark letters get a light rim, light ones a dark rim: readable on wood, on brass and on the sky.
    float luma = 0.3f * tm->color.r + 0.59f * tm->color.g + 0.11f * tm->color.b;
    glm::vec4 rim = luma > 0.5f ? glm::vec4(0.1f, 0.07f, 0.05f, 0.55f * tm->color.a)
                                : glm::vec4(1.0f, 0.95f, 0.8f, 0.35f * tm->color.a);
    DrawOutlinedText(tm->text, pixels, tm->color, rim, px.x - 400, px.y - static_cast<float>(pixels), 800,
                     static_cast<float>(pixels) * 2.0f, static_cast<int>(engine::TextAnchor::MiddleCenter));
  }
}

void SceneRenderer::DrawCanvasParticles() {
  // Screen-space canvases place things in pixels counted from the bottom left; so do their
  // particles. Each is a small tumbling card (confetti), fading out over its last third.
  const float H = static_cast<float>(height_);
  for (auto* ps : particleSystems_) {
    if (!ps->isActiveAndEnabled() || ps->particleCount() == 0) continue;
    auto* canvas = ps->GetComponentInParent<engine::ui::Canvas>();
    if (!canvas || !canvas->isScreenSpace() || !canvas->isActiveAndEnabled()) continue;
    int index = 0;
    for (const auto& part : ps->particles()) {
      ++index;
      float t = part.lifetime > 0 ? std::clamp(part.age / part.lifetime, 0.0f, 1.0f) : 0.0f;
      float alpha = t < 0.66f ? 1.0f : (1.0f - t) / 0.34f;
      glm::vec2 c(part.position.x, H - part.position.y);
      float angle = part.age * (5.0f + static_cast<float>(index % 5)) + static_cast<float>(index);
      float w = part.size * 0.5f, h = part.size * 0.5f * (0.35f + 0.65f * std::abs(std::cos(angle * 1.7f)));
      glm::vec2 ax(std::cos(angle), std::sin(angle)), ay(-ax.y, ax.x);
      glm::vec2 q[4] = {c - ax * w - ay * h, c + ax * w - ay * h, c + ax * w + ay * h, c - ax * w + ay * h};
      glm::vec4 col = part.color;
      col.a *= alpha;
      FillQuad(q, col);
    }
  }
}

void SceneRenderer::DrawBookSpine(float x, float y, float w, float h, const glm::vec4& color) {
  glm::vec2 body[4] = {{x, y + h}, {x, y}, {x + w, y}, {x + w, y + h}};
  FillQuad(body, color);
  glm::vec4 band(glm::vec3(color) + (glm::vec3(1.0f) - glm::vec3(color)) * 0.55f, color.a);
  for (float at : {0.16f, 0.74f}) {
    float by = y + h * at, bh = std::max(1.5f, h * 0.07f);
    glm::vec2 b[4] = {{x, by + bh}, {x, by}, {x + w, by}, {x + w, by + bh}};
    FillQuad(b, band);
  }
  Outline(body, 4, {color.r * 0.55f, color.g * 0.55f, color.b * 0.55f, color.a});
}

void SceneRenderer::DrawUi(const engine::Camera* cam) {
  using namespace engine::ui;
  Canvas::ForceUpdateCanvases();
  // Control states tint their target graphics (the last control naming a graphic wins).
  tints_.clear();
  Gather(selectables_, kSelectableKind);
  for (auto* s : selectables_) {
    Graphic* g = s->targetGraphic ? s->targetGraphic : s->GetComponent<Graphic>();
    if (!g) continue;
    if (!s->IsInteractable()) tints_.emplace_back(g, glm::vec4{0.78f, 0.78f, 0.78f, 0.5f});
    else if (s->isPressed()) tints_.emplace_back(g, glm::vec4{0.78f, 0.78f, 0.78f, 1.0f});
  }
  std::stable_sort(tints_.begin(), tints_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  auto tintOf = [&](const Graphic* g) -> const glm::vec4* {
    auto it = std::upper_bound(tints_.begin(), tints_.end(), static_cast<const void*>(g),
                               [](const void* key, const auto& e) { return key < e.first; });
    return it == tints_.begin() || std::prev(it)->first != g ? nullptr : &std::prev(it)->second;
  };
  const float H = static_cast<float>(height_);
  Canvas::GraphicsInDrawOrder(graphics_);
  // What kind of graphic each is, kept by its place in the list (checked by address and id).
  if (graphicKinds_.size() < graphics_.size()) graphicKinds_.resize(graphics_.size() + graphics_.size() / 2 + 64);
  for (std::size_t place = 0; place < graphics_.size(); ++place) {
    Graphic* g = graphics_[place];
    KindMemo& kind = graphicKinds_[place];
    if (kind.component != g || kind.id != g->GetInstanceID() || kind.kinds == 0) {
      kind = {g, g->GetInstanceID(),
              static_cast<std::uint8_t>(kKnownKind | (dynamic_cast<Text*>(g) ? kTextKind : 0) |
                                        (dynamic_cast<Image*>(g) ? kImageKind : 0) |
                                        (dynamic_cast<RawImage*>(g) ? kRawImageKind : 0))};
    }
    Canvas* canvas = g->canvas();
    if (!canvas) continue;
    glm::vec4 color = g->EffectiveColor();
    if (const glm::vec4* tint = tintOf(g)) color *= *tint;
    if (color.a <= 0.001f) continue;
    // Corners in screen pixels, origin top left: bottom left, top left, top right, bottom right.
    glm::vec2 q[4];
    if (canvas->isScreenSpace()) {
      Rect r = g->ScreenRect();
      q[0] = {r.x, H - r.y};
      q[1] = {r.x, H - r.y - r.height};
      q[2] = {r.x + r.width, H - r.y - r.height};
      q[3] = {r.x + r.width, H - r.y};
    } else {
      if (!cam) continue;
      auto wc = g->rectTransform()->GetWorldCorners();
      float d;
      bool ok = true;
      for (int i = 0; i < 4; ++i) ok = ok && Project(wc[static_cast<std::size_t>(i)], q[i], d);
      if (!ok) continue;
    }
    float x = std::min({q[0].x, q[1].x, q[2].x, q[3].x}), y = std::min({q[0].y, q[1].y, q[2].y, q[3].y});
    float w = std::max({q[0].x, q[1].x, q[2].x, q[3].x}) - x, h = std::max({q[0].y, q[1].y, q[2].y, q[3].y}) - y;

    if (kind.kinds & kTextKind) {
      auto* text = static_cast<Text*>(g);
      float scale = canvas->isScreenSpace() ? canvas->rootCanvas()->scaleFactor()
                                            : (g->rectTransform()->rect().height > 0 ? h / g->rectTransform()->rect().height : 1.0f);
      const std::string* s = &text->text;
      if (text->richText) {
        StripTags(text->text, textScratch2_);
        s = &textScratch2_;
      }
      int px = std::max(4, static_cast<int>(static_cast<float>(text->fontSize) * scale));
      DrawText(*s, px, color, x, y, w, h, static_cast<int>(text->alignment), true);
    } else if (g->material && g->material->HasFloat(RingProgressId())) {
      // A progress ring: the arc drawn so far, from the top, clockwise, in the material's colour.
      float progress = std::clamp(g->material->GetFloat(RingProgressId()), 0.0f, 1.0f);
      if (progress <= 0.0f) continue;
      glm::vec4 ringColor = g->material->HasColor(engine::Shader::PropertyToID("_Color"))
                                ? g->material->GetColor("_Color")
                                : color;
      ringColor.a *= color.a;
      glm::vec2 c(x + w * 0.5f, y + h * 0.5f), outer(w * 0.5f, h * 0.5f), inner = outer * 0.78f;
      int steps = std::max(6, static_cast<int>(64 * progress));
      for (int i = 0; i < steps; ++i) {
        float a0 = glm::radians(-90.0f + 360.0f * progress * static_cast<float>(i) / static_cast<float>(steps));
        float a1 = glm::radians(-90.0f + 360.0f * progress * static_cast<float>(i + 1) / static_cast<float>(steps));
        glm::vec2 d0(std::cos(a0), std::sin(a0)), d1(std::cos(a1), std::sin(a1));
        glm::vec2 seg[4] = {c + d0 * inner, c + d0 * outer, c + d1 * outer, c + d1 * inner};
        FillPolygon(seg, 4, ringColor, 0b1010u);  // the arcs soft, not the joins between pieces
      }
    } else if (auto* img = kind.kinds & kImageKind ? static_cast<Image*>(g) : nullptr; img && img->sprite == "book") {
      DrawBookSpine(x, y, w, h, color);
    } else if (img) {
      bool round = img->sprite.find("circle") != std::string::npos || img->sprite.find("ring") != std::string::npos;
      float fill = img->type == Image::Type::Filled ? img->fillAmount() : 1.0f;
      if (fill <= 0.0f) continue;
      glm::vec2 c(x + w * 0.5f, y + h * 0.5f);
      if (round && fill >= 1.0f && antialias) {
        DrawRound(x, y, w, h, color);
      } else if (round || (img->type == Image::Type::Filled && img->fillMethod != Image::FillMethod::Horizontal &&
                    img->fillMethod != Image::FillMethod::Vertical)) {
        // A fan from the centre over the filled angle (the whole ellipse or rectangle when full).
        float start = std::array<float, 4>{-90.0f, 0.0f, 90.0f, 180.0f}[static_cast<std::size_t>(std::clamp(img->fillOrigin, 0, 3))];
        float sweep = 360.0f * fill * (img->fillClockwise ? 1.0f : -1.0f);
        std::vector<glm::vec2>& pts = polygon_;
        pts.assign(1, c);
        int steps = std::max(3, static_cast<int>(48 * fill));
        for (int i = 0; i <= steps; ++i) {
          float a = glm::radians(start + sweep * static_cast<float>(i) / static_cast<float>(steps));
          glm::vec2 dir(std::cos(a), std::sin(a));  // screen y grows downwards: clockwise on screen
          if (round) pts.push_back(c + dir * glm::vec2(w, h) * 0.5f);
          else {
            float k = 0.5f / std::max(std::abs(dir.x), std::abs(dir.y));
            pts.push_back(c + dir * k * glm::vec2(w, h));
          }
        }
        // A whole round's first and last edges are one radius inside it.
        const std::uint64_t radii = 1u | (std::uint64_t{1} << std::min<std::size_t>(pts.size() - 1, 63));
        FillPolygon(pts.data(), static_cast<int>(pts.size()), color, fill >= 1.0f ? kAllEdges & ~radii : kAllEdges);
      } else if (img->type == Image::Type::Filled && img->fillMethod == Image::FillMethod::Horizontal) {
        float fw = w * fill;
        float fx = img->fillOrigin == 1 ? x + w - fw : x;
        glm::vec2 r[4] = {{fx, y + h}, {fx, y}, {fx + fw, y}, {fx + fw, y + h}};
        FillQuad(r, color);
      } else if (img->type == Image::Type::Filled && img->fillMethod == Image::FillMethod::Vertical) {
        float fh = h * fill;
        float fy = img->fillOrigin == 1 ? y : y + h - fh;
        glm::vec2 r[4] = {{x, fy + fh}, {x, fy}, {x + w, fy}, {x + w, fy + fh}};
        FillQuad(r, color);
      } else {
        FillQuad(q, color);
      }
    } else if (kind.kinds & kRawImageKind) {
      FillQuad(q, color);
    }
  }
  DrawCanvasParticles();
}

void SceneRenderer::DrawRound(float x, float y, float w, float h, const glm::vec4& color) {
  // Made once per size and colour, each pixel as much of the colour as the ellipse covers of it
  // (four by four samples), and then copied like a text.
  const int iw = std::clamp(static_cast<int>(std::ceil(w)), 1, 2048), ih = std::clamp(static_cast<int>(std::ceil(h)), 1, 2048);
  const SDL_Color c = ToSdl(color);
  const std::uint32_t packed = (std::uint32_t(c.r) << 24) | (std::uint32_t(c.g) << 16) | (std::uint32_t(c.b) << 8) | c.a;
  const std::uint64_t key = (std::uint64_t(iw) << 48) | (std::uint64_t(ih) << 32) | packed;
  auto it = rounds_.find(key);
  if (it == rounds_.end()) {
    roundPixels_.assign(static_cast<std::size_t>(iw) * static_cast<std::size_t>(ih), 0u);
    const float rx = static_cast<float>(iw) * 0.5f, ry = static_cast<float>(ih) * 0.5f;
    for (int py = 0; py < ih; ++py)
      for (int px = 0; px < iw; ++px) {
        int inside = 0;
        for (int sy = 0; sy < 4; ++sy)
          for (int sx = 0; sx < 4; ++sx) {
            const float dx = (static_cast<float>(px) + (static_cast<float>(sx) + 0.5f) * 0.25f - rx) / rx;
            const float dy = (static_cast<float>(py) + (static_cast<float>(sy) + 0.5f) * 0.25f - ry) / ry;
            inside += dx * dx + dy * dy <= 1.0f;
          }
        const std::uint32_t a = (std::uint32_t(c.a) * static_cast<std::uint32_t>(inside) + 8) / 16;
        roundPixels_[static_cast<std::size_t>(py * iw + px)] =
            (a << 24) | (std::uint32_t(c.r) << 16) | (std::uint32_t(c.g) << 8) | c.b;
      }
    TextTexture t;
    t.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, iw, ih);
    if (!t.texture) return;
    SDL_UpdateTexture(t.texture, nullptr, roundPixels_.data(), iw * 4);
    SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
    t.w = iw;
    t.h = ih;
    it = rounds_.emplace(key, t).first;
  }
  it->second.lastUsed = frame_;
  const float tx = std::round(x + (w - static_cast<float>(iw)) * 0.5f), ty = std::round(y + (h - static_cast<float>(ih)) * 0.5f);
  if (record_) {
    Command cmd{};
    cmd.kind = Command::kText;
    cmd.text = &it->second;
    cmd.x = tx;
    cmd.y = ty;
    cmd.w = static_cast<float>(iw);
    cmd.h = static_cast<float>(ih);
    record_->push_back(cmd);
    return;
  }
  const SDL_FRect dst{tx, ty, static_cast<float>(iw), static_cast<float>(ih)};
  SDL_RenderCopyF(renderer_, it->second.texture, nullptr, &dst);
}

void SceneRenderer::DrawOutlinedText(const std::string& text, int pixelSize, const glm::vec4& color, const glm::vec4& rim,
                                     float x, float y, float w, float h, int anchor) {
  const float r = std::max(1.0f, static_cast<float>(pixelSize) / 14.0f);
  const glm::vec2 offsets[] = {{-r, 0}, {r, 0}, {0, -r}, {0, r}, {-r, -r}, {r, r}, {-r, r}, {r, -r}};
  for (const glm::vec2& o : offsets) DrawText(text, pixelSize, rim, x + o.x, y + o.y, w, h, anchor, false);
  DrawText(text, pixelSize, color, x, y, w, h, anchor, false);
}

SceneRenderer::TextTexture* SceneRenderer::TextFor(std::string_view text, int pixelSize, const glm::vec4& color,
                                                   int wrapWidth) {
  SDL_Color c = ToSdl(color);
  const std::uint32_t packed = (std::uint32_t(c.r) << 24) | (std::uint32_t(c.g) << 16) | (std::uint32_t(c.b) << 8) | c.a;
  auto it = texts_.find(TextKeyView{text, pixelSize, wrapWidth, packed});
  if (it != texts_.end()) {
    it->second.lastUsed = frame_;
    return &it->second;
  }
  TTF_Font* font = Font(pixelSize);
  if (!font) return nullptr;
  const std::string owned(text);
  SDL_Surface* surface = wrapWidth > 0 ? TTF_RenderUTF8_Blended_Wrapped(font, owned.c_str(), c, static_cast<Uint32>(wrapWidth))
                                       : TTF_RenderUTF8_Blended(font, owned.c_str(), c);
  if (!surface) return nullptr;
  TextTexture t;
  t.texture = SDL_CreateTextureFromSurface(renderer_, surface);
  t.w = surface->w;
  t.h = surface->h;
  t.lastUsed = frame_;
  SDL_FreeSurface(surface);
  if (!t.texture) return nullptr;
  return &(texts_[TextKey{owned, pixelSize, wrapWidth, packed}] = t);
}

bool SceneRenderer::MeasureText(std::string_view text, int pixelSize, int& w, int& h) {
  auto it = textSizes_.find(TextKeyView{text, pixelSize, 0, 0});
  if (it == textSizes_.end()) {
    TTF_Font* font = Font(pixelSize);
    if (!font) return false;
    TextSize size;
    const std::string owned(text);
    if (TTF_SizeUTF8(font, owned.c_str(), &size.w, &size.h) != 0) size = TextSize{};
    it = textSizes_.emplace(TextKey{owned, pixelSize, 0, 0}, size).first;
  }
  it->second.lastUsed = frame_;
  w = it->second.w;
  h = it->second.h;
  return true;
}

void SceneRenderer::DrawText(const std::string& text, int pixelSize, const glm::vec4& color, float x, float y, float w,
                             float h, int anchor, bool wrap) {
  if (text.empty()) return;
  int tw = 0, th = 0;
  if (!MeasureText(text, pixelSize, tw, th)) return;
  // Shrink a line that does not fit its rectangle rather than spill over it.
  if (wrap && w > 0 && tw > static_cast<int>(w) && text.find('\n') == std::string::npos && pixelSize > 6) {
    int smaller = std::max(6, static_cast<int>(static_cast<float>(pixelSize) * w / static_cast<float>(tw)));
    if (smaller < pixelSize) return DrawText(text, smaller, color, x, y, w, h, anchor, wrap);
  }
  TextTexture* t = TextFor(text, pixelSize, color, wrap && w > 0 ? static_cast<int>(w) : 0);
  if (!t) return;
  int col = anchor % 3, row = anchor / 3;  // TextAnchor: upper, middle, lower rows of left, centre, right
  float tx = col == 0 ? x : (col == 1 ? x + (w - static_cast<float>(t->w)) * 0.5f : x + w - static_cast<float>(t->w));
  float ty = row == 0 ? y : (row == 1 ? y + (h - static_cast<float>(t->h)) * 0.5f : y + h - static_cast<float>(t->h));
  if (record_) {
    Command c{};
    c.kind = Command::kText;
    c.text = t;
    c.x = tx;
    c.y = ty;
    c.w = static_cast<float>(t->w);
    c.h = static_cast<float>(t->h);
    record_->push_back(c);
    return;
  }
  SDL_FRect dst{tx, ty, static_cast<float>(t->w), static_cast<float>(t->h)};
  SDL_RenderCopyF(renderer_, t->texture, nullptr, &dst);
}

}  // namespace frontend
