#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace engine {
class BoxRenderer;
class Camera;
class QuadRenderer;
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

  // A font of the given pixel size (cached); null when no font could be loaded.
  TTF_Font* Font(int pixelSize);

 private:
  struct Face {
    int layer;
    float depth;
    glm::vec2 p[4];
    glm::vec4 color;
    glm::vec4 outline;  // alpha 0: none
  };
  struct Shadow {
    int layer;
    std::vector<glm::vec2> hull;  // screen pixels, convex
  };
  struct TextTexture {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
    int lastUsed = 0;
  };

  void DrawBackdrop(const glm::vec4& background);
  void DrawWorld(const engine::Camera& cam);
  void CollectBox(const engine::Camera& cam, const engine::BoxRenderer& box, const glm::vec4& color);
  void CollectQuad(const engine::Camera& cam, const engine::QuadRenderer& quad, const glm::vec4& color);
  void AddFace(const engine::Camera& cam, int layer, const glm::vec3 corners[4], const glm::vec3& normal,
               const glm::vec4& base, bool outline);
  // The soft shadow of a box's corners, cast onto the plane under it.
  void AddShadow(int layer, const glm::vec3* corners, int count, float bottom, float top);
  void DrawShadow(const Shadow& s);
  void DrawWorldParticles(const engine::Camera& cam, float focal);
  void DrawWorldLabels(const engine::Camera& cam, float focal);
  void DrawUi(const engine::Camera* cam);
  void DrawCanvasParticles();
  // A book spine in an image's rectangle (the "book" sprite): its colour, two light bands, an outline.
  void DrawBookSpine(float x, float y, float w, float h, const glm::vec4& color);
  // Screen pixels (origin top left) of a world point, and its depth; false behind the camera.
  bool Project(const glm::vec3& world, glm::vec2& px, float& depth) const;
  void FillPolygon(const std::vector<glm::vec2>& points, const glm::vec4& color);
  void FillQuad(const glm::vec2 p[4], const glm::vec4& color);
  // Draws a text inside a rectangle (top-left origin), aligned by a TextAnchor value.
  void DrawText(const std::string& text, int pixelSize, const glm::vec4& color, float x, float y, float w, float h,
                int anchor, bool wrap);
  // The same with a soft dark rim around the letters, for labels over busy pictures.
  void DrawOutlinedText(const std::string& text, int pixelSize, const glm::vec4& color, const glm::vec4& rim, float x,
                        float y, float w, float h, int anchor);
  void Outline(const glm::vec2* p, int count, const glm::vec4& color);
  TextTexture* TextFor(const std::string& text, int pixelSize, const glm::vec4& color, int wrapWidth);

  SDL_Renderer* renderer_;
  std::map<int, TTF_Font*> fonts_;
  bool fontMissing_ = false;
  std::map<std::string, TextTexture> texts_;
  int frame_ = 0;
  int width_ = 0, height_ = 0;
  glm::mat4 viewProj_{1.0f};
  // Reused from frame to frame.
  std::vector<Face> faces_;
  std::vector<Shadow> shadows_;
};

}  // namespace frontend
