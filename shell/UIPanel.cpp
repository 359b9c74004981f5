/*
 * Finds the panel's canvas at initialisation, switches it for callers, and turns Esc into the
 * close button's action. Until Initialize has found a canvas, the panel reads as hidden and
 * SetCanvasEnable does nothing.
 */
#include "shell/UIPanel.h"

#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "shell/UIManager.h"

void UIPanel::Initialize() {
  UIManager = Quarn::Loft::UI::UIManager::Instance();
  canvas = GetComponent<engine::ui::Canvas>();
  if (!canvas) engine::Debug::LogError("UIPanel " + gameObject()->name + " has no canvas on its object", this);
}

bool UIPanel::IsCanvasEnable() const { return canvas && canvas->enabled(); }

void UIPanel::SetCanvasEnable(bool value) {
  if (canvas) canvas->SetEnabled(value);
}

void UIPanel::Update() {
  if (IsClosableOpen() && engine::Input::GetKeyDown(engine::KeyCode::Escape)) CloseByButton();
}
