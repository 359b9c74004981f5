#pragma once
// Help for a wrong move in the tutorial: pressing a node the tutorial did not ask for shakes it
// ("no") and the line of guidance says which to take; letting the guided node go where it cannot
// go makes the line say where it can go. After a few seconds the line says its usual words again.
// Only the look: the tutorial itself waits as before.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/render/Color.h"
#include "engine/render/TextMesh.h"
#include "level/TutorialManager.h"

namespace content {

inline constexpr const char* kTutorialWrongNodeHint = "NOT THOSE: DRAG THE MIDDLE BOOKS";
inline constexpr const char* kTutorialWrongShelfHint = "DROP THEM ON AN OPEN, EMPTY SHELF";

class TutorialHint : public engine::Component {
 public:
  static constexpr float kShowSeconds = 2.5f;

  // Authored (content::BuildTutorial).
  engine::Ref<Main::Scripts::Sort::Tutorial_Scripts::TutorialManager> tutorial;
  engine::Ref<engine::TextMesh> line;  // the line of guidance
  std::string usualText;
  engine::Color usualColor{0.0f, 0.0f, 0.0f, 1.0f};
  engine::Color hintColor{0.72f, 0.2f, 0.12f, 1.0f};

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  int HintsShown() const { return _shown; }
  bool Showing() const { return _left > 0.0f; }

 private:
  bool TutorialWaits() const;
  void Show(const char* text);
  void Restore();

  float _left = 0.0f;
  int _shown = 0;
  engine::Subscriptions _subscriptions;
};

}  // namespace content
