#pragma once
// The auto-sort search. It tries moves of same-coloured items into empty slots between neighbouring
// nodes on the board model, keeps the best move per filled slot, undoes every trial and hands the
// best path to the move animation through FoundPath.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "board/Node.h"
#include "board/NodeSlot.h"
#include "board/Path.h"
#include "board/SearchKernel.h"
#include "board/SubPath.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace Main::Scripts::Sort {

class AlgoManager : public engine::Component {
 public:
  using NodeList = std::vector<engine::Ref<Node>>;

  static constexpr std::int32_t MaxLoopCount = 50000;
  static constexpr std::int32_t PathCountFoundZeroFailCheckMaxCap = 3;
  static constexpr std::int32_t DuplicateFoundMaxCap = 2;

  // Authored; becomes NodeHelper::MatchCount on the first frame.
  std::int32_t matchCount = 5;
  // Authored: the neighbour visits one search may make in a frame before it goes on in the next
  // (0: no limit). Checked between passes. A search on the mirror is one pass's work (the passes
  // that follow it are the same); passes that run on the objects, at the visit cap, count a pass's
  // visits each. Far above what a board of a level needs (at most ~13 000 for 15 shelves of 7),
  // so only the lab's large boards with many tired books are spread over frames.
  std::int32_t searchWorkPerFrame = 50000;
  // Authored: passes run on a mirror of the board (SearchKernel) where it can model the board;
  // off, every pass runs on the objects.
  bool useSearchKernel = true;

  // true once per placement; false from the registry's periodic pass and from the visit cap.
  static inline engine::Event<bool> NodePlacedAction;
  // Raised at the end of every pass that runs, also with an empty path.
  static inline engine::Event<std::shared_ptr<Path>> FoundPath;
  // Neighbour slots examined since the last reset (done by the animation and the registry).
  static inline std::int32_t CurrentLoopCount = 0;

  // A search is under way: a pass is running (the board may carry its trial moves), or a search
  // spread over frames has not ended. A path found by a pass that re-entered the search at the
  // visit cap is raised now; it was found on that trial board and is not played (the outer pass
  // raises its own path when its trials are undone). Nothing acts on a search that has not ended.
  static bool IsSearching() { return _searchDepth > 0; }

  // Non-empty best paths since the last new input; compared as objects.
  std::vector<std::shared_ptr<Path>> previousPathList;
  std::int32_t duplicateMoveFoundCount = 0;

  void OnEnable() override;
  // A search spread over frames that has not ended is dropped: it raises nothing.
  void OnDisable() override;
  void Start() override;
  // Goes on with a search spread over frames.
  void Update() override;

  void MainLoop(bool isNewInput);
  // With `at`, the pass goes on from there (where the mirror stopped, right after a re-entry).
  void InnerLoop(const NodeList& nodeList, Path& path, const SearchKernel::Cursor* at = nullptr);
  void SelectedNodeLoop(const NodeList& nodeList, Node* selectedNode, Path& path,
                        const SearchKernel::Cursor* at = nullptr);
  void LoopNeighbourList(const NodeList& nodeList, Node& selectedNode, NodeSlot& selectedNodeSlot,
                         std::int32_t neighbourListCount, Path& path);
  std::pair<MatchType, bool> MatchFound(Node& selectedNode, Node& selectedNeighbourNode, NodeSlot& selectedNodeSlot,
                                        NodeSlot& selectedNeighbourNodeSlot, Path& neighbourPath);

  // Trial moves: made, scored, recorded in `neighbourPath` and taken back.
  static void TransferToSelectedEmptySlot(Node& selectedNode, Node& selectedNeighbourNode, NodeSlot& selectedNodeSlot,
                                          NodeSlot& selectedNeighbourNodeSlot, Path& neighbourPath,
                                          bool isMultipleScore);
  static void TransferToNeighbourEmptySlot(Node& selectedNode, Node& selectedNeighbourNode, NodeSlot& selectedNodeSlot,
                                           NodeSlot& selectedNeighbourNodeSlot, Path& neighbourPath,
                                           bool isMultipleScore);

