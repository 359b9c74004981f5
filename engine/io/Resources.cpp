#include "engine/io/Resources.h"

#include <string>
#include <unordered_map>
#include <utility>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/io/Files.h"

namespace engine {

namespace {
bool SafeName(std::string_view name) {
  // Asset names are plain relative names; nothing may climb out of the assets folder.
  if (name.empty() || name.front() == '/') return false;
  return name.find("..") == std::string_view::npos;
}

// The same assets are asked for again and again (a level's settings, its board, the level list at
// every level, in every worker of a balancing run): the last parse of each file is kept with the text
// it came from, and given again while the file reads the same. A changed file is parsed afresh.
struct Parsed {
  std::string text;
  nlohmann::json value;
};
std::unordered_map<std::string, Parsed>& ParsedAssets() {
  static std::unordered_map<std::string, Parsed> parsed;
  return parsed;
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
  if (!text) return std::nullopt;
  const std::string key = Application::assetsPath() + "/" + std::string(name);
  auto& kept = ParsedAssets();
  if (auto it = kept.find(key); it != kept.end() && it->second.text == *text) return it->second.value;
  auto parsed = ParseJson(*text);
  if (!parsed.ok()) {
    kept.erase(key);
    LogBadAsset(name, parsed.error, problem);
    return std::nullopt;
  }
  Parsed& entry = kept[key];
  entry.text = std::move(*text);
  entry.value = std::move(*parsed.value);
  return entry.value;
}

// Also called by Load when valid JSON does not fit the requested type, so that too reads "does not
// parse".
void Resources::LogBadAsset(std::string_view name, const std::string& error, std::string* problem) {
  Debug::LogError("Resources: asset \"" + std::string(name) + "\" does not parse: " + error);
  if (problem) *problem = "does not parse: " + error;
}

}  // namespace engine
