#pragma once
// Board layouts: where a game scene's shelves, holders and camera stand, as authored data
// (content/assets/boards/<name>.json).
#include <optional>
#include <string>
#include <vector>

#include <glm/vec3.hpp>
#include <nlohmann/json.hpp>

#include "engine/io/Json.h"

namespace content {

// A box in the shelf's local space; the shelf's neighbours are the shelves its boxes overlap.
struct TriggerBox {
  std::vector<float> center{0.0f, 0.0f, 0.0f};
  std::vector<float> size{1.0f, 1.0f, 1.0f};
};

struct ShelfLayout {
  std::string name;
  std::vector<float> position{0.0f, 0.0f, 0.0f};
  int capacity = 5;
  bool isLocked = false;
  bool isTutorialLock = false;
  int score = 0;
  bool isWithNode = false;
  std::vector<int> itemData;  // the preset node's colours, when isWithNode
  std::vector<TriggerBox> triggers;
};

struct CameraLayout {
  std::vector<float> position{0.0f, 14.0f, -10.0f};
  std::vector<float> rotation{55.0f, 0.0f, 0.0f};
  float fieldOfView = 50.0f;
};

struct BoardLayout {
  std::string name;
  bool tutorial = false;
  CameraLayout camera;
  std::vector<ShelfLayout> shelves;
  std::vector<std::vector<float>> holders;  // three positions
};

ENGINE_JSON_RECORD(TriggerBox, center, size)
ENGINE_JSON_RECORD(ShelfLayout, name, position, capacity, isLocked, isTutorialLock, score,
                                                isWithNode, itemData, triggers)
ENGINE_JSON_RECORD(CameraLayout, position, rotation, fieldOfView)
ENGINE_JSON_RECORD(BoardLayout, name, tutorial, camera, shelves, holders)

glm::vec3 ToVec3(const std::vector<float>& v);

// Reads boards/<name>; a layout that is missing, does not parse, or breaks a rule (no shelves, a
// capacity outside 1 to 64, a preset node larger than its shelf, a colour outside 1 to 6, not three
// holders) is refused with a log line naming the board and the rule; `problem`, when given, receives
// what was wrong.
std::optional<BoardLayout> LoadBoardLayout(const std::string& name, std::string* problem = nullptr);
// The rule a layout breaks, or "" when it is sound.
std::string ValidateBoardLayout(const BoardLayout& layout);

}  // namespace content
