#include "engine/io/Files.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"

namespace engine {

std::optional<std::string> Files::ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return ss.str();
}

bool Files::WriteTextAtomic(const std::string& path, const std::string& text) {
  std::string error;
  if (!platform::DataFolder::WriteFileAtomic(path, text, error)) {
    Debug::LogError("Cannot write " + std::filesystem::path(path).filename().string() + ": " + error);
    return false;
  }
  platform::DataFolder::SyncNow();
  return true;
}

bool Files::AppendText(const std::string& path, const std::string& text, bool durable) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  bool ok = fd >= 0;
  const char* p = text.data();
  std::size_t left = text.size();
  while (ok && left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  if (ok && durable && ::fdatasync(fd) != 0) ok = false;
  const int err = errno;
  if (fd >= 0) ::close(fd);
  if (!ok) Debug::LogError("Cannot add to " + std::filesystem::path(path).filename().string() + ": " + std::strerror(err));
  return ok;
}

bool Files::Exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

bool Files::Delete(const std::string& path) {
  std::error_code ec;
  return std::filesystem::remove(path, ec);
}

std::string Files::DataPath(const std::string& name) { return Application::persistentDataPath() + "/" + name; }

}  // namespace engine
