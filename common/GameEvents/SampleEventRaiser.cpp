/*
 * Turns three key presses into event raises and received events into label text, so it covers both
 * ends of a channel.
 */
#include "common/GameEvents/SampleEventRaiser.h"

#include "engine/core/GameObject.h"
#include "engine/core/Input.h"

namespace QuarnLoft::GameEvents::Scripts {

void SampleEventRaiser::Update() {
  using engine::Input;
  using engine::KeyCode;
  // An unassigned channel is skipped, and one frame can raise several.
  if (Input::GetKeyDown(KeyCode::Space) && voidEvent) voidEvent->Raise();
  if (Input::GetKeyDown(KeyCode::E) && intEvent) intEvent->Raise(intEventValue);
  if (Input::GetKeyDown(KeyCode::T) && transformEvent) transformEvent->Raise(transformValue);
}

// Counts before it writes, so the first event shows 1.
void TestText::OnVoidEvent(DataType::Void) { text = std::to_string(++counter); }
void TestText::OnIntEvent(int value) { text = std::to_string(value); }
void TestText::OnTransformEvent(engine::Transform* t) { text = t ? t->gameObject()->name : std::string(); }

}  // namespace QuarnLoft::GameEvents::Scripts
