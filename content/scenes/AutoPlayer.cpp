#include "content/scenes/AutoPlayer.h"
#include "content/scenes/BoardLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <ostream>
#include <set>

#include "board/AllNodes.h"
#include "board/InputHandler.h"
#include "engine/io/AssetFaults.h"
#include "board/Node.h"
#include "board/NodeAnimationManager.h"
#include "board/NodeItem.h"
#include "board/NodeSlot.h"
#include "board/NodeStatus.h"
#include "board/Shelf.h"
#include "board/ShelfManager.h"
#include "board/NodeHelper.h"
#include "content/prefabs/ShelfPrefab.h"
#include "content/scenes/BotPlanner.h"
#include "content/scenes/GameScene.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneQuery.h"
#include "engine/core/ScriptedPointer.h"
#include "engine/core/Time.h"
#include "engine/io/Prefs.h"
#include "engine/render/Camera.h"
#include "level/BookHolder.h"
#include "level/BookHolderHandler.h"
#include "level/GoalBar.h"
#include "level/LevelData.h"
#include "level/ReferenceManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "shell/GameManager.h"
#include "shell/GameSettings.h"
#include "shell/InGameUI.h"
#include "shell/UIManager.h"

namespace content {

namespace {
namespace sort = Main::Scripts::Sort;
using Status = Main::Scripts::Input::NodeStatus::Status;

// Frames the finger takes from the node to the shelf, not counting the waits around the release.
constexpr int kDragFrames = 18;
constexpr int kResultFrames = 90;  // 1.5 s: longer than a score flight and its landing

// Indexed by the item type's number, in the same order as the codes in Ansi, so a new colour needs
// an entry in both and a higher clamp limit. Clamping keeps an unexpected value inside the table:
// 9 reads as 6, and 0 gives a blank.
char Letter(sort::NodeItemType t) { return " RBGYPO"[std::clamp(static_cast<int>(t), 0, 6)]; }
const char* Ansi(sort::NodeItemType t) {
  static const char* codes[] = {"", "\x1b[31m", "\x1b[34m", "\x1b[32m", "\x1b[33m", "\x1b[35m", "\x1b[38;5;208m"};
  return codes[std::clamp(static_cast<int>(t), 0, 6)];
}

// One letter per slot, with a dot for an empty one. Each letter is wrapped in colour codes and a
// reset, so the string is longer than the text it shows and its length can't be used to align
// columns.
std::string NodeText(const sort::Node* node) {
  std::string s;
  for (const auto& slot : node->nodeSlots) {
    const sort::NodeItem* item = slot ? slot->GetItem() : nullptr;
    if (!item) {
      s += '.';
      continue;
    }
    s += Ansi(item->nodeItemType);
    s += Letter(item->nodeItemType);
    s += "\x1b[0m";
  }
  return s;
}

// A set, so a colour counts once however many items of the node have it; Choose relies on this for
// its score.
std::set<sort::NodeItemType> Colours(const sort::Node* node) {
  std::set<sort::NodeItemType> out;
  for (const auto* item : node->GetAllItem()) out.insert(item->nodeItemType);
  return out;
}

// Over the middle of a resting node's pick-up box (its row runs along +X from its origin).
glm::vec3 GrabPoint(const sort::Node* node) {
  return node->transform()->position() + glm::vec3(2.0f * kSlotSpacing, 0.3f, 0.0f);
}

// The random bot's own generator (splitmix64), so that its draws neither take from nor follow the
// game's generator, and repeat on every platform.
class BotRandom {
 public:
  explicit BotRandom(unsigned seed) : state_(0x5eed0000u ^ (std::uint64_t{seed} << 17)) {}
  // Uniform in [0, n) for n >= 1.
  std::size_t Below(std::size_t n) {
    state_ += 0x9e3779b97f4a7c15ull;
    std::uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    z ^= z >> 31;
    return static_cast<std::size_t>(z % n);
  }

