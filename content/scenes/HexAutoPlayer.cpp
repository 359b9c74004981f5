/*
 * Plays a hex board without a person: it loads the board's scene, finds the grid, tray, search and
 * camera in it, then keeps picking a waiting node and a free cell, taps both and lets the game
 * run. The taps go through the scene's own input, so a placement counts only once the cell reports
 * the node. Moves and scores arrive separately, through a handler on PathSelectedAction that fills
 * the same result while frames tick. After the loop it checks the board and reads the end card.
 */
#include "content/scenes/HexAutoPlayer.h"

#include <ostream>
#include <string>
#include <vector>

#include "content/scenes/HexScene.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneQuery.h"
#include "engine/core/ScriptedPointer.h"
#include "engine/render/Camera.h"
#include "engine/ui/Text.h"
#include "hexsort/Algorithm.h"
#include "hexsort/GridHandler.h"
#include "hexsort/Node.h"
#include "hexsort/NodeAnimationManager.h"
#include "hexsort/NodeHandler.h"
#include "hexsort/NodeSlotHelpers.h"
#include "hexsort/NodeTray.h"

namespace content {

namespace {
namespace hex = Main::Scripts::CairnSortAlgorithm;
using hex::Scripts::Node::Base::Node;

// Caps one wait at 36000 frames, so a search or an animation that does not finish cannot hang the
// run; play goes on after it.
constexpr int kMaxRestFrames = 60 * 600;

// Goes through the node's cellHandler; a null node, or one without a cell, gives "(tray)".
std::string Coordinate(const Node* node) {
  const auto* cell = node && node->cellHandler ? node->cellHandler->GridCell() : nullptr;
  if (!cell) return "(tray)";
  return "(" + std::to_string(cell->gridCoordinate.x) + "," + std::to_string(cell->gridCoordinate.y) + ")";
}

// One mark per slot, parted by spaces, such as "R . B". A full slot's itemData is the index into
// the letters, so their order must follow the item type's values, with the blank at 0.
std::string Colours(const hex::Scripts::Node::Data::NodeData& data) {
  std::string s;
  for (const auto& slot : data.nodeSlotData->slots) {
    if (!s.empty()) s += ' ';
    s += slot->IsFull() ? std::string(1, " RBGYPO"[static_cast<int>(slot->itemData)]) : std::string(".");
  }
  return s;
}

// A missing search or animation counts as resting, which is why the scene check in HexAutoPlay can
// do without the animation manager.
bool Resting(const hex::Algorithm* algorithm, const hex::Scripts::Node::Base::NodeAnimationManager* animation) {
  return !(algorithm && algorithm->IsSearching()) && !(animation && animation->IsPlaying());
}
}  // namespace

HexAutoPlayResult HexAutoPlay(const HexAutoPlayOptions& options, std::ostream& out) {
  HexAutoPlayResult result;
  // Seeded before the scene loads, so draws made while it builds and deals follow the seed as well
  // as the picks below.
  engine::Random::InitState(options.seed);
  RegisterHexScenes();
  engine::SceneManager::LoadSceneNow(HexSceneName(options.mask));
  engine::Engine::RunFrames(3);  // the tray fills and its nodes deal their items

  auto* grid = hex::Scripts::Grid::Controller::GridHandler::Instance();
  auto* tray = engine::FindObjectOfType<hex::Scripts::Node::Controller::NodeTray>();
  auto* algorithm = engine::FindObjectOfType<hex::Algorithm>();
  auto* animation = engine::FindObjectOfType<hex::Scripts::Node::Base::NodeAnimationManager>();
  auto* handler = hex::Scripts::Node::Controller::NodeHandler::Instance();
  engine::Camera* camera = engine::Camera::main();
  if (!grid || !tray || !algorithm || !camera || !handler) {
    out << "hex board " << options.mask << ": the scene is incomplete\n";
    return result;
  }
  result.cells = static_cast<int>(grid->GeneratedTiles().size());
  out << "hex board " << options.mask << ", seed " << options.seed << ": " << result.cells << " cells\n";

  int placement = 0;
  int idleFrames = 0;
  engine::Subscriptions subscriptions;
  // Holds locals by reference, so it must not outlive this call. It prints the latest placement
  // number, which in an impatient run may be later than the placement that led to the path.
  subscriptions.Add(hex::Algorithm::PathSelectedAction, [&](std::shared_ptr<hex::Path> path) {
    if (!path) return;
    const auto& moves = path->GetSubPathList();
    out << "  path after placement " << placement << ": " << moves.size() << " moves, score " << path->GetPathScore();
    for (std::size_t i = 0; i < moves.size(); ++i) {
      const hex::SubPath& m = *moves[i];
      out << (i == 0 ? ": " : "; ") << hex::Scripts::Item::Data::ItemTypeName(m.selectedItemData) << ' '
          << Coordinate(handler->GetNode(*m.fromNodeData)) << "->" << Coordinate(handler->GetNode(*m.targetNodeData))
          << (m.isSwitch ? " switch " : " transfer ") << m.subPathScore;
    }
    out << '\n';
    if (!moves.empty()) ++result.pathsWithMoves;
    result.moves += static_cast<int>(moves.size());
    result.totalScore += path->GetPathScore();
  });

  auto waitForRest = [&] {
    for (int f = 0; f < kMaxRestFrames && !Resting(algorithm, animation); ++f) engine::Engine::Tick();
  };
  while (true) {
    std::vector<hex::Scripts::Grid::Base::GridCell*> free;
    for (const auto& cell : grid->GeneratedTiles())
      if (cell && !cell->isFull) free.push_back(cell.Get());
    if (free.empty()) break;
    std::vector<Node*> waiting;
    for (std::size_t k = 0; k < tray->places.size(); ++k)
      if (Node* n = tray->Waiting(k); n && n->IsInitialized()) waiting.push_back(n);
    if (waiting.empty()) {
      // Waits out 600 empty frames in a row, then gives up on the next; a round with a waiting
      // node sets the count back to 0.
      if (++idleFrames > 600) {
        out << "  no node waits in the tray; stopping\n";
        break;
      }
      engine::Engine::Tick();
      continue;
    }
    idleFrames = 0;
    // Both draws serve as indexes, so Range has to leave out its upper bound. The node is drawn
    // before the cell; swapping the two changes the game a seed gives.
    Node* node = waiting[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(waiting.size())))];
    auto* cell = free[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(free.size())))];
    ++placement;
    out << "placement " << placement << ": node [" << Colours(*node->data) << "] on "
        << cell->gameObject()->name << '\n';
    engine::ScriptedPointer pointer;
    pointer.TapAt(camera->WorldToScreenPoint(node->transform()->position() + glm::vec3(0.0f, 0.15f, 0.0f)));
    pointer.TapAt(camera->WorldToScreenPoint(cell->transform()->position()));
    pointer.Play();
    // The cell must hold this very node, not just be full. The result's count is raised only past
    // this check, so taps that fail are not counted.
    if (!cell->isFull || cell->CellNode() != node) {
      out << "  the taps did not seat the node; stopping\n";
      break;
    }
    result.placements = placement;
    // Leaves before the final wait and checks, so boardFull and endCardShown stay false on this
    // way out.
    if (options.stopAfter > 0 && placement >= options.stopAfter) return result;
    if (options.impatientFrames > 0) {
      engine::Engine::RunFrames(options.impatientFrames);
      continue;
    }
    waitForRest();
    if (options.onRest) options.onRest(placement);
  }
  waitForRest();
  // An impatient run skips the call after each placement, so its observer gets this single one,
  // with the last placement's number.
  if (options.impatientFrames > 0 && options.onRest) options.onRest(placement);
  result.boardFull = true;
  for (const auto& cell : grid->GeneratedTiles())
    if (cell && !cell->isFull) result.boardFull = false;
  out << (result.boardFull ? "board full" : "board not full") << " after " << result.placements << " placements: "
      << result.pathsWithMoves << " paths with moves, " << result.moves << " moves, total score " << result.totalScore
      << '\n';
  // The game's end card, as the player would see it.
  engine::Engine::Tick();
  auto* canvas = engine::GameObject::Find(kHexCanvas);
  auto* card = canvas ? canvas->transform()->Find(kHexEndCard) : nullptr;
  // The card is in the scene from the start, so finding it is not enough: it must also be active.
  result.endCardShown = card && card->gameObject()->activeInHierarchy();
  if (result.endCardShown) {
    auto text = [&](const char* name) {
      auto* t = card->Find(std::string("Card/") + name);
      auto* label = t ? t->gameObject()->GetComponent<engine::ui::Text>() : nullptr;
      return label ? label->text : std::string();
    };
    out << "end card: " << text(kHexEndScoreText) << ", " << text(kHexEndBestText) << '\n';
  }
  return result;
}

}  // namespace content
