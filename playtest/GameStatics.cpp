/*
 * Calls the reset function of each of seven subsystems in turn, from the board to the remote
 * configs, so that a caller such as ValidateSet needs one call and no knowledge of the parts.
 */
#include "playtest/GameStatics.h"

#include "board/BoardStatics.h"
#include "hexsort/HexStatics.h"
#include "level/LevelStatics.h"
#include "monetization/MonetizationStatics.h"
#include "shell/ShellStatics.h"
#include "telemetry/RemoteConfigs.h"
#include "telemetry/TelemetryReset.h"

namespace tools {

void ResetGameStatics() {
  Main::Scripts::Sort::ResetBoardStatics();
  Main::Scripts::Sort::ResetLevelStatics();
  Quarn::Loft::ResetShellStatics();
  QuarnLoft::Monetization::ResetMonetizationStatics();
  Main::Scripts::CairnSortAlgorithm::ResetHexStatics();
  OrvoSDK::ResetTelemetryStatics();
  OrvoSDK::RemoteConfigs::Reset_();
}

}  // namespace tools
