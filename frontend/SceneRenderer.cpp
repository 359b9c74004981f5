#include "frontend/SceneRenderer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdlib>
#include <string>

#include "engine/core/Log.h"

namespace frontend {

namespace {
const char* FontPath() {
  if (const char* env = std::getenv("SHELFSORT_FONT"); env && *env) return env;
  return "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";  // from fonts-dejavu-core
}
}  // namespace

SceneRenderer::SceneRenderer(SDL_Renderer* renderer) : renderer_(renderer) {}

SceneRenderer::~SceneRenderer() {
  for (auto& [size, font] : fonts_)
    if (font) TTF_CloseFont(font);
}

TTF_Font* SceneRenderer::Font(int pixelSize) {
  if (fontMissing_) return nullptr;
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

void SceneRenderer::Draw() {
  SDL_SetRenderDrawColor(renderer_, 38, 44, 61, 255);
  SDL_RenderClear(renderer_);
}

}  // namespace frontend
