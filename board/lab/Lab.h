#pragma once
// The designers' lab: builds a board from a board file in the current scene and runs the auto-sort
// on it, so a board's behaviour can be seen without playing up to it.
#include <functional>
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

// Seen by tests and tools that watch a play: the board once built, and every frame after.
struct PlayHooks {
  std::function<void(const LabBoard&)> built;
  std::function<void(const LabBoard&)> frame;
  // Once the board has come to rest, before it is taken down.
  std::function<void(const LabBoard&)> rested;
};

// `lab play FILE`: the board with its move animation and node checks running, after one search with
// new input, on the game clock until it rests (3 s after the last path ended, with no node clearing,
// sorting or going) or `seconds` have passed. Prints JSON lines: each path as it starts playing (its
// moves named by the shelves and slots they were found on), each clear (named by the node that
// cleared), then the final board in the board file's own format. Returns the exit code: 0 at rest,
// 2 for a board that cannot be read, 3 when the time ran out first (said on `err`).
int RunPlay(const std::string& path, float seconds, unsigned seed, std::ostream& out, std::ostream& err,
            const PlayHooks& hooks = {});

}  // namespace lab
