// The data folder in a page: a folder of the page's file system that the page's start-up script
// (web/shelfsort.js) mounts on IndexedDB and fills from it before the game starts. A write is in
// the page's memory when it returns; SyncNow carries the folder to IndexedDB, one sync at a time
// (a sync asked for while one runs follows it).
#include "engine/platform/DataFolder.h"

#include <emscripten/emscripten.h>
#include <stdlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/core/Log.h"

namespace engine::platform {

namespace {
EM_JS(int, StorageLasting, (), { return (Module['shelfsortStorage'] === 'lasting') ? 1 : 0; });
EM_JS(void, StartSync, (), { if (Module['shelfsortSync']) Module['shelfsortSync'](); });
}  // namespace

std::string DataFolder::DefaultPath() { return "/data"; }

void DataFolder::Prepare(const std::string& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  // A page cannot stop between a whole-file write and its rename, but a file written by an older
  // build may be left over: temporary files are never read.
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0) std::filesystem::remove(it->path(), ec);
  }
}

bool DataFolder::Lasting() { return StorageLasting() != 0; }

bool DataFolder::WriteFileAtomic(const std::string& path, const std::string& text, std::string& error) {
  const std::string tmp = path + ".tmp";
  std::FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) {
    error = std::strerror(errno);
    return false;
  }
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  ok = std::fflush(f) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  if (ok && std::rename(tmp.c_str(), path.c_str()) != 0) ok = false;
  if (!ok) {
    error = std::strerror(errno);
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

bool DataFolder::AppendFile(const std::string& path, const std::string& text, bool, std::string& error) {
  // In the page's memory when it returns; SyncNow (the caller's, when durable) carries it further.
  std::FILE* f = std::fopen(path.c_str(), "ab");
  if (!f) {
    error = std::strerror(errno);
    return false;
  }
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  ok = std::fclose(f) == 0 && ok;
  if (!ok) error = std::strerror(errno);
  return ok;
}

bool DataFolder::MoveNoReplace(const std::string& from, const std::string& to) {
  // One thread and no other writer of the page's files: a look, then the rename.
  std::error_code ec;
  if (std::filesystem::symlink_status(to, ec).type() != std::filesystem::file_type::not_found) {
    errno = EEXIST;
    return false;
  }
  return std::rename(from.c_str(), to.c_str()) == 0;
}

void DataFolder::SyncNow() {
  if (Lasting()) StartSync();
}

std::string DataFolder::NewScratchFolder(const std::string& prefix) {
  // The page's memory outside the kept folder: gone with the page.
  std::string path = "/tmp/" + prefix + "-XXXXXX";
  return ::mkdtemp(path.data()) ? path : "";
}

// A page's writes never wait for a disk: SyncNow alone carries the kept folder further.
bool DataFolder::IsScratch(const std::string&) { return false; }

}  // namespace engine::platform
