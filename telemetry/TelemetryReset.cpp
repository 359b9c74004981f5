/*
 * Calls the Reset_ of the telemetry classes and of SystemInfo one after another, so that a test
 * does not inherit queued requests or a pinned clock.
 */
#include "telemetry/TelemetryReset.h"

#include "engine/net/SystemInfo.h"
#include "telemetry/AdConfigs.h"
#include "telemetry/MonitoringSystem.h"
#include "telemetry/Orvo.h"
#include "telemetry/ProgressionTracker.h"
#include "telemetry/OrvoAndroidPlugin.h"
#include "telemetry/OrvoBase.h"
#include "telemetry/OrvoNetwork.h"
#include "telemetry/RemoteConfigs.h"
#include "telemetry/RequestQueueSystem.h"
#include "telemetry/Utilities.h"

namespace OrvoSDK {

void ResetTelemetryStatics() {
  Orvo::Reset_();
  OrvoBase::Reset_();
  OrvoNetwork::Reset_();
  // The queue file on disk stays; only the lists and flags in memory are cleared.
  RequestQueueSystem::Reset_();
  RemoteConfigs::Reset_();
  Utilities::Reset_();
  OrvoAndroidPlugin::Reset_();
  ProgressionTracker::Reset_();
  MonitoringSystem::Reset_();
  AdConfigs::Reset_();
  engine::SystemInfo::Reset_();
}

}  // namespace OrvoSDK
