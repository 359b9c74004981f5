#pragma once
#include <string>

#include "common/GameEvents/GameEvents.h"
#include "engine/core/Component.h"

namespace QuarnLoft::GameEvents::Scripts {

// Sample: raises its channels from the keyboard (space: void, E: int, T: transform).
class SampleEventRaiser : public engine::Component {
 public:
  Events::VoidEvent* voidEvent = nullptr;
  Events::IntEvent* intEvent = nullptr;
  int intEventValue = 0;
  Events::TransformEvent* transformEvent = nullptr;
  engine::Transform* transformValue = nullptr;

  void Update() override;
};

// Sample: shows a count of void events, the last int value, or a transform's object name.
class TestText : public engine::Component {
 public:
  std::string text;  // what the sample's label shows
  int counter = 0;

  void OnVoidEvent(DataType::Void);
  void OnIntEvent(int value);
  void OnTransformEvent(engine::Transform* t);
};

}  // namespace QuarnLoft::GameEvents::Scripts
