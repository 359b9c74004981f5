#pragma once

namespace Main::Scripts::Sort {

// Puts every static of the level content back as a new process has it: the shared level and
// difficulty assets (read again on next use), the score and the supply's events.
void ResetLevelStatics();

}  // namespace Main::Scripts::Sort
