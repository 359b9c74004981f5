/*
 * Keeps one process-wide table from name to builder function and makes copies by looking a name up
 * and running its builder. Prefab is only a stored name that goes through the same table at each
 * call, so it follows later replacements and removals. Failures are logged and give null.
 */
#include "engine/core/Prefab.h"

#include <map>

namespace engine {

namespace {
// The transparent std::less<> lets find take a string_view without building a string.
std::map<std::string, PrefabBuilder, std::less<>>& Registry() {
  // Created on first use, so registering from another file's static initialiser works too.
  static std::map<std::string, PrefabBuilder, std::less<>> r;
  return r;
}
}  // namespace

void Prefabs::Register(std::string name, PrefabBuilder builder) {
  if (name.empty() || !builder) {
    Debug::LogError("Prefabs::Register needs a name and a builder");
    return;
  }
  Registry()[std::move(name)] = std::move(builder);
}

bool Prefabs::Has(std::string_view name) { return Registry().find(name) != Registry().end(); }

void Prefabs::Unregister(std::string_view name) {
  auto it = Registry().find(name);
  if (it != Registry().end()) Registry().erase(it);
}

std::vector<std::string> Prefabs::Names() {
  std::vector<std::string> out;
  // Map order, so the names come out sorted.
  for (auto& [name, builder] : Registry()) out.push_back(name);
  return out;
}

GameObject* Prefabs::Instantiate(std::string_view name, Transform* parent) {
  auto it = Registry().find(name);
  if (it == Registry().end()) {
    Debug::LogError("Unknown prefab \"" + std::string(name) + "\"");
    return nullptr;
  }
  // A copy of the builder: a builder may register other templates while it runs.
  PrefabBuilder builder = it->second;
  GameObject* go = builder(parent);
  if (!go) Debug::LogError("Prefab \"" + std::string(name) + "\" built nothing");
  return go;
}

void Prefabs::Clear() { Registry().clear(); }

GameObject* Prefab::Instantiate(Transform* parent) const {
  if (name_.empty()) {
    Debug::LogError("Instantiate of an unset prefab");
    return nullptr;
  }
  return Prefabs::Instantiate(name_, parent);
}

}  // namespace engine
