#pragma once
#include <map>

struct SDL_Renderer;
typedef struct _TTF_Font TTF_Font;

namespace frontend {

// Draws what the engine's visible components describe: the camera's background, the board's boxes
// back to front, particles, world labels, then the UI canvases by sort order.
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
  SDL_Renderer* renderer_;
  std::map<int, TTF_Font*> fonts_;
  bool fontMissing_ = false;
};

}  // namespace frontend
