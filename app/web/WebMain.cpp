// The game in a page: the same start as the desktop window, with its frames given to the
// browser's animation frame. Arguments come from the page's address (web/page.js):
//   --telemetry-url URL, --no-telemetry, --seed N.
// shelfsort_state() answers what a test (or the page) may read of the game, as JSON.
#include <emscripten/emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include <glm/vec3.hpp>
#include <nlohmann/json.hpp>

#include "board/Node.h"
#include "board/NodeAnimationManager.h"
#include "board/Shelf.h"
#include "board/ShelfManager.h"
#include "content/scenes/GameScene.h"
#include "content/scenes/HexScene.h"
#include "content/ui/ShellScenes.h"
#include "economy/GameEconomy.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneQuery.h"
#include "engine/core/Time.h"
#include "engine/io/Prefs.h"
#include "engine/render/Camera.h"
#include "frontend/Window.h"
#include "level/BookHolder.h"
#include "level/BookHolderHandler.h"
#include "level/GoalBar.h"
#include "level/TutorialManager.h"
#include "shell/PlayerPrefKeys.h"
#include "shell/SaveNotice.h"
#include "telemetry/OrvoBase.h"

namespace {
namespace sort = Main::Scripts::Sort;

nlohmann::json ScreenPoint(const glm::vec3& world) {
  const engine::Camera* cam = engine::Camera::main();
  if (!cam) return nullptr;
  const glm::vec3 p = cam->WorldToScreenPoint(world);
  return {{"x", p.x}, {"y", p.y}};
}

// A move a player could make now: a waiting node (the middle holder's first, the one the tutorial
// asks for) onto the free shelf nearest to it.
nlohmann::json NextMove() {
  auto* holders = sort::BookHolder::BookHolderHandler::Instance();
  auto* shelves = engine::FindObjectOfType<sort::Shelf::ShelfManager>();
  if (!holders || !shelves) return nullptr;
  for (int i : {1, 0, 2}) {
    auto* holder = holders->GetBookHolder(i);
    sort::Node* node = holder ? holder->GetNode() : nullptr;
    if (!node) continue;
    const glm::vec3 from = node->transform()->position();
    sort::Shelf::Shelf* best = nullptr;
    float bestDistance = 0;
    for (auto& s : shelves->Shelves()) {
      if (!s || !s->IsEmpty() || s->isLocked) continue;
      const glm::vec3 d = s->transform()->position() - from;
      const float distance = d.x * d.x + d.y * d.y + d.z * d.z;
      if (!best || distance < bestDistance) best = s.Get(), bestDistance = distance;
    }
    if (!best) continue;
    glm::vec3 to = best->transform()->position();
    to.y = 0.0f;  // the drag plane
    return {{"from", ScreenPoint(from + glm::vec3(0.5f, 0.3f, 0.0f))}, {"to", ScreenPoint(to)}};
  }
  return nullptr;
}

// The save notice the player sees: the store's, or the one on the screen (it takes it when shown).
std::string SaveNoticeText() {
  std::string notice = engine::PlayerPrefs::Notice_();
  if (!notice.empty()) return notice;
  auto* shown = engine::FindObjectOfType<SaveNotice>();
  return shown && shown->noticeText ? shown->noticeText->text : "";
}

std::string g_state;
}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE const char* shelfsort_state() {
  nlohmann::json s;
  s["frame"] = engine::Time::frameCount;
  engine::Scene* scene = engine::SceneManager::GetActiveScene();
  s["scene"] = scene ? scene->name() : "";
  s["screen"] = {{"width", engine::Screen::width}, {"height", engine::Screen::height}};
  s["level"] = PlayerPrefKeys::CurrentLevel();
  s["money"] = Quarn::Loft::Economy::GameEconomy::PlayerMoney();
  s["score"] = sort::Goal::GoalBar::CurrentGoal;
  s["tutorialFinished"] = PlayerPrefKeys::IsTutorialFinished();
  s["notice"] = SaveNoticeText();
  s["settled"] = sort::NodeAnimationManager::IsTotalAnimationEnded && sort::NodeAnimationManager::IsAllNodeAnimationEnded;
  int locked = 0, tutorialLocks = 0, shelfCount = 0;
  nlohmann::json lockPoints = nlohmann::json::array();  // where the tutorial's locks are drawn
  if (auto* shelves = engine::FindObjectOfType<sort::Shelf::ShelfManager>()) {
    for (auto& shelf : shelves->Shelves()) {
      if (!shelf) continue;
      ++shelfCount;
      locked += shelf->isLocked ? 1 : 0;
      tutorialLocks += shelf->isLocked && shelf->isTutorialLock ? 1 : 0;
      if (shelf->isTutorialLock) lockPoints.push_back(ScreenPoint(shelf->transform()->position()));
    }
  }
  s["tutorialLockPoints"] = lockPoints;
  s["shelves"] = shelfCount;
  s["lockedShelves"] = locked;
  s["tutorialLocks"] = tutorialLocks;
  auto* tutorial = engine::FindObjectOfType<sort::Tutorial_Scripts::TutorialManager>();
  s["tutorialRunning"] = tutorial && tutorial->IsRunning();
  s["nextMove"] = NextMove();
  g_state = s.dump();
  return g_state.c_str();
}

int main(int argc, char** argv) {
  engine::Application::SetAssetsPath("/assets");
  bool seeded = false;
  unsigned seed = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--no-telemetry") {
      content::ui::telemetryEnabled = false;
    } else if (arg == "--telemetry-url" && hasValue) {
      const std::string url = argv[++i];
      if (url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0) OrvoSDK::OrvoBase::baseUrl = url;
      else engine::Debug::LogWarning("--telemetry-url takes an http:// or https:// address; kept the default");
    } else if (arg == "--seed" && hasValue) {
      seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
      seeded = true;
    } else {
      engine::Debug::LogWarning("The page's argument \"" + arg + "\" is not known; ignored");
    }
  }
  engine::Random::InitState(seeded ? seed : std::random_device{}());
  content::RegisterGameScenes();
  content::ui::RegisterShellScenes();
  content::RegisterHexScenes();
  content::ui::StartGame();
  // The page sized the canvas; the window takes that size and follows it.
  return frontend::RunWindowed(frontend::WindowOptions{}, -1, "");
}
