#include "engine/core/Application.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/core/Engine.h"
#include "engine/core/EngineInternal.h"

namespace engine {

namespace {
std::string g_dataPath;
std::string g_assetsPath;

std::string DefaultDataPath() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/shelfsort";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/shelfsort";
  return "shelfsort-data";
}
}  // namespace

std::string Application::persistentDataPath() {
  if (g_dataPath.empty()) g_dataPath = DefaultDataPath();
  std::error_code ec;
  std::filesystem::create_directories(g_dataPath, ec);  // failures surface where files are written
  return g_dataPath;
}

void Application::SetPersistentDataPath(std::string path) { g_dataPath = std::move(path); }

std::string Application::assetsPath() {
  if (!g_assetsPath.empty()) return g_assetsPath;
  if (const char* env = std::getenv("SHELFSORT_ASSETS"); env && *env) return env;
  return SHELFSORT_SOURCE_ASSETS;
}

void Application::SetAssetsPath(std::string path) { g_assetsPath = std::move(path); }

void Application::SetFocus(bool focused) {
  if (focused_ == focused) return;
  focused_ = focused;
  if (focusChanged.HasSubscribers()) focusChanged.Raise(focused);
  EngineState::SendFocus(focused);
}

void Application::AnnounceFocus() { EngineState::SendFocus(focused_); }

void Application::Reset_() {
  focused_ = true;
  quitRequested_ = false;
  targetFrameRate = -1;
}

}  // namespace engine