 private:
  std::uint64_t state_;
};

using Refused = std::set<std::pair<const void*, const void*>>;  // (node, shelf) drops that did not take
using Choice = std::pair<sort::Node*, sort::Shelf::Shelf*>;

class Bot {
 public:
  Bot(const AutoPlayOptions& o, std::ostream& out) : options_(o), out_(out), random_(o.seed) {}

  LevelResult PlayLevel(int level) {
    LevelResult r;
    r.level = level;
    if (options_.throughGame) {
      if (!ReachLevelScene()) {
        r.reason = "time";
        return r;
      }
      r.level = engine::PlayerPrefs::GetInt("CurrentLevel", level);
      r.board = engine::SceneManager::GetActiveScene()->name();
    } else {
      engine::PlayerPrefs::SetInt("CurrentLevel", level);
      r.board = options_.sceneForLevel ? options_.sceneForLevel(level) : SceneForLevel(level);
      engine::SceneManager::LoadSceneNow(r.board);
    }
    const double start = engine::Time::timeAsDouble();
    if (auto* refs = sort::ReferenceManager::Instance(); refs && refs->leveData) {
      // The record's own number: positions shift once the tutorials leave the list.
      if (const sort::Randomizer::LevelData* data = refs->GetCurrentLevelData()) r.record = data->levelIndex - 1;
    }
    if (options_.onLevelLoaded) options_.onLevelLoaded(level);
    Step(2);
    if (auto* input = Main::Scripts::Input::InputHandler::Instance()) input->SetCanHandleTrue();

    Refused refused;
    // A broken content asset ends the play: no level can be finished on it.
    while (!Outcome() && !engine::AssetFaults::Any() && engine::Time::timeAsDouble() - start < options_.maxLevelSeconds) {
      if (!Ready(r.placements == 0)) {
        Step(1);
        continue;
      }
      auto [node, shelf] = Choose(refused);
      if (!node) {
        Step(6);  // nothing fits: the loss rule decides once the board rests
        continue;
      }
      if (Drop(node, shelf)) {
        ++r.placements;
        refused.clear();
        WaitSettled();
        if (options_.bot == "planner") {
          WaitAtRest();
          if (foreseen_ && SameContents(*foreseen_, ReadPlanBoard(Shelves()))) ++r.foreseen;
        }
        foreseen_.reset();
        if (options_.boardText) PrintBoard(level, r.placements);
        if (options_.onPlacement) options_.onPlacement(level, r.placements);
      } else {
        refused.insert({node, shelf});
      }
    }
    // The result shows for a moment, as it would to a person: the last flights land on the goal bar.
    if (Outcome()) Step(kResultFrames);
    auto* ui = Quarn::Loft::UI::UIManager::Instance();
    r.won = ui && ui->HasWon();
    r.reason = r.won ? "" : (Outcome() ? "no fit" : "time");
    r.score = static_cast<int>(sort::Goal::GoalBar::CurrentGoal);
    r.seconds = engine::Time::timeAsDouble() - start;
    if (options_.throughGame && Outcome()) PressResultButton(r.won);
    return r;
  }

  // Waits (at most a minute of game time) for a level's scene with its in-game UI started.
  bool ReachLevelScene() const {
    const double limit = engine::Time::timeAsDouble() + 60.0;
    while (engine::Time::timeAsDouble() < limit) {
      auto* panel = engine::FindObjectOfType<Quarn::Loft::UI::InGame::InGameUI>();
      // The test for no outcome keeps the finished scene of the previous level, still up for some
      // frames after its button was tapped, from being taken for the next one.
      if (panel && panel->IsStarted() && !Outcome() && sort::BookHolder::BookHolderHandler::Instance()) return true;
      Step(1);
    }
    return false;
  }

  // Taps Continue after a win, Retry after a loss, once the button shows, and lets the scene go.
  void PressResultButton(bool won) const {
    const double limit = engine::Time::timeAsDouble() + 30.0;
    while (engine::Time::timeAsDouble() < limit) {
      auto* panel = engine::FindObjectOfType<Quarn::Loft::UI::InGame::InGameUI>();
      engine::ui::Button* button = panel ? (won ? panel->TapToContinueButton() : panel->TapToRetryButton()) : nullptr;
      auto* graphic = button ? button->GetComponent<engine::ui::Graphic>() : nullptr;
      // The button can exist before it is shown, so it is tapped only once it is active in the
      // hierarchy. If that does not happen within 30 seconds of game time, the method returns
      // without a tap.
      if (graphic && button->gameObject()->activeInHierarchy()) {
        engine::ScriptedPointer pointer;
        pointer.TapAt(graphic->ScreenRect().center()).Wait(2);
        pointer.Play();
        return;
      }
      Step(1);
    }
  }

