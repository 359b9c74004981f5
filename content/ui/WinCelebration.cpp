#include "content/ui/WinCelebration.h"

#include <cmath>
#include <random>

#include "content/prefabs/BoardPrefabs.h"
#include "content/ui/UiBuild.h"
#include "engine/core/Time.h"
#include "shell/LevelManager.h"

namespace content::ui {

void WinCelebration::OnEnable() {
  _subscriptions.Clear();
  _subscriptions.Add(Quarn::Loft::SceneManagement::LevelManager::LevelComplete, [this] { Celebrate(); });
}

void WinCelebration::OnDisable() { _subscriptions.Clear(); }

void WinCelebration::Celebrate() {
  if (ColorBlindPalette()) ThrowSymbols();
  StartCoroutine(CelebrateRoutine());
}

void WinCelebration::ThrowSymbols() {
  // A generator of its own: the game's shared one must draw the same numbers with the setting on
  // or off. Seeded per throw, so each shower is the same on every run.
  std::minstd_rand random(28u + _throws++);
  std::uniform_real_distribution<float> angle(0.15f * 3.14159265f, 0.85f * 3.14159265f);  // upwards, not flat
  std::uniform_real_distribution<float> speed(420.0f, 820.0f);
  for (SymbolPiece& piece : symbols) {
    if (!piece.rect || !piece.text) continue;
    const float a = angle(random);
    piece.velocity = glm::vec2(std::cos(a), std::sin(a)) * speed(random);
    piece.age = 0.0f;
    piece.text->text = ItemSymbolGlyph(piece.type);
    piece.text->color = ItemColour(piece.type);
    piece.rect->SetAnchoredPosition(piece.origin);
    piece.rect->gameObject()->SetActive(true);
  }
}

void WinCelebration::Update() {
  // Real time, as the bursts: the win screen may hold the game's clock.
  const float dt = engine::Time::unscaledDeltaTime;
  for (SymbolPiece& piece : symbols) {
    if (!piece.rect || !piece.text || !piece.rect->gameObject()->activeSelf()) continue;
    piece.age += dt;
    if (piece.age >= kSymbolLifetime) {
      piece.rect->gameObject()->SetActive(false);
      continue;
    }
    piece.velocity.y -= kSymbolGravity * dt;
    piece.rect->SetAnchoredPosition(piece.rect->anchoredPosition() + piece.velocity * dt);
    const float t = piece.age / kSymbolLifetime;
    piece.text->color.a = t < 0.66f ? 1.0f : (1.0f - t) / 0.34f;  // fades over its last third
  }
}

int WinCelebration::SymbolsFlying() const {
  int n = 0;
  for (const SymbolPiece& piece : symbols) n += piece.rect && piece.rect->gameObject()->activeSelf() ? 1 : 0;
  return n;
}

engine::Routine WinCelebration::CelebrateRoutine() {
  // Real time: the win screen may come while the game's clock is slowed or held.
  for (std::size_t i = 0; i < bursts.size(); ++i) {
    auto& burst = bursts[i];
    if (burst) {
      if (i < colours.size() && colours[i] != Main::Scripts::Sort::NodeItemType::None)
        burst->startColor = ItemColour(colours[i]);
      burst->Play();
      ++_played;
    }
    co_await engine::WaitForSecondsRealtime(interval);
  }
}

WinCelebration* BuildWinCelebration(int sortingOrder) {
  using engine::ui::AnchorPresets;
  auto* root = CanvasObject("Celebration", sortingOrder);
  // Bursts from the two top corners, then from the middle of the top, each in every book colour.
  const glm::vec2 origins[] = {{-250.0f, -260.0f}, {250.0f, -260.0f}, {0.0f, -200.0f}};
  std::vector<engine::Ref<engine::ParticleSystem>> bursts;
  std::vector<Main::Scripts::Sort::NodeItemType> colours;
  std::vector<WinCelebration::SymbolPiece> symbols;
  int n = 0;
  for (const glm::vec2& origin : origins) {
    for (auto type : ItemColours()) {
      colours.push_back(type);
      auto* go = UiObject("Confetti", root->transform(), AnchorPresets::TopCenter, origin, {10, 10});
      bursts.push_back(go->AddComponentWith<engine::ParticleSystem>([&](engine::ParticleSystem& p) {
        p.playOnAwake = false;
        p.duration = 0.1f;
        p.startLifetime = 2.4f;
        p.startSpeed = 760.0f;  // canvas pixels per second
        p.startSize = 18.0f;    // pixels
        p.rateOverTime = 0.0f;
        p.burstCount = 9;
        p.shapeRadius = 30.0f;
        p.gravityModifier = 110.0f;  // about a screen's fall in two seconds
        p.maxParticles = 16;
        p.useUnscaledTime = true;
        p.startColor = ItemColour(type);
        p.randomSeed = 7u + static_cast<std::uint32_t>(n++);
      }));
      // Two symbol pieces per burst, thrown only in the colour-blind palette.
      for (int k = 0; k < 2; ++k) {
        auto* piece = UiObject("ConfettiSymbol", root->transform(), AnchorPresets::TopCenter, origin, {40, 40}, false);
        auto* text = AddText(piece, ItemSymbolGlyph(type), 30, ItemColour(type));
        text->raycastTarget = false;
        symbols.push_back({Rect(piece), text, type, origin, {0.0f, 0.0f}, 0.0f});
      }
    }
  }
  auto* celebration = root->AddComponentWith<WinCelebration>([&](WinCelebration& w) {
    w.bursts = bursts;
    w.colours = colours;
    w.symbols = symbols;
    w.interval = 0.02f;
  });
  root->SetActive(true);
  return celebration;
}

}  // namespace content::ui
