/*
 * Turns game events into sound requests: enabling the component subscribes one handler per event,
 * and each handler goes through PlayEffect, which decides whether the clip starts. A carrying
 * flag, set by a pick-up and cleared by a refusal or a placement, ties the drop sound to a
 * preceding pick-up.
 */
#include "shell/GameSounds.h"

#include "board/BoardFeedback.h"
#include "board/Node.h"
#include "engine/audio/Audio.h"
#include "engine/core/Time.h"
#include "level/ScoreAnimationHandler.h"
#include "shell/LevelManager.h"
#include "shell/PlayerPrefKeys.h"

namespace Quarn::Loft::Sound {

namespace sort = Main::Scripts::Sort;

const char* const* GameSounds::Effects() {
  static const char* const effects[EffectCount] = {PickUp, Drop, DropRefused, BookLand, Clear, GoalFill, Win, Lose};
  return effects;
}

void GameSounds::OnEnable() {
  // Cleared first so that enabling twice never leaves two handlers on one event.
  _subscriptions.Clear();
  _subscriptions.Add(sort::BoardFeedback::NodePickedUp, [this](sort::Node*) {
    _carrying = true;
    PlayEffect(PickUp);
  });
  _subscriptions.Add(sort::BoardFeedback::NodeDropRefused, [this] {
    _carrying = false;
    PlayEffect(DropRefused);
  });
  _subscriptions.Add(sort::Node::NodePlacedAction, [this] {
    if (!_carrying) return;
    _carrying = false;
    PlayEffect(Drop);
  });
  _subscriptions.Add(sort::BoardFeedback::ItemLanded, [this] { PlayEffect(BookLand, 0.6f); });
  _subscriptions.Add(sort::Node::DestroyAction, [this](glm::vec3, sort::NodeItemType, float) { PlayEffect(Clear); });
  _subscriptions.Add(sort::ScoreAnimationHandler::Fill, [this](float) { PlayEffect(GoalFill, 0.8f); });
  _subscriptions.Add(SceneManagement::LevelManager::LevelComplete, [this] { PlayEffect(Win); });
  _subscriptions.Add(SceneManagement::LevelManager::LevelFail, [this] { PlayEffect(Lose); });
}

void GameSounds::OnDisable() {
  _subscriptions.Clear();
  _carrying = false;
}

bool GameSounds::PlayEffect(const std::string& name, float volume) {
  if (!PlayerPrefKeys::SoundState()) return false;
  const double now = engine::Time::realtimeSinceStartup;
  auto it = _lastPlayed.find(name);
  // The gap is kept per name: at 0.05, a repeat after 0.03 s is refused, while a different effect
  // still plays.
  if (it != _lastPlayed.end() && now - it->second < static_cast<double>(minGap)) return false;
  if (!engine::Audio::Play(name, volume)) return false;
  // Stamped only after a successful start, so a failed one does not hold back the next request.
  _lastPlayed[name] = now;
  return true;
}

}  // namespace Quarn::Loft::Sound