 private:
  static bool Outcome() {
    auto* ui = Quarn::Loft::UI::UIManager::Instance();
    return ui && ui->IsContinueOrFailed();
  }

  // Runs the frame observer after every tick. Ticking the engine directly would hide those frames
  // from the observer, which is why Drop passes the same callback to the drag.
  void Step(int frames) const {
    for (int i = 0; i < frames; ++i) {
      engine::Engine::Tick();
      if (options_.onFrame) options_.onFrame();
    }
  }

  // No path playing (none has played before the first placement), no clear in the last moments,
  // the finger free and a node waiting.
  static bool Ready(bool firstPlacement) {
    // The flag is static and no path has set it before the first placement, so testing it then
    // could hold the bot back for the whole level.
    if (!firstPlacement && !sort::NodeAnimationManager::IsTotalAnimationEnded) return false;
    if (!sort::NodeAnimationManager::IsAllNodeAnimationEnded) return false;
    if (auto* input = Main::Scripts::Input::InputHandler::Instance(); input && input->IsHandling()) return false;
    return !Waiting().empty();
  }

  // Takes nodes from holders 0 to 2, in that order, and leaves out those that are not stationary,
  // so an empty result can mean that nodes are still on the move.
  static std::vector<sort::Node*> Waiting() {
    std::vector<sort::Node*> nodes;
    auto* holders = sort::BookHolder::BookHolderHandler::Instance();
    if (!holders) return nodes;
    for (int i = 0; i < 3; ++i) {
      auto* h = holders->GetBookHolder(i);
      sort::Node* n = h ? h->GetNode() : nullptr;
      if (n && n->Status() && n->Status()->nodeStatus == Status::Stationary) nodes.push_back(n);
    }
    return nodes;
  }

  static std::vector<sort::Shelf::Shelf*> Shelves() {
    std::vector<sort::Shelf::Shelf*> out;
    // A level's scene has one shelf manager: the one found stays the answer while it lives and is
    // active (a search over every component was most of the bot's time).
    static engine::Ref<sort::Shelf::ShelfManager> found;
    if (!found || !found->gameObject()->activeInHierarchy()) found = engine::FindObjectOfType<sort::Shelf::ShelfManager>();
    if (auto* m = found.Get())
      for (const auto& s : m->Shelves())
        if (s) out.push_back(s.Get());
    return out;
  }

  Choice Choose(const Refused& refused) {
    if (options_.bot == "random") return ChooseRandom(refused);
    if (options_.bot == "planner") return ChoosePlanned(refused);
    return ChooseGreedy(refused);
  }

  // The first waiting node (in holder order) that some free shelf takes, onto one of those shelves
  // drawn at random.
  Choice ChooseRandom(const Refused& refused) {
    const auto shelves = Shelves();
    for (sort::Node* node : Waiting()) {
      std::vector<sort::Shelf::Shelf*> fits;
      for (sort::Shelf::Shelf* shelf : shelves)
        if (shelf->CanNodePlace(node) && !refused.count({node, shelf})) fits.push_back(shelf);
      if (!fits.empty()) return {node, fits[random_.Below(fits.size())]};
    }
    return {nullptr, nullptr};
  }

