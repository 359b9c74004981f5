/*
 * Loads a board's JSON layout from the resources and checks it against the rules the scene builder
 * relies on. LoadBoardLayout returns a layout only when ValidateBoardLayout finds no broken rule.
 */
#include "content/scenes/BoardLayout.h"

#include "engine/core/Log.h"
#include "engine/io/Resources.h"

namespace content {

// Missing numbers become 0 and extra ones are ignored, so {1, 2} gives (1, 2, 0).
glm::vec3 ToVec3(const std::vector<float>& v) {
  return {v.size() > 0 ? v[0] : 0.0f, v.size() > 1 ? v[1] : 0.0f, v.size() > 2 ? v[2] : 0.0f};
}

std::string ValidateBoardLayout(const BoardLayout& layout) {
  if (layout.shelves.empty()) return "it has no shelves";
  for (const ShelfLayout& s : layout.shelves) {
    std::string who = "shelf \"" + s.name + "\"";
    if (s.capacity < 1 || s.capacity > 64) return who + " has a capacity outside 1 to 64";
    if (s.isWithNode && s.itemData.empty()) return who + " has a preset node without items";
    // Applies even when isWithNode is false, so leftover items can still get a layout refused.
    if (static_cast<int>(s.itemData.size()) > s.capacity) return who + " has a preset node larger than its capacity";
    for (int c : s.itemData)
      if (c < 1 || c > 6) return who + " has a colour outside 1 to 6";
    for (const TriggerBox& t : s.triggers)
      if (t.center.size() != 3 || t.size.size() != 3) return who + " has a trigger box that is not three numbers each";
  }
  if (layout.holders.size() != 3) return "it needs exactly three holders";
  return {};
}

std::optional<BoardLayout> LoadBoardLayout(const std::string& name, std::string* problem) {
  auto layout = engine::Resources::Load<BoardLayout>("boards/" + name, problem);
  if (!layout) return std::nullopt;
  // An empty rule means the layout passed; otherwise the text goes to both the log and the caller.
  if (std::string rule = ValidateBoardLayout(*layout); !rule.empty()) {
    engine::Debug::LogError("Board layout \"" + name + "\" refused: " + rule);
    if (problem) *problem = rule;
    return std::nullopt;
  }
  return layout;
}

}  // namespace content
