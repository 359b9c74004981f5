/*
 * Maps property names to small integer ids and stores each material's values under them. The table
 * of ids is shared by the whole program and only grows, while each material holds its own float
 * and colour maps.
 */
#include "engine/render/Material.h"

#include <unordered_map>
#include <vector>

namespace engine {

namespace {
struct Ids {
  std::unordered_map<std::string, std::int32_t> byName;
  std::vector<std::string> names{""};  // id 0 is never handed out
};
// A local static is built on first use, so the table is ready when kColor asks for its id during
// static initialization.
Ids& TheIds() {
  static Ids ids;
  return ids;
}
const std::int32_t kColor = Shader::PropertyToID("_Color");
}  // namespace

std::int32_t Shader::PropertyToID(std::string_view name) {
  Ids& ids = TheIds();
  std::string key(name);
  auto it = ids.byName.find(key);
  if (it != ids.byName.end()) return it->second;
  // The next id is the index the name is about to take. Slot 0 is already filled, so the first
  // name gets 1.
  auto id = static_cast<std::int32_t>(ids.names.size());
  ids.names.push_back(key);
  ids.byName.emplace(std::move(key), id);
  return id;
}

const std::string& Shader::PropertyName(std::int32_t id) {
  Ids& ids = TheIds();
  if (id <= 0 || static_cast<std::size_t>(id) >= ids.names.size()) return ids.names[0];
  return ids.names[static_cast<std::size_t>(id)];
}

Material::Material(std::string n, std::string s) : name(std::move(n)), shader(std::move(s)) {
  // Makes color() white from the start; otherwise GetColor would return clear for it.
  colors_[kColor] = Colors::white;
}

Color Material::color() const { return GetColor(kColor); }
void Material::SetColor(const Color& c) { colors_[kColor] = c; }

void Material::SetFloat(std::int32_t id, float value) { floats_[id] = value; }
float Material::GetFloat(std::int32_t id) const {
  auto it = floats_.find(id);
  return it == floats_.end() ? 0.0f : it->second;
}

void Material::SetColor(std::int32_t id, const Color& value) { colors_[id] = value; }
Color Material::GetColor(std::int32_t id) const {
  auto it = colors_.find(id);
  return it == colors_.end() ? Colors::clear : it->second;
}

bool Material::HasProperty(std::string_view n) const {
  // Asking about an unknown name also registers it. Floats and colours are separate maps, so one
  // id can be in both.
  std::int32_t id = Shader::PropertyToID(n);
  return HasFloat(id) || HasColor(id);
}

std::shared_ptr<Material> Material::Create(std::string n, const Color& c) {
  auto m = std::make_shared<Material>(std::move(n));
  m->SetColor(c);
  return m;
}

}  // namespace engine
