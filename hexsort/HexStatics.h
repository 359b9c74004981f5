#pragma once

namespace Main::Scripts::CairnSortAlgorithm {

// Puts the hex engine's statics back as a new process has them: the next node id and the static
// events (seating, selected path, a move starting, played path) with no handler.
void ResetHexStatics();

}  // namespace Main::Scripts::CairnSortAlgorithm
