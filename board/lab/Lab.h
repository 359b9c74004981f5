#pragma once
// The designers' lab: builds a board from a board file in the current scene and runs the auto-sort
// on it, so a board's behaviour can be seen without playing up to it.
#include <iosfwd>
#include <string>
#include <vector>

#include "board/lab/BoardFile.h"

namespace Main::Scripts::Sort {
class AlgoManager;
class AllNodes;
class Node;
class NodeSlot;
}  // namespace Main::Scripts::Sort

namespace lab {

struct LabBoard {
  BoardFile file;
  std::vector<Main::Scripts::Sort::Node*> nodes;  // per shelf, null where the shelf holds no node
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

}  // namespace lab
