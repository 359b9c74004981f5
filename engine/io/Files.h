#pragma once
#include <optional>
#include <string>

namespace engine {

// Whole-file text storage. Writes are atomic (temporary file, flush, rename): a crash leaves the old
// file or the new one, never a mix.
class Files {
 public:
  static std::optional<std::string> ReadText(const std::string& path);
  // False (with an error logged) when the file cannot be written; the old file is then untouched.
  static bool WriteTextAtomic(const std::string& path, const std::string& text);
  // Adds `text` at the end of the file (made if absent). With `durable`, the data is on disk when
  // it returns. False (with an error logged) on failure; part of `text` may then have been added.
  static bool AppendText(const std::string& path, const std::string& text, bool durable);
  static bool Exists(const std::string& path);
  static bool Delete(const std::string& path);
  // persistentDataPath + "/" + name
  static std::string DataPath(const std::string& name);
};

}  // namespace engine
