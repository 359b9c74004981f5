/*
 * Reads whole files through standard streams, while writes and appends go through the platform's
 * data folder, whose error text is logged here with the file's name but not its folder.
 */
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
  // An empty file sets the fail bit on `ss`, not the bad bit on `in`, so it still reads as an
  // empty text.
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
  std::string error;
  if (!platform::DataFolder::AppendFile(path, text, durable, error)) {
    Debug::LogError("Cannot add to " + std::filesystem::path(path).filename().string() + ": " + error);
    return false;
  }
  if (durable) platform::DataFolder::SyncNow();
  return true;
}

bool Files::Exists(const std::string& path) {
  // With an error code the lookup does not throw: a failure answers false, as a folder does.
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

bool Files::Delete(const std::string& path) {
  std::error_code ec;
  return std::filesystem::remove(path, ec);
}

std::string Files::DataPath(const std::string& name) { return Application::persistentDataPath() + "/" + name; }

}  // namespace engine
