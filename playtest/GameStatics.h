#pragma once

namespace tools {

// Puts the statics of every game subsystem back as a new process has them, so that a replay or a
// balance run starts as a launch does whatever ran before it in this process.
void ResetGameStatics();

}  // namespace tools