  // The board as the planner reads it: shelves in the manager's order, placed nodes in the search's.
  static PlanBoard ReadPlanBoard(const std::vector<sort::Shelf::Shelf*>& shelves) {
    PlanBoard board;
    board.matchCount = sort::NodeHelper::MatchCount;
    board.score = sort::Goal::GoalBar::CurrentGoal;
    if (auto* refs = sort::ReferenceManager::Instance(); refs && refs->leveData)
      if (const sort::Randomizer::LevelData* data = refs->GetCurrentLevelData()) board.goal = data->goal;
    std::map<const void*, int> shelfIndex;
    for (std::size_t i = 0; i < shelves.size(); ++i) shelfIndex[shelves[i]] = static_cast<int>(i);
    for (sort::Shelf::Shelf* s : shelves) {
      PlanShelf p;
      p.capacity = s->capacity;
      p.locked = s->isLocked;
      p.lockScore = static_cast<float>(s->score);
      p.tutorialLock = s->isTutorialLock;
      for (const auto& n : s->NeighbourShelves())
        if (auto it = shelfIndex.find(n.Get()); n && it != shelfIndex.end()) p.neighbours.push_back(it->second);
      board.shelves.push_back(std::move(p));
    }
    auto* registry = sort::AllNodes::Instance();
    if (!registry) return board;
    std::map<const void*, int> shelfOfNode;
    for (std::size_t i = 0; i < shelves.size(); ++i)
      if (sort::Node* n = shelves[i]->ShelfNode()) shelfOfNode[n] = static_cast<int>(i);
    std::vector<sort::Node*> placed;
    for (const auto& ref : registry->allPlacedNodeList) {
      sort::Node* node = ref.Get();
      auto it = shelfOfNode.find(node);
      if (!node || it == shelfOfNode.end()) continue;
      PlanNode p;
      p.shelf = it->second;
      for (const auto& slot : node->nodeSlots) {
        const sort::NodeItem* item = slot ? slot->GetItem() : nullptr;
        p.slots.push_back(item ? static_cast<std::int8_t>(item->nodeItemType) : std::int8_t{0});
      }
      board.shelves[static_cast<std::size_t>(p.shelf)].node = static_cast<int>(board.nodes.size());
      board.nodes.push_back(std::move(p));
      placed.push_back(node);
    }
    // Each node's own neighbour list, as the search will read it.
    for (std::size_t i = 0; i < placed.size(); ++i)
      for (const auto& n : placed[i]->neighbourNodeList) {
        auto at = std::find(placed.begin(), placed.end(), n.Get());
        if (n && at != placed.end()) board.nodes[i].neighbours.push_back(static_cast<int>(at - placed.begin()));
      }
    return board;
  }

  // The placement that leaves the best board after its auto-sort (BotPlanner); the greedy choice
  // when the planner's pick was refused before.
  Choice ChoosePlanned(const Refused& refused) {
    const auto shelves = Shelves();
    const auto waiting = Waiting();
    std::vector<std::vector<std::int8_t>> items;
    for (sort::Node* node : waiting) {
      std::vector<std::int8_t> colours;
      for (const auto* item : node->GetAllItem()) colours.push_back(static_cast<std::int8_t>(item->nodeItemType));
      items.push_back(std::move(colours));
    }
    PlanBoard board = ReadPlanBoard(shelves);
    const PlanChoice plan = PlanPlacement(board, items);
    if (plan.waiting < 0) return {nullptr, nullptr};
    SimulatePlacement(board, items[static_cast<std::size_t>(plan.waiting)], plan.shelf);
    foreseen_ = std::move(board);
    Choice c{waiting[static_cast<std::size_t>(plan.waiting)], shelves[static_cast<std::size_t>(plan.shelf)]};
    if (!c.second->CanNodePlace(c.first) || refused.count({c.first, c.second})) return ChooseGreedy(refused);
    return c;
  }

  // The waiting node and free shelf whose neighbours share the most colours with it (the first such
  // pair in holder and shelf order).
  static Choice ChooseGreedy(const Refused& refused) {
    Choice best{nullptr, nullptr};
    int bestScore = -1;
    // One look-up for every waiting node: nothing changes while the bot weighs them, and the search
    // over every object was most of the bot's time.
    const auto shelves = Shelves();
    for (sort::Node* node : Waiting()) {
      auto colours = Colours(node);
      for (sort::Shelf::Shelf* shelf : shelves) {
        if (!shelf->CanNodePlace(node) || refused.count({node, shelf})) continue;
        int score = 0;
        for (sort::Node* n : shelf->GetNeighbourNodes())
          for (auto c : Colours(n)) score += colours.count(c) ? 1 : 0;
        if (score > bestScore) bestScore = score, best = {node, shelf};
      }
    }
    return best;
  }

