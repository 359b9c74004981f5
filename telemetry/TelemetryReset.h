#pragma once
// Puts every static of the telemetry client back to its start value (tests).
namespace OrvoSDK {
void ResetTelemetryStatics();
}
