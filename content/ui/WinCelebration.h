#pragma once
// A short burst of confetti in the book colours over the screen when a level is won. The bursts are
// particle effects on the celebration canvas (positions in screen pixels); this component plays
// them, a beat apart, when the level manager reports the win, in the palette in use then (the
// colour-blind one when that setting is on).
#include <vector>

#include "board/NodeItemType.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/render/ParticleSystem.h"
#include "engine/routine/Routine.h"

namespace content::ui {

class WinCelebration : public engine::Component {
 public:
  // Played in order, `interval` seconds apart (authored).
  std::vector<engine::Ref<engine::ParticleSystem>> bursts;
  // The book colour of each burst (same order; none: the burst keeps its own colour).
  std::vector<Main::Scripts::Sort::NodeItemType> colours;
  float interval = 0.12f;

  void OnEnable() override;
  void OnDisable() override;
  void Celebrate();
  int Played() const { return _played; }

 private:
  engine::Routine CelebrateRoutine();
  engine::Subscriptions _subscriptions;
  int _played = 0;
};

// The celebration canvas: one burst per book colour from each top corner and the middle.
WinCelebration* BuildWinCelebration(int sortingOrder);

}  // namespace content::ui
