#pragma once

namespace Main::Scripts::Sort {

// Puts every static of the board back as a new process has them: the match count, the search's
// state, the node registry and its events, the animation flags, the shelf list's look-up.
void ResetBoardStatics();

}  // namespace Main::Scripts::Sort
