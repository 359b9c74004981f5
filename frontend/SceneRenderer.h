#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "frontend/PixelBlend.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Vertex;
struct SDL_Color;
struct SDL_Rect;
struct SDL_FPoint;
struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;

namespace engine {
class Component;
class BoxRenderer;
class Camera;
class ParticleSystem;
class QuadRenderer;
class Renderer;
class TextMesh;
namespace ui {
class Graphic;
class Selectable;
}  // namespace ui
}  // namespace engine

namespace frontend {

// Draws what the engine's visible components describe: the camera's background; the world's boxes
// and quads layer by layer (a renderer's sortingOrder), each layer's soft shadows first and then its
// faces back to front; world particles and labels; the UI canvases by sort order; and last the
// particles that live on a screen-space canvas (in its pixels), over everything.
class SceneRenderer {
 public:
  explicit SceneRenderer(SDL_Renderer* renderer);
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  void Draw();
  // Forgets what is kept between frames (the renderer lost its textures' or the screen's contents).
  void DropCaches();
  // Where a frame ends up: the window (null), or a picture that is then scaled into it.
  void SetScreen(SDL_Texture* picture) { screenPicture_ = picture; }

  // With this off every frame is drawn whole, straight to the screen (what kept pictures must
  // never differ from); the kept pictures stay as they are for when it is back on.
  bool keepPictures = true;
  // With this off polygons and outlines go through SDL's own calls (what the ways that need no
  // heap, and the pixels written straight into the screen, must never differ from).
  bool heapFree = true;
  // Slanted edges of fills and outlines drawn soft (a fringe fading out over about a pixel).
  bool antialias = true;
  // How frames were made: not drawn at all (nothing changed: the screen still shows it), from the
  // kept whole world (the UI changed), redrawn only where the drawing changed, or whole: from the
  // kept first layer, or drawn anew.
  struct Reuse {
    int screen = 0, world = 0, firstLayer = 0, none = 0;
    int part = 0;
  } reuse;

  // A font of the given pixel size (cached); null when no font could be loaded.
  TTF_Font* Font(int pixelSize);

  // A rectangle of screen pixels.
  struct Area {
    int x = 0, y = 0, w = 0, h = 0;
    bool Empty() const { return w <= 0 || h <= 0; }
  };
  // A few areas apart from one another.
  struct Region {
    static constexpr int kMost = 8;
    Area areas[kMost];
    int count = 0;
    void Add(Area a);
    long long Pixels() const;
  };

 private:
  struct Face {
    int layer;
    float depth;
    glm::vec2 p[4];
    glm::vec4 color;
    glm::vec4 outline;  // alpha 0: none
    int order;          // as collected: ties keep it
  };
  struct Shadow {
    int layer;
    int count;
    glm::vec2 hull[8];  // screen pixels, convex (of a box's eight corners at most)
    int order;
  };
  struct TextTexture {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
    int lastUsed = 0;
  };
  // One drawing operation of the world, kept so that a frame can tell what changed since the last
  // (compared byte for byte: no padding).
  struct Command {
    enum Kind : std::int32_t { kFill, kOutline, kShadow, kText };
    std::int32_t kind;
    std::int32_t count;  // points
    glm::vec2 p[8];
    glm::vec4 color;
    const TextTexture* text;
    float x, y, w, h;  // a text's place
  };
  // The pointer sits at a multiple of its own size (88) on 32- and 64-bit machines alike.
  static_assert(sizeof(Command) == 4 + 4 + 64 + 16 + sizeof(const TextTexture*) + 16, "commands are compared as bytes");
  // Texts are kept by what they show and how; looked up without building a key.
  struct TextKey {
    std::string text;
    int pixelSize;
    int wrapWidth;
    std::uint32_t color;
  };
  struct TextKeyView {
    std::string_view text;
    int pixelSize;
    int wrapWidth;
    std::uint32_t color;
  };
  struct TextKeyLess {
    using is_transparent = void;
    static TextKeyView View(const TextKey& k) { return {k.text, k.pixelSize, k.wrapWidth, k.color}; }
    static TextKeyView View(const TextKeyView& k) { return k; }
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
      TextKeyView x = View(a), y = View(b);
      if (x.pixelSize != y.pixelSize) return x.pixelSize < y.pixelSize;
      if (x.wrapWidth != y.wrapWidth) return x.wrapWidth < y.wrapWidth;
      if (x.color != y.color) return x.color < y.color;
      return x.text < y.text;
    }
  };

