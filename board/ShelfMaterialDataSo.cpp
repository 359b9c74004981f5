/*
 * Builds a shelf's three materials, from a JSON asset where possible and from fixed colours
 * otherwise. Load starts with the complete built-in set and replaces an entry only when
 * ReadMaterial returns a material, so one bad entry does not spoil the others.
 */
#include "board/ShelfMaterialDataSo.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/io/Resources.h"

namespace Main::Scripts::Sort::Shelf {

namespace {

const engine::Color kNormal{0.62f, 0.58f, 0.52f, 1.0f};
const engine::Color kHover{0.35f, 0.80f, 0.40f, 1.0f};
const engine::Color kCantPlace{0.85f, 0.30f, 0.28f, 1.0f};

// One material entry; null (with the reason logged) when it is absent or malformed.
engine::MaterialPtr ReadMaterial(const nlohmann::json& asset, const char* key, std::string_view assetName) {
  // Common start of the log messages, naming both the asset and the entry.
  const std::string where = "Shelf materials \"" + std::string(assetName) + "\", entry \"" + key + "\": ";
  if (!asset.contains(key)) {
    engine::Debug::LogError(where + "missing; the built-in look is used");
    return nullptr;
  }
  const nlohmann::json& entry = asset[key];
  if (!entry.is_object()) {
    engine::Debug::LogError(where + "not an object; the built-in look is used");
    return nullptr;
  }
  // Without a name the entry's key serves, so "hover" yields a material called hover.
  const std::string name = entry.value("name", std::string(key));
  // An entry without a colour is still valid and comes out white.
  engine::Color color = engine::Colors::white;
  if (entry.contains("color")) {
    const nlohmann::json& c = entry["color"];
    if (!c.is_array() || (c.size() != 3 && c.size() != 4) ||
        !std::all_of(c.begin(), c.end(), [](const nlohmann::json& v) { return v.is_number(); })) {
      engine::Debug::LogError(where + "\"color\" must be three or four numbers; the built-in look is used");
      return nullptr;
    }
    // Three numbers leave the alpha at white's value: [0.2, 0.4, 0.6] becomes 0.2, 0.4, 0.6, 1.
    for (std::size_t i = 0; i < c.size(); ++i) color[static_cast<int>(i)] = c[i].get<float>();
  }
  return engine::Material::Create(name, color);
}

}  // namespace

// Each call creates new materials, so two default sets share none.
std::shared_ptr<ShelfMaterialDataSo> ShelfMaterialDataSo::Default() {
  auto data = std::make_shared<ShelfMaterialDataSo>();
  data->normal = engine::Material::Create("ShelfNormal", kNormal);
  data->hover = engine::Material::Create("ShelfHover", kHover);
  data->cantPlace = engine::Material::Create("ShelfCantPlace", kCantPlace);
  return data;
}

std::shared_ptr<ShelfMaterialDataSo> ShelfMaterialDataSo::Load(std::string_view name) {
  auto data = Default();
  auto asset = engine::Resources::LoadJson(name);  // logs a missing or unparsable asset itself
  if (!asset) return data;
  if (!asset->is_object()) {
    engine::Debug::LogError("Shelf materials \"" + std::string(name) + "\": not an object; the built-in look is used");
    return data;
  }
  // With a malformed hover entry, the file's normal and cantPlace still apply and hover stays
  // green.
  if (auto m = ReadMaterial(*asset, "normal", name)) data->normal = m;
  if (auto m = ReadMaterial(*asset, "hover", name)) data->hover = m;
  if (auto m = ReadMaterial(*asset, "cantPlace", name)) data->cantPlace = m;
  return data;
}

}  // namespace Main::Scripts::Sort::Shelf
