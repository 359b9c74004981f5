// The data folder on the desktop: a plain folder under the XDG data home, written with POSIX calls so
// that a whole file and its rename are on disk when a write returns.
#include "engine/platform/DataFolder.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "engine/core/Log.h"

namespace engine::platform {

namespace {
// A write past the file-size limit (ulimit -f) would end the process by SIGXFSZ without a word, in
// the middle of whatever it wrote. Ignored, the write fails instead and is reported as a full disk
// would be (the prefs store goes on in memory, a whole-file write keeps the old file).
[[maybe_unused]] const bool g_fileSizeSignalIgnored = [] {
  ::signal(SIGXFSZ, SIG_IGN);
  return true;
}();
}  // namespace

std::string DataFolder::DefaultPath() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/shelfsort";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/shelfsort";
  return "shelfsort-data";
}

void DataFolder::Prepare(const std::string& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);  // failures surface where files are written
  // A whole-file write killed between its open and its rename leaves "NAME.tmpPID" behind; once its
  // writer is gone nobody will finish or remove it.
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

bool DataFolder::Lasting() { return true; }

bool DataFolder::WriteFileAtomic(const std::string& path, const std::string& text, std::string& error) {
  const std::string tmp = path + ".tmp" + std::to_string(::getpid());
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  const char* p = text.data();
  std::size_t left = text.size();
  bool ok = true;
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  const bool scratch = IsScratch(path);
  if (ok && !scratch && ::fsync(fd) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) ok = false;
  if (!ok) {
    error = std::strerror(errno);
    ::unlink(tmp.c_str());
    return false;
  }
  if (scratch) return true;
  // Make the rename itself durable.
  const std::string dir = std::filesystem::path(path).parent_path().string();
  int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

bool DataFolder::AppendFile(const std::string& path, const std::string& text, bool durable, std::string& error) {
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
  if (ok && durable && !IsScratch(path) && ::fdatasync(fd) != 0) ok = false;
  const int err = errno;
  if (fd >= 0) ::close(fd);
  if (!ok) error = std::strerror(err);
  return ok;
}

bool DataFolder::MoveNoReplace(const std::string& from, const std::string& to) {
#if defined(__linux__) && defined(RENAME_NOREPLACE)
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
#endif
  // A system or file system without that rename: a hard link refuses an existing name as well.
  if (::link(from.c_str(), to.c_str()) == 0) {
    ::unlink(from.c_str());
    return true;
  }
  if (errno != EPERM && errno != ENOSYS && errno != EOPNOTSUPP) return false;
  // Nor hard links (FAT, some network shares): look, then rename. Only another process writing the
  // same name between the two could be overwritten, and one player's folder has no such writer.
  std::error_code ec;
  const auto type = std::filesystem::symlink_status(to, ec).type();
  if (type != std::filesystem::file_type::not_found) {
    errno = type == std::filesystem::file_type::none ? EIO : EEXIST;  // none: the look itself failed
    return false;
  }
  return ::rename(from.c_str(), to.c_str()) == 0;
}

void DataFolder::SyncNow() {}

namespace {
std::vector<std::string>& ScratchFolders() {
  static std::vector<std::string> folders;
  return folders;
}

// Where scratch folders go: the system's memory-backed folder when it has one and no temporary folder
// was chosen (TMPDIR), since a balancing run makes and removes one for each of its 1,200 games and
// nothing there needs a disk; else the temporary folder.
std::filesystem::path ScratchBase() {
  std::error_code ec;
  if (!std::getenv("TMPDIR") && std::filesystem::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK | X_OK) == 0)
    return "/dev/shm";
  const auto base = std::filesystem::temp_directory_path(ec);
  return ec ? std::filesystem::path("/tmp") : base;
}
}  // namespace

std::string DataFolder::NewScratchFolder(const std::string& prefix) {
  std::string pattern = (ScratchBase() / (prefix + "-XXXXXX")).string();
  if (const char* made = ::mkdtemp(pattern.data())) {
    auto& folders = ScratchFolders();
    // A run that makes many keeps the list short: the ones already removed are forgotten.
    if (folders.size() >= 16)
      std::erase_if(folders, [](const std::string& f) {
        std::error_code ec;
        return !std::filesystem::exists(f, ec);
      });
    folders.emplace_back(made);
    return made;
  }
  return "";
}

bool DataFolder::IsScratch(const std::string& path) {
  for (const std::string& folder : ScratchFolders())
    if (path.size() >= folder.size() && path.compare(0, folder.size(), folder) == 0 &&
        (path.size() == folder.size() || path[folder.size()] == '/'))
      return true;
  return false;
}

}  // namespace engine::platform