  void DrawBackdrop(const glm::vec4& background);
  // Lists the world's drawing (backdrop aside) into commands_; the first layer's part ends at
  // firstLayerEnd_.
  void ListWorld(const engine::Camera& cam);
  // Draws the world on the screen: from pictures kept of its unchanged part where it can.
  // True when it is kept (world_ holds it; the screen shows it, without the UI, in worldShown_),
  // false when drawn without keeping a picture; worldChanged_ says where it differs from the last
  // kept one.
  bool DrawWorld(const glm::vec4& background);
  // Where a command may draw, within the screen.
  Area Bounds(const Command& c) const;
  // Adds where two runs of commands ([a, aEnd) of one list, [b, bEnd) of the other) draw differently.
  void AddChanged(const std::vector<Command>& before, std::size_t a, std::size_t aEnd, const std::vector<Command>& now,
                  std::size_t b, std::size_t bEnd, Region& region) const;
  // Runs the commands that reach into the area, clipped to it (over the backdrop, when given).
  void RunWithin(const std::vector<Command>& commands, std::size_t begin, std::size_t end, const Area& area,
                 const glm::vec4* backdrop = nullptr);
  // Whether drawing clipped to an area gives the pixels of drawing whole there.
  bool Clips() const { return software_ && heapFree && linesAsPoints_; }
  std::uint32_t ScreenFormat();
  void Run(const std::vector<Command>& commands, std::size_t begin, std::size_t end);
  bool WorldUnchanged(const glm::vec4& background) const;
  void Resting();  // a frame whose world did not change
  // A picture of the screen kept between frames, in its own format.
  struct Picture {
    std::vector<std::uint32_t> pixels;
    bool valid = false;
  };
  // Makes room for a picture of the whole screen; false when the screen's pixels cannot be read.
  bool Keep(Picture& picture);
  // Copies an area of the screen into the picture (save) or back.
  void Copy(Picture& picture, const Area& area, bool save);
  void CollectBox(const engine::Camera& cam, const engine::BoxRenderer& box, const glm::vec4& color, std::size_t slot);
  void CollectBoxFaces(const engine::Camera& cam, const engine::BoxRenderer& box, const glm::vec4& color,
                       const glm::mat4& localToWorld);
  void CollectQuad(const engine::Camera& cam, const engine::QuadRenderer& quad, const glm::vec4& color);
  void AddFace(const engine::Camera& cam, int layer, const glm::vec3 corners[4], const glm::vec3& normal,
               const glm::vec4& base, bool outline);
  // The soft shadow of a box's corners, cast onto the plane under it.
  void AddShadow(int layer, const glm::vec3* corners, int count, float bottom, float top);
  void DrawShadow(const Shadow& s);
  // A translucent polygon blended in one copy: drawn into a scratch texture, then copied over the
  // screen. A software renderer otherwise blends each triangle through a temporary surface of its
  // own; the pixels are the same.
  bool BlendPolygonOnce(const glm::vec2* points, int count, const glm::vec4& color);
  // A translucent polygon blended triangle by triangle as SDL's software renderer does (each
  // through a cleared canvas, then copied over), but through a kept canvas instead of a new one
  // per triangle: the same pixels without the allocations. False where SDL would draw it another
  // way (as rectangles) or there is no canvas.
  bool BlendTriangles(const glm::vec2* points, int count, const SDL_Color& color);
  bool BlendTrianglesOneByOne(const SDL_Vertex* triangles, int count);
  // The screen's surface when the renderer draws into it and its pixels can be blended into here
  // (32-bit, no scaling); null otherwise.
  SDL_Surface* ScreenSurface();
  SDL_Surface* FindScreenSurface();
  // The pixels to blend into when the current target is that screen (and heapFree is on).
  bool DirectTarget(PixelTarget& target);
  // An opaque polygon (a fan from its first point) written straight into those pixels; false
  // where that cannot be done.
  bool FillDirect(const glm::vec2* points, int count, const SDL_Color& color);
  // Triangles blended straight into those pixels; false where that cannot be done.
  bool BlendDirect(const SDL_Vertex* triangles, int count);
  // The current target's canvas, at least w x h; null without render targets.
  SDL_Texture* ScratchFor(int w, int h);
  // Draws the triangles (vertices in the area's own pixels) into the canvas cleared over the
  // area, and blends that over the area of the current target.
  bool BlendThroughScratch(const SDL_Rect& area, const SDL_Vertex* vertices, int count, const int* indices,
                           int indexCount);
  void DrawWorldParticles(const engine::Camera& cam, float focal);
  // The labels whose sorting order lies in [fromOrder, belowOrder) (belowOrder the largest int:
  // every order from fromOrder up).
  void DrawWorldLabels(const engine::Camera& cam, float focal, int fromOrder, int belowOrder);
  void DrawUi(const engine::Camera* cam);
  void DrawCanvasParticles();
  // A book spine in an image's rectangle (the "book" sprite): its colour, two light bands, an outline.
  void DrawBookSpine(float x, float y, float w, float h, const glm::vec4& color);
  // A whole round image (circle or ellipse) with smooth edges, from a kept picture.
  void DrawRound(float x, float y, float w, float h, const glm::vec4& color);
  // Screen pixels (origin top left) of a world point, and its depth; false behind the camera.
  bool Project(const glm::vec3& world, glm::vec2& px, float& depth) const;
  static constexpr std::uint64_t kAllEdges = ~std::uint64_t{0};
  // softEdges: which edges get a soft fringe (edge k runs from point k to the next).
  void FillPolygon(const glm::vec2* points, int count, const glm::vec4& color, std::uint64_t softEdges = kAllEdges);
  // Draws a fill now (at most eight points when soft edges are asked for).
  void FillNow(const glm::vec2* points, int count, const glm::vec4& color, std::uint32_t softEdges);
  void SoftEdges(const glm::vec2* points, int count, const SDL_Color& color, std::uint32_t edges);
  // Adds the triangles of a band along a to b, reaching `out` from it, colour `inner` at the line
  // fading to `outer`.
  void AddBand(const glm::vec2& a, const glm::vec2& b, const glm::vec2& out, const SDL_Color& inner,
               const SDL_Color& outer);
  void DrawSoftTriangles();
  // Triangles (three vertices each) blended as SDL's software renderer blends them one by one.
  bool BlendTriangleList(const SDL_Vertex* triangles, int count);
  void FillQuad(const glm::vec2 p[4], const glm::vec4& color);
  // Draws a text inside a rectangle (top-left origin), aligned by a TextAnchor value.
  void DrawText(const std::string& text, int pixelSize, const glm::vec4& color, float x, float y, float w, float h,
                int anchor, bool wrap);
  // The same with a soft dark rim around the letters, for labels over busy pictures.
  void DrawOutlinedText(const std::string& text, int pixelSize, const glm::vec4& color, const glm::vec4& rim, float x,
                        float y, float w, float h, int anchor);
  void Outline(const glm::vec2* p, int count, const glm::vec4& color);
  // A closed polyline of at most nine points drawn as SDL draws lines by default (axis-aligned
  // segments as rectangles, the others as points of a Bresenham line), through calls that need
  // no heap: SDL's own allocates for all but the shortest lines.
  // With softSlants, slanted segments are soft bands of that colour instead.
  void DrawLines(const SDL_FPoint* points, int count, const SDL_Color* softSlants);
  void DrawLineAsPoints(int x1, int y1, int x2, int y2, bool drawLast);
  TextTexture* TextFor(std::string_view text, int pixelSize, const glm::vec4& color, int wrapWidth);
  // The size of a line at a pixel size, measured once (the font library allocates each time it
  // measures); false when there is no font.
  bool MeasureText(std::string_view text, int pixelSize, int& w, int& h);
  // With the software renderer opaque fills replace what is under them (the same pixels as
  // blending them, far cheaper there); anything translucent blends.
  void SetBlend(bool opaque);

