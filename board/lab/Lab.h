#pragma once
// The designers' lab: builds a board from a board file in the current scene and runs the auto-sort
// on it, so a board's behaviour can be seen without playing up to it.
#include <iosfwd>
#include <string>
#include <vector>

#include "board/lab/BoardFile.h"
#include "engine/core/Ref.h"

namespace Main::Scripts::Sort {
class AlgoManager;
class AllNodes;
class Node;
class NodeSlot;
}  // namespace Main::Scripts::Sort

namespace lab {

struct LabBoard {
  BoardFile file;
  // Per shelf; empty where the shelf holds no node, or once its node is gone.
  std::vector<engine::Ref<Main::Scripts::Sort::Node>> nodes;
  Main::Scripts::Sort::AllNodes* registry = nullptr;
  Main::Scripts::Sort::AlgoManager* search = nullptr;

  // The shelf index and slot index of a slot, or {-1, -1}.
  std::pair<int, int> Locate(const Main::Scripts::Sort::NodeSlot* slot) const;
  // The board as a file again, the nodes' current contents included.
  BoardFile Snapshot() const;
  // Takes every object of the board out of the scene.
  void Destroy();
};

// Nodes are registered in shelf order; each node's neighbours are the nodes on its listed
// neighbour shelves. Also sets the match count. The search component is made but not yet started.
LabBoard BuildBoard(const BoardFile& file);

// `lab search FILE`: one new-input pass; prints one JSON object. Returns the exit code.
int RunSearch(const std::string& path, std::ostream& out, std::ostream& err);

// `lab play FILE`: the board with its move animation and node checks running, after one search with
// new input, on the game clock until it rests (no path playing and no clear for 3 s) or `seconds`
// have passed. Prints JSON lines: each path as it starts playing, each clear, then the final board
// in the board file's own format. Returns the exit code.
int RunPlay(const std::string& path, float seconds, unsigned seed, std::ostream& out, std::ostream& err);

}  // namespace lab
