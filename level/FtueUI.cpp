/*
 * Finds the three overlay children by name when the component wakes, and later switches each one
 * on or off through its own call.
 */
#include "level/FtueUI.h"

#include <string>

#include "engine/core/Log.h"

namespace {
engine::GameObject* Child(engine::Component* owner, const char* name) {
  if (auto* t = owner->transform()->Find(name)) return t->gameObject();
  engine::Debug::LogWarning(std::string("FtueUI: no child \"") + name + "\"", owner);
  return nullptr;
}

// A reference left null by Awake makes the call do nothing.
void Show(const engine::Ref<engine::GameObject>& overlay, bool active) {
  if (overlay) overlay->SetActive(active);
}
}  // namespace

void FtueUI::Awake() {
  joystickFtue = Child(this, "JoystickFtue");
  pathDragDropFtue = Child(this, "PathDragDropFtue");
  dragFtue = Child(this, "DragFtue");
}

void FtueUI::JoystickFtue(bool active) { Show(joystickFtue, active); }
void FtueUI::DragFtue(bool active) { Show(dragFtue, active); }
void FtueUI::DragDropFtue(bool active) { Show(pathDragDropFtue, active); }
