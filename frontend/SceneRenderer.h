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
class Camera;
}

namespace frontend {

// Draws what the engine's visible components describe: the camera's background, the board's boxes
// and quads face by face back to front, particles, world labels, then the UI canvases by sort order.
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
    float depth;
    glm::vec2 p[4];
    glm::vec4 color;
  };
  struct TextTexture {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
    int lastUsed = 0;
  };

  void DrawWorld(const engine::Camera& cam);
  void DrawUi(const engine::Camera* cam);
  // Screen pixels (origin top left) of a world point, and its depth; false behind the camera.
  bool Project(const glm::vec3& world, glm::vec2& px, float& depth) const;
  void FillPolygon(const std::vector<glm::vec2>& points, const glm::vec4& color);
  void FillQuad(const glm::vec2 p[4], const glm::vec4& color);
  // Draws a text inside a rectangle (top-left origin), aligned by a TextAnchor value.
  void DrawText(const std::string& text, int pixelSize, const glm::vec4& color, float x, float y, float w, float h,
                int anchor, bool wrap);
  TextTexture* TextFor(const std::string& text, int pixelSize, const glm::vec4& color, int wrapWidth);

  SDL_Renderer* renderer_;
  std::map<int, TTF_Font*> fonts_;
  bool fontMissing_ = false;
  std::map<std::string, TextTexture> texts_;
  int frame_ = 0;
  int width_ = 0, height_ = 0;
  glm::mat4 viewProj_{1.0f};
};

}  // namespace frontend
