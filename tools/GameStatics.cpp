/*
 * Clears static state left by board, level, shell and telemetry code by calling each owner's own
 * reset in a fixed sequence.
 */
#include "tools/GameStatics.h"

#include "board/AlgoManager.h"
#include "board/AllNodes.h"
#include "board/Node.h"
#include "board/NodeAnimationManager.h"
#include "board/NodeHelper.h"
#include "board/ShelfManager.h"
#include "level/LevelStatics.h"
#include "shell/ShellStatics.h"
#include "telemetry/RemoteConfigs.h"
#include "telemetry/TelemetryReset.h"

namespace tools {

// The list is kept by hand: a class that gains static state needs its reset called here.
void ResetGameStatics() {
  namespace sort = Main::Scripts::Sort;
  sort::NodeHelper::ResetStatics_();
  sort::AlgoManager::ResetStatics_();
  sort::AllNodes::ResetStatics_();
  sort::Node::ResetStatics_();
  sort::NodeAnimationManager::ResetStatics_();
  sort::Shelf::ShelfManager::ResetStatics_();
  sort::ResetLevelStatics();
  Quarn::Loft::ResetShellStatics();
  // Set OrvoBase's appID, appSecret and baseUrl after this call, as TelemetryTest::SetUp does.
  OrvoSDK::ResetTelemetryStatics();
  OrvoSDK::RemoteConfigs::Reset_();
}

}  // namespace tools
