/*
 * Loads named JSON assets as text or parsed values. The name is checked before a path is built
 * from it, then the file is read and parsed. A failing step logs, fills `problem` if given and
 * returns empty; success leaves `problem` untouched.
 */
#include "engine/io/Resources.h"

#include <string>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/io/Files.h"

namespace engine {

namespace {
bool SafeName(std::string_view name) {
  // Asset names are plain relative names; nothing may climb out of the assets folder.
  if (name.empty() || name.front() == '/') return false;
  // Refuses two dots anywhere, so "a..b" fails too, while "levels/3" passes.
  return name.find("..") == std::string_view::npos;
}
}  // namespace

std::optional<std::string> Resources::LoadText(std::string_view name, std::string* problem) {
  if (!SafeName(name)) {
    Debug::LogError("Resources: invalid asset name \"" + std::string(name) + "\"");
    if (problem) *problem = "invalid asset name";
    return std::nullopt;
  }
  auto text = Files::ReadText(Application::assetsPath() + "/" + std::string(name) + ".json");
  if (!text) {
    Debug::LogError("Resources: asset \"" + std::string(name) + "\" not found");
    if (problem) *problem = "not found";
  }
  return text;
}

std::optional<nlohmann::json> Resources::LoadJson(std::string_view name, std::string* problem) {
  auto text = LoadText(name, problem);
  // LoadText has already logged and set `problem`.
  if (!text) return std::nullopt;
  auto parsed = ParseJson(*text);
  if (!parsed.ok()) {
    LogBadAsset(name, parsed.error, problem);
    return std::nullopt;
  }
  return parsed.value;
}

// Also called by Load when valid JSON does not fit the requested type, so that too reads "does not
// parse".
void Resources::LogBadAsset(std::string_view name, const std::string& error, std::string* problem) {
  Debug::LogError("Resources: asset \"" + std::string(name) + "\" does not parse: " + error);
  if (problem) *problem = "does not parse: " + error;
}

}  // namespace engine
