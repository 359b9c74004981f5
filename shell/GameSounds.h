#pragma once
// The game's sound effects at the moments of play: a node picked up, dropped on a shelf or refused,
// a moved book landing, a clear, a score sprite reaching the goal bar, the win and the loss. Each
// plays only while the stored Sound setting is on, and the same effect at most once per `minGap`
// seconds of real time (a burst of landings is one tap, not a buzz). The clips themselves are
// registered with engine::Audio by content; an effect that is missing stays silent.
#include <map>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace Quarn::Loft::Sound {

class GameSounds : public engine::Component {
 public:
  static constexpr const char* PickUp = "PickUp";
  static constexpr const char* Drop = "Drop";
  static constexpr const char* DropRefused = "DropRefused";
  static constexpr const char* BookLand = "BookLand";
  static constexpr const char* Clear = "Clear";
  static constexpr const char* GoalFill = "GoalFill";
  static constexpr const char* Win = "Win";
  static constexpr const char* Lose = "Lose";
  // Every effect above, in that order.
  static const char* const* Effects();
  static constexpr int EffectCount = 8;

  float minGap = 0.05f;

  void OnEnable() override;
  void OnDisable() override;

  // Plays the named effect when sound is on and it did not play within the last `minGap` seconds.
  // True when it was handed to the audio output.
  bool PlayEffect(const std::string& name, float volume = 1.0f);

 private:
  engine::Subscriptions _subscriptions;
  // A drop sounds only for a node the player carried (preset nodes are pinned at start, silently).
  bool _carrying = false;
  std::map<std::string, double> _lastPlayed;
};

}  // namespace Quarn::Loft::Sound
