#pragma once
// A shelf's padlock opening, as the player sees it: the moment the shelf's lock lifts (its score
// reached, or the tutorial over), the lock visual goes at once as before, and a double of the
// padlock in its place plays the opening: the shackle springs up and swings aside, then the body
// hops and drops through the shelf, shrinking, while the shade over the shelf fades. Only the
// look: the shelf is open from the moment its lock lifts, whatever the animation is doing.
#include "board/Shelf.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/render/Material.h"

namespace content {

class LockOpening : public engine::Component {
 public:
  static constexpr float kShackleSeconds = 0.22f;  // springs up and swings open
  static constexpr float kDropSeconds = 0.4f;      // then the body hops and falls away
  static constexpr float kSeconds = kShackleSeconds + kDropSeconds;

  // Authored (content::BuildShelf).
  engine::Ref<Main::Scripts::Sort::Shelf::Shelf> shelf;
  engine::Ref<engine::GameObject> padlock;  // the double, inactive between openings
  engine::Ref<engine::Transform> shackle;   // its shackle, turning about its left leg
  engine::Ref<engine::Transform> body;
  engine::MaterialPtr shade;                // the double's own shade, faded
  engine::Color shadeColor{0.0f, 0.0f, 0.0f, 0.0f};

  void LateUpdate() override;
  bool IsPlaying() const { return _playing; }
  float Elapsed() const { return _elapsed; }

 private:
  void Begin();
  void Pose(float t);

  bool _seen = false;
  bool _lockShown = false;
  bool _playing = false;
  float _elapsed = 0.0f;
};

}  // namespace content
