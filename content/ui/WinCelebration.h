#pragma once
// A short burst of confetti in the book colours over the screen when a level is won. The bursts are
// particle effects on the celebration canvas (positions in screen pixels); this component plays
// them, a beat apart, when the level manager reports the win, in the palette in use then (the
// colour-blind one when that setting is on). In the colour-blind palette the bursts also throw the
// colours' symbols (the books' square, diamond, plus, ...) as pieces of their own, in their
// colours, so the shower carries the same cue as the books.
#include <vector>

#include <cstdint>

#include <glm/vec2.hpp>

#include "board/NodeItemType.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/render/ParticleSystem.h"
#include "engine/routine/Routine.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace content::ui {

class WinCelebration : public engine::Component {
 public:
  // Played in order, `interval` seconds apart (authored).
  std::vector<engine::Ref<engine::ParticleSystem>> bursts;
  // The book colour of each burst (same order; none: the burst keeps its own colour).
  std::vector<Main::Scripts::Sort::NodeItemType> colours;
  float interval = 0.12f;
  // The symbol pieces (authored, inactive between wins): where each is thrown from (canvas units
  // from the canvas's top centre) and its colour.
  struct SymbolPiece {
    engine::Ref<engine::ui::RectTransform> rect;
    engine::Ref<engine::ui::Text> text;
    Main::Scripts::Sort::NodeItemType type = Main::Scripts::Sort::NodeItemType::None;
    glm::vec2 origin{0.0f};
    glm::vec2 velocity{0.0f};
    float age = 0.0f;
  };
  std::vector<SymbolPiece> symbols;
  static constexpr float kSymbolLifetime = 2.4f;  // seconds of real time, as the bursts'
  static constexpr float kSymbolGravity = 1080.0f;  // canvas units per second squared

  void OnEnable() override;
  void OnDisable() override;
  void Celebrate();
  void Update() override;
  int Played() const { return _played; }
  int SymbolsFlying() const;

 private:
  engine::Routine CelebrateRoutine();
  void ThrowSymbols();

  engine::Subscriptions _subscriptions;
  int _played = 0;
  std::uint32_t _throws = 0;
};

// The celebration canvas: one burst per book colour from each top corner and the middle.
WinCelebration* BuildWinCelebration(int sortingOrder);

}  // namespace content::ui
