#pragma once
// The headless hex player: seats a waiting node on a random free cell, through the same two taps a
// person would make, waits until the search and the play step rest, and goes on until the board is
// full. It prints each placement with the selected path and its score, and the end card.
#include <functional>
#include <iosfwd>
#include <string>

namespace content {

struct HexAutoPlayOptions {
  unsigned seed = 1;
  std::string mask = "Large";
  // Called after each placement once the board rests (for observers such as tests).
  std::function<void(int placement)> onRest;
  // When set, the next placement does not wait for the board to rest: it comes this many frames
  // after the previous one (a player tapping during the search and the animation).
  int impatientFrames = 0;
  // When above 0, stop right after that many placements, leaving the last one's search and play
  // step running (for a picture of a board in motion).
  int stopAfter = 0;
};

struct HexAutoPlayResult {
  int cells = 0;
  int placements = 0;
  int pathsWithMoves = 0;
  int moves = 0;
  int totalScore = 0;
  bool boardFull = false;
  // The game's end card came up (a full board at rest) and its lines were printed.
  bool endCardShown = false;
};

HexAutoPlayResult HexAutoPlay(const HexAutoPlayOptions& options, std::ostream& out);

}  // namespace content
