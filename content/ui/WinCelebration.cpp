#include "content/ui/WinCelebration.h"

#include "content/prefabs/BoardPrefabs.h"
#include "content/ui/UiBuild.h"
#include "shell/LevelManager.h"

namespace content::ui {

void WinCelebration::OnEnable() {
  _subscriptions.Clear();
  _subscriptions.Add(Quarn::Loft::SceneManagement::LevelManager::LevelComplete, [this] { Celebrate(); });
}

void WinCelebration::OnDisable() { _subscriptions.Clear(); }

void WinCelebration::Celebrate() { StartCoroutine(CelebrateRoutine()); }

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
    }
  }
  auto* celebration = root->AddComponentWith<WinCelebration>([&](WinCelebration& w) {
    w.bursts = bursts;
    w.colours = colours;
    w.interval = 0.02f;
  });
  root->SetActive(true);
  return celebration;
}

}  // namespace content::ui
