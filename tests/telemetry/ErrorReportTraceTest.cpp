// The telemetry error report carries the stack of the error: the function that logged it.
#include <gtest/gtest.h>

#include <string>

#include "TelemetryFixture.h"
#include "engine/io/Json.h"
#include "telemetry/RequestQueueSystem.h"

[[gnu::noinline]] void ShelfsortReportedErrorSource() {
  engine::Debug::LogError("a shelf lost its node");
  asm volatile("");  // keeps the call from becoming a jump that leaves no frame
}

namespace {

using Q = OrvoSDK::RequestQueueSystem;
using Type = OrvoSDK::DataModels::OrvoRequest::RequestType;

class ErrorReportTrace : public telemetrytest::TelemetryTest {};

TEST_F(ErrorReportTrace, TheReportNamesTheFunctionThatLoggedTheError) {
  MakeOrvo();
  ShelfsortReportedErrorSource();
  std::string trace;
  for (const auto& r : Q::Unsent()) {
    if (r.requestType != Type::MONITORING) continue;
    const auto body = nlohmann::json::parse(r.data);
    trace = nlohmann::json::parse(body["log_data"].get<std::string>())["stack_trace"].get<std::string>();
  }
  const std::string first = trace.substr(0, trace.find('\n'));
  EXPECT_NE(first.find("ShelfsortReportedErrorSource"), std::string::npos) << trace;
}

}  // namespace
