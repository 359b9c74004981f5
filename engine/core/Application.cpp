/*
 * Keeps process-wide application state: folders, focus, quit flag and frame rate. Folder paths are
 * resolved when asked for, so an override counts from the next call. Focus changes reach event
 * subscribers first, then components through EngineState.
 */
#include "engine/core/Application.h"

#include <cstdlib>

#include "engine/core/Engine.h"
#include "engine/core/EngineInternal.h"
#include "engine/platform/DataFolder.h"

namespace engine {

namespace {
std::string g_dataPath;
std::string g_assetsPath;
std::string g_preparedPath;
}  // namespace

const std::string& Application::persistentDataPath() {
  if (g_dataPath.empty()) g_dataPath = platform::DataFolder::DefaultPath();
  // Prepared once per folder: a read of a pref must not cost a call to the file system.
  if (g_preparedPath != g_dataPath) {
    platform::DataFolder::Prepare(g_dataPath);
    g_preparedPath = g_dataPath;
  }
  return g_dataPath;
}

// An empty path brings back the default at the next read.
void Application::SetPersistentDataPath(std::string path) { g_dataPath = std::move(path); }

std::string Application::assetsPath() {
  if (!g_assetsPath.empty()) return g_assetsPath;
  if (const char* env = std::getenv("SHELFSORT_ASSETS"); env && *env) return env;
  return SHELFSORT_SOURCE_ASSETS;
}

void Application::SetAssetsPath(std::string path) { g_assetsPath = std::move(path); }

void Application::SetFocus(bool focused) {
  if (focused_ == focused) return;
  // Stored before anyone is told, so a handler reading isFocused() sees the new value.
  focused_ = focused;
  if (focusChanged.HasSubscribers()) focusChanged.Raise(focused);
  EngineState::SendFocus(focused);
}

void Application::AnnounceFocus() { EngineState::SendFocus(focused_); }

// Sets focus directly, so nobody is notified; folder overrides and event subscribers survive a
// reset.
void Application::Reset_() {
  focused_ = true;
  quitRequested_ = false;
  targetFrameRate = -1;
}

}  // namespace engine