  // Highest score; ties go to the candidate recorded last. Null for no candidate.
  static const SubPath* GetBestNeighbourLoopSubPath(const Path& bestNeighbourPath);
  // Highest total; ties go to the later path; the last one when all are empty.
  static std::shared_ptr<Path> GetBestPath(const std::vector<std::shared_ptr<Path>>& pathList);

  // Makes a recorded move on the model. A move that would overwrite an item, or that has nothing
  // to move, is not made (answers false).
  static bool ApplySubPathStep(const SubPath& subPath);
  // Undoes the moves, last first; false when a step could not be undone (the board changed under it).
  static bool ReverseAllSelectedPath(const Path& path);
  static bool ApplyReverseSubPathStep(const SubPath& subPath);

  static void ResetStatics_();

 private:
  Path& NeighbourPathAtDepth();
  // An empty path for a pass: a kept one no longer held elsewhere, or a new one that is kept.
  std::shared_ptr<Path> FreshPath();

  static inline std::int32_t _searchDepth = 0;
  std::int32_t _pathCountFoundZeroFailCheck = 0;
  bool _duplicateMoveFound = false;

  engine::Subscriptions _subscriptions;
  // One candidate buffer per depth of re-entry, reused so that the innermost loop never allocates.
  std::vector<std::unique_ptr<Path>> _neighbourPaths;
  std::size_t _depth = 0;
  // One candidate path: found on the mirror (its moves in `moves`) or on the objects (`path`).
  struct PassRecord {
    std::shared_ptr<Path> path;
    std::size_t begin = 0, end = 0;
    std::int32_t score = 0;
    // The board-move count at its start: a pass is good for the board only when nothing moved
    // books for real between its start and the end of the last pass, and its trials were all undone.
    std::uint64_t movesAtStart = 0;
    bool restored = true;
  };
  // What one MainLoop works on, kept per depth of re-entry (a pass may start a search inside it),
  // so that a search reuses the storage of the last one.
  struct MainLoopScratch {
    NodeList nodes;
    SearchKernel kernel;
    bool kernelReady = false;
    std::vector<SearchKernel::Move> moves;
    std::vector<PassRecord> passes;
  };
  void BeginPasses(MainLoopScratch& scratch);
  // Runs passes until all are done (true) or, with a budget, until the work of this call reaches it.
  bool RunPasses(MainLoopScratch& scratch, std::int64_t budget);
  void RunPass(MainLoopScratch& scratch, std::int64_t& work);
  // A pass on the mirror that has met an item at its visit cap (its moves from `begin` in the
  // scratch, `examined` not counted yet): at each meeting its moves so far are made on the objects
  // and the search re-enters there, then the pass goes on on the mirror built again (or, where the
  // mirror cannot, on the objects). Its moves end in `path`; those made on the objects are undone.
  // False when a move could not be undone.
  bool RunPassOverReentries(MainLoopScratch& scratch, Path& path, std::size_t begin, std::int64_t examined);
  void NeighbourLoop(Node& selectedNode, NodeSlot& selectedNodeSlot, std::int32_t neighbourListCount, Path& path,
                     const SearchKernel::Cursor* at);
  // Both nodes look at the board again, and an inner search runs at once on the board as this pass
  // has left it.
  static void ReenterAtVisitCap(Node& selectedNode, Node& neighbourNode);
  // A mirror's pass as a path of its own.
  std::shared_ptr<Path> Materialize(const MainLoopScratch& scratch, const PassRecord& record);
  // Steps 5 to 9: the best path, the counters, FoundPath.
  void EndSearch(MainLoopScratch& scratch);
  // Goes on with the search spread over frames; with no budget it ends it now.
  void ContinueSearch(std::int64_t budget);
  std::vector<std::unique_ptr<MainLoopScratch>> _mainLoopScratch;
  std::size_t _mainLoopDepth = 0;
  // The outermost search is spread over frames and has not ended (its state: _mainLoopScratch[0]).
  bool _pending = false;
  // Every path this search has made; FreshPath hands out again those nobody else holds.
  std::vector<std::shared_ptr<Path>> _keptPaths;
  bool _warnedNoRegistry = false;
};

}  // namespace Main::Scripts::Sort