  bool Drop(sort::Node* node, sort::Shelf::Shelf* shelf) const {
    return DragNodeOntoShelf(node, shelf, [this] {
      if (options_.onFrame) options_.onFrame();
    });
  }

  void WaitSettled() {
    const double limit = engine::Time::timeAsDouble() + 60.0;
    // Two frames first, so that the animations a placement sets off can begin before their flags
    // are read.
    Step(2);
    while (!Outcome() && engine::Time::timeAsDouble() < limit &&
           !(sort::NodeAnimationManager::IsTotalAnimationEnded && sort::NodeAnimationManager::IsAllNodeAnimationEnded))
      Step(1);
  }

  // Shelf by shelf the same node contents.
  static bool SameContents(const PlanBoard& a, const PlanBoard& b) {
    if (a.shelves.size() != b.shelves.size()) return false;
    for (std::size_t i = 0; i < a.shelves.size(); ++i) {
      const int x = a.shelves[i].node, y = b.shelves[i].node;
      if ((x < 0) != (y < 0)) return false;
      if (x >= 0 && a.nodes[static_cast<std::size_t>(x)].slots != b.nodes[static_cast<std::size_t>(y)].slots) return false;
    }
    return true;
  }

  // The planner reads the board it weighs: it waits until the search has given up finding more
  // (the event the loss rule listens to) and no node is clearing, packing or going (a minute at most).
  void WaitAtRest() {
    bool ended = false;
    engine::Subscriptions subs;
    subs.Add(sort::NodeAnimationManager::AnimationEndedAction, [&] { ended = true; });
    const double limit = engine::Time::timeAsDouble() + 60.0;
    auto settling = [] {
      for (sort::Shelf::Shelf* s : Shelves())
        if (sort::Node* n = s->ShelfNode(); n && n->IsSettling()) return true;
      return false;
    };
    while (!Outcome() && engine::Time::timeAsDouble() < limit && (!ended || settling())) Step(1);
  }

  void PrintBoard(int level, int placement) {
    out_ << "  level " << level << " placement " << placement << ":";
    for (sort::Shelf::Shelf* s : Shelves()) {
      out_ << "  " << s->gameObject()->name << "[";
      // A locked shelf shows the score on its lock, a filled one its node, and a free one an
      // underscore per place, so capacity 4 prints as ____.
      if (s->isLocked) out_ << "locked " << s->score;
      else if (sort::Node* n = s->ShelfNode()) out_ << NodeText(n);
      else out_ << std::string(static_cast<std::size_t>(s->capacity), '_');
      out_ << "]";
    }
    out_ << "  holders:";
    for (sort::Node* n : Waiting()) out_ << " " << NodeText(n);
    out_ << "\n";
  }

