#pragma once
#include <memory>
#include <string_view>

#include "engine/render/Material.h"

namespace Main::Scripts::Sort::Shelf {

// The three looks of a shelf's surface: at rest, under a node that fits, under one that does not.
struct ShelfMaterialDataSo {
  engine::MaterialPtr normal;
  engine::MaterialPtr hover;
  engine::MaterialPtr cantPlace;

  // Reads content/assets/<name>.json:
  //   {"normal": {"name": "ShelfNormal", "color": [r, g, b, a]}, "hover": {...}, "cantPlace": {...}}
  // A missing or unreadable asset, or a bad entry, is logged; the missing materials fall back to
  // the built-in look, so a shelf always has all three.
  static std::shared_ptr<ShelfMaterialDataSo> Load(std::string_view name);
  // The built-in look (grey, green, red).
  static std::shared_ptr<ShelfMaterialDataSo> Default();
};

}  // namespace Main::Scripts::Sort::Shelf
