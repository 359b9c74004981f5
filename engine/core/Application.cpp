#include "engine/core/Application.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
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

namespace {
std::string g_preparedPath;

// A write past the file-size limit (ulimit -f) would end the process by SIGXFSZ without a word, in
// the middle of whatever it wrote. Ignored, the write fails instead and is reported as a full disk
// would be (the prefs store goes on in memory, a whole-file write keeps the old file).
[[maybe_unused]] const bool g_fileSizeSignalIgnored = [] {
  ::signal(SIGXFSZ, SIG_IGN);
  return true;
}();

// A whole-file write killed between its open and its rename leaves "NAME.tmpPID" behind; once its
// writer is gone nobody will finish or remove it.
void RemoveStaleTemporaries(const std::string& dir) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const auto at = name.rfind(".tmp");
    if (at == std::string::npos || at + 4 >= name.size()) continue;
    const std::string digits = name.substr(at + 4);
    if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9) continue;
    const long pid = std::stol(digits);
    const bool alive = pid > 0 && pid != ::getpid() && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
    if (alive || !it->is_regular_file(ec)) continue;
    std::filesystem::remove(it->path(), ec);
    Debug::Log("Removed a half-written file left by an ended run: " + name);
  }
}
}  // namespace

const std::string& Application::persistentDataPath() {
  if (g_dataPath.empty()) g_dataPath = DefaultDataPath();
  // Prepared once per folder: a read of a pref must not cost a call to the file system.
  if (g_preparedPath != g_dataPath) {
    std::error_code ec;
    std::filesystem::create_directories(g_dataPath, ec);  // failures surface where files are written
    RemoveStaleTemporaries(g_dataPath);
    g_preparedPath = g_dataPath;
  }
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