  SDL_Renderer* renderer_;
  SDL_Texture* screenPicture_ = nullptr;
  std::map<int, TTF_Font*> fonts_;
  bool fontMissing_ = false;
  std::map<TextKey, TextTexture, TextKeyLess> texts_;
  std::map<std::uint64_t, TextTexture> rounds_;  // by size and colour
  std::vector<std::uint32_t> roundPixels_;
  struct TextSize {
    int w = 0, h = 0;
    int lastUsed = 0;
  };
  // Keyed like texts_ with no wrap width and no colour.
  std::map<TextKey, TextSize, TextKeyLess> textSizes_;
  int frame_ = 0;
  int width_ = 0, height_ = 0;
  glm::mat4 viewProj_{1.0f};
  // Reused from frame to frame.
  std::vector<Face> faces_;
  // A box's faces and shadow as last made, with what they were made from (kept by the box's place
  // in the list of visible renderers, which seldom changes).
  struct BoxMemo {
    const engine::BoxRenderer* box = nullptr;
    int id = 0;
    glm::mat4 m{1.0f};
    glm::vec3 size{0.0f}, center{0.0f};
    glm::vec4 color{0.0f};
    int layer = 0;
    bool castShadows = false, hasShadow = false;
    int faceCount = 0;
    Face faces[6];
    Shadow shadow;
  };
  std::vector<BoxMemo> boxMemos_;
  struct ViewKey {  // compared as bytes: no padding
    glm::mat4 viewProj{0.0f};
    glm::vec3 position{0.0f}, forward{0.0f};
    std::int32_t orthographic = -1, width = 0, height = 0;
  };
  static_assert(sizeof(ViewKey) == 64 + 24 + 12, "view keys are compared as bytes");
  ViewKey memoView_;
  std::vector<Shadow> shadows_;
  std::vector<SDL_Vertex> vertices_;
  std::vector<int> indices_;
  std::vector<glm::vec2> polygon_;
  std::vector<std::pair<const void*, glm::vec4>> tints_;
  // What each component of the scene is, kept by its place in the scene's list of components
  // (checked by address and instance id): the drawing looks for a few kinds every frame.
  enum Kind : std::uint8_t {
    kKnownKind = 1,
    kRendererKind = 2,
    kBoxKind = 4,
    kQuadKind = 8,
    kParticlesKind = 16,
    kTextMeshKind = 32,
    kSelectableKind = 64,
  };
  enum GraphicKind : std::uint8_t { kTextKind = 2, kImageKind = 4, kRawImageKind = 8 };
  struct KindMemo {
    const engine::Component* component = nullptr;
    int id = 0;
    std::uint8_t kinds = 0;
  };
  std::vector<KindMemo> kinds_;
  std::uint8_t KindsOf(std::size_t place, const engine::Component* component);
  // The components of a kind on active objects, as FindObjectsOfType finds them (and their kinds).
  template <class T>
  void Gather(std::vector<T*>& out, std::uint8_t kind, std::vector<std::uint8_t>* kinds = nullptr);
  std::vector<std::uint8_t> rendererKinds_;
  std::vector<KindMemo> graphicKinds_;  // by place in graphics_
  // What the scene holds, looked up each frame into kept lists.
  std::vector<engine::Renderer*> renderers_;
  std::vector<engine::ParticleSystem*> particleSystems_;
  std::vector<engine::TextMesh*> textMeshes_;
  std::vector<engine::ui::Selectable*> selectables_;
  std::vector<engine::ui::Graphic*> graphics_;
  std::string textScratch_;
  std::string textScratch2_;
  int blend_ = -1;  // the draw blend mode last set, -1 unknown
  Area clip_{};
  bool clipping_ = false;
  bool drawnSoft_ = true;  // antialias as the kept pictures were drawn
  Region worldChanged_;
  bool linesAsPoints_ = true;  // SDL's line method (a hint read once)
  std::vector<SDL_FPoint> linePoints_;
  bool software_ = false;
  bool blendOnce_ = true;
  // Canvases with alpha for blending through where the pixels cannot be blended into directly
  // (SDL's own ways), one per drawing target: a picture copied to another target than the last one
  // makes SDL allocate.
  struct Scratch {
    SDL_Texture* target = nullptr;
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
  };
  Scratch scratches_[4];
  std::vector<std::pair<Area, Area>> triangleSlots_;
  std::vector<PixelVertex> directVertices_;
  SDL_Surface* screenChecked_ = nullptr;  // the screen surface found to be the renderer's own
  SDL_Surface* screen_ = nullptr;         // this frame's (screenFrame_)
  int screenFrame_ = -1;
  bool directOff_ = false;                // it was not: SDL's ways only
  std::vector<SDL_Vertex> triangleList_, softTriangles_;  // where on the target, where on the canvas
  // The world's drawing, this frame's and the one its kept pictures show.
  std::vector<Command>* record_ = nullptr;  // while listing, drawing calls land here
  std::vector<Command> commands_, drawn_;
  std::vector<Command> uiCommands_, drawnUi_;  // the UI's, drawn over the world
  struct BoundsCache {
    const std::vector<Command>* list = nullptr;
    int frame = -1;
    std::vector<Area> areas;  // each command's Bounds
  };
  BoundsCache worldBounds_, uiBounds_;
  bool screenValid_ = false;                   // the screen shows drawn_ and drawnUi_
  std::size_t firstLayerEnd_ = 0, drawnFirstLayerEnd_ = 0;
  std::size_t drawnSplit_ = 0;  // drawn_'s first layer ends here
  // Kept pictures: the backdrop with the first layer, and the whole world.
  Picture firstLayer_, world_;
  Region worldShown_;  // where the screen shows this frame's world (without the UI) once it is drawn
  int changedFrames_ = 0, restingFrames_ = 0;  // frames running in which the world changed, or not
  glm::vec4 drawnBackground_{-1.0f};
  int keptW_ = 0, keptH_ = 0;
  std::uint32_t screenFormat_ = 0;
  // The backdrop, drawn once per size and colour: kept as bands of rows of one colour, or else as
  // a picture.
  struct BackdropRow {
    int y, h;
    std::uint8_t r, g, b;
  };
  std::vector<BackdropRow> backdropRows_;
  SDL_Texture* backdrop_ = nullptr;
  glm::vec4 backdropColor_{-1.0f};
  int backdropW_ = 0, backdropH_ = 0;
};

}  // namespace frontend
