#pragma once
#include "common/Singleton.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

// Switches the three guidance overlays, its children "JoystickFtue", "PathDragDropFtue" and "DragFtue".
class FtueUI : public Singleton<FtueUI> {
 public:
  void Awake() override;
  void JoystickFtue(bool active);
  void DragFtue(bool active);
  void DragDropFtue(bool active);

 private:
  engine::Ref<engine::GameObject> joystickFtue;
  engine::Ref<engine::GameObject> pathDragDropFtue;
  engine::Ref<engine::GameObject> dragFtue;
};
