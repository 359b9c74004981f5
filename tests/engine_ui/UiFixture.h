#pragma once
// Small UI trees for the toolkit tests, on a 720 x 1280 screen.
#include <string>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/ScriptedPointer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "support/Headless.h"

namespace uitest {

using namespace engine::ui;

class UiTest : public testsupport::HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    engine::Screen::width = 720;
    engine::Screen::height = 1280;
  }

  static Canvas* MakeCanvas(const std::string& name, int sortingOrder = 0) {
    auto* go = engine::GameObject::CreateWith<RectTransform>(name);
    auto* c = go->AddComponent<Canvas>();
    c->sortingOrder = sortingOrder;
    return c;
  }
  static RectTransform* Rect(engine::GameObject* go) { return static_cast<RectTransform*>(go->transform()); }
  // A centred rectangle of the given size at an anchored position.
  static engine::GameObject* Box(const std::string& name, engine::Transform* parent, glm::vec2 at, glm::vec2 size) {
    auto* go = engine::GameObject::CreateWith<RectTransform>(name, parent);
    Rect(go)->SetSizeDelta(size);
    Rect(go)->SetAnchoredPosition(at);
    return go;
  }
  // An image with a button that counts its clicks.
  struct Clickable {
    Button* button;
    int clicks = 0;
  };
  static Button* MakeButton(const std::string& name, engine::Transform* parent, glm::vec2 at, glm::vec2 size, int* clicks) {
    auto* go = Box(name, parent, at, size);
    go->AddComponent<Image>();
    auto* b = go->AddComponent<Button>();
    b->onClick.Add([clicks] { ++*clicks; });
    return b;
  }
  // Canvas units and screen pixels agree with no reference resolution: the centre is (360, 640).
  static void Tap(glm::vec2 screen) {
    engine::ScriptedPointer p;
    p.TapAt(screen);
    p.Play();
  }
};

}  // namespace uitest
