#pragma once
// The particle colour table (a settings asset): the colour of a node's clear effect per
// item colour. The nodes read it through GetColor; the goal and score Part may extend the asset
// (loading it by name, for one) but keeps these fields and this answer.
#include "board/NodeItemType.h"
#include "engine/render/Color.h"

namespace Main::Scripts::Sort {

class ParticleColorDataSo {
 public:
  // Authored, in declaration order.
  engine::Color blue = engine::Colors::white;
  engine::Color red = engine::Colors::white;
  engine::Color yellow = engine::Colors::white;
  engine::Color orange = engine::Colors::white;
  engine::Color green = engine::Colors::white;
  engine::Color purple = engine::Colors::white;

  // The colour for an item colour; opaque white for None or any other value.
  engine::Color GetColor(NodeItemType type) const {
    switch (type) {
      case NodeItemType::Red: return red;
      case NodeItemType::Blue: return blue;
      case NodeItemType::Green: return green;
      case NodeItemType::Yellow: return yellow;
      case NodeItemType::Purple: return purple;
      case NodeItemType::Orange: return orange;
      default: return engine::Colors::white;
    }
  }
};

}  // namespace Main::Scripts::Sort