  const AutoPlayOptions& options_;
  std::ostream& out_;
  BotRandom random_;
  std::optional<PlanBoard> foreseen_;  // the planner's board after its last placement, as foreseen
};

}  // namespace

const std::vector<std::string>& BotNames() {
  static const std::vector<std::string> names{"random", "greedy", "planner"};
  return names;
}

bool IsBotName(const std::string& name) {
  return std::find(BotNames().begin(), BotNames().end(), name) != BotNames().end();
}

bool DragNodeOntoShelf(sort::Node* node, sort::Shelf::Shelf* shelf, const std::function<void()>& eachFrame) {
  engine::Camera* cam = engine::Camera::main();
  if (!cam) return false;
  // Frames run between here and the final check, and the node may be gone by then, so it is tested
  // through a reference instead of the raw pointer.
  engine::Ref<sort::Node> ref(node);
  // The finger goes over the shelf's middle, on the drag plane; the handler's offset then brings the
  // node's casts over the shelf.
  glm::vec3 onPlane = shelf->transform()->position();
  onPlane.y = 0.0f;
  engine::ScriptedPointer pointer;
  pointer.PressAt(cam->WorldToScreenPoint(GrabPoint(node)))
      .DragTo(cam->WorldToScreenPoint(onPlane), kDragFrames)
      .Wait(2)
      .Release()
      .Wait(2);
  // Each pointer frame is fed before the tick that reads it. The drag ticks the engine itself, so
  // observers see its frames only through eachFrame.
  while (pointer.FeedNextFrame()) {
    engine::Engine::Tick();
    if (eachFrame) eachFrame();
  }
  return ref && shelf->ShelfNode() == ref.Get();
}

std::string SceneForLevel(int level) {
  // The game's own choice, so that the bot plays each level where a player would.
  if (auto settings = Quarn::Loft::GameSettings::SelectedSceneLoadSettings(); settings && !settings->gameSceneList.empty())
    return Quarn::Loft::SceneManagement::GameManager::SceneNameForLevel(*settings, level);
  const auto boards = BoardNames();  // tutorial first, then the game boards
  const int tutorials = 1;
  const int games = static_cast<int>(boards.size()) - tutorials;
  if (level <= tutorials) return GameSceneName(boards[static_cast<std::size_t>(std::max(level, 1) - 1)]);
  int r = (level - tutorials) % games;
  int index = r == 0 ? games - 1 : r - 1;
  return GameSceneName(boards[static_cast<std::size_t>(tutorials + index)]);
}

std::optional<Main::Scripts::Sort::Randomizer::LevelDataReader::BoardLimits> BoardLimitsOfLevel(int level) {
  const std::string scene = SceneForLevel(level);
  const std::string prefix = GameSceneName("");
  if (scene.rfind(prefix, 0) != 0) return std::nullopt;
  const auto layout = LoadBoardLayout(scene.substr(prefix.size()));
  if (!layout) return std::nullopt;
  Main::Scripts::Sort::Randomizer::LevelDataReader::BoardLimits limits;
  for (const auto& shelf : layout->shelves) {
    limits.largestShelf = std::max(limits.largestShelf, shelf.capacity);
    if (shelf.isLocked && !shelf.isTutorialLock) limits.highestLock = std::max(limits.highestLock, static_cast<float>(shelf.score));
    if (!shelf.isLocked && !shelf.isWithNode) limits.openAtStart.push_back(shelf.capacity);
  }
  return limits;
}

std::vector<LevelResult> AutoPlay(const AutoPlayOptions& options, std::ostream& out) {
  if (!IsBotName(options.bot)) {
    out << "no bot named \"" << options.bot << "\"\n";
    return {};
  }
  if (!options.throughGame) engine::Random::InitState(options.seed);  // a launch seeds it before the splash
  RegisterGameScenes();
  Bot bot(options, out);
  std::vector<LevelResult> results;
  const int first = std::max(options.firstLevel, 1);
  for (int level = first; level < first + options.levels && !engine::AssetFaults::Any(); ++level) {
    LevelResult r = bot.PlayLevel(level);
    char line[200];
    std::snprintf(line, sizeof line, "level %d (record %d, %s): %s, score %d, placements %d, time %.1f s\n", r.level,
                  r.record + 1, r.board.c_str(), r.won ? "won" : ("lost, " + r.reason).c_str(), r.score, r.placements,
                  r.seconds);
    out << line;
    results.push_back(std::move(r));
  }
  for (const engine::AssetFault& f : engine::AssetFaults::All())
    out << "stopped: broken content asset \"" << f.asset << "\": " << f.problem << "\n";
  // Win rate per level record (levels cycle over the records).
  std::map<int, std::pair<int, int>> perRecord;
  int wins = 0;
  for (const auto& r : results) {
    auto& [won, played] = perRecord[r.record];
    won += r.won ? 1 : 0;
    ++played;
    wins += r.won ? 1 : 0;
  }
  out << "summary: " << wins << " of " << results.size() << " levels won by the " << options.bot << " bot\n";
  for (const auto& [record, wp] : perRecord)
    out << "  record " << record + 1 << ": " << wp.first << "/" << wp.second << " won\n";
  return results;
}

}  // namespace content
