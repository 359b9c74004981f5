/*
 * Each logging call ends in the Write overload that takes a stack trace, which echoes the line to
 * standard error if enabled and then raises the message to the application's subscribers. The
 * other entry points differ only in the type they pass and in whether they capture a stack.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Object.h"

namespace engine {

const char* LogTypeName(LogType type) {
  switch (type) {
    case LogType::Error: return "error";
    case LogType::Assert: return "assert";
    case LogType::Warning: return "warning";
    case LogType::Log: return "info";
    case LogType::Exception: return "exception";
  }
  // Reached only by a value outside the enum.
  return "info";
}

namespace {
bool CarriesTrace(LogType type) { return type == LogType::Error || type == LogType::Exception || type == LogType::Assert; }
}  // namespace

void Debug::Write(LogType type, std::string_view message, const Object* context) {
  Write(type, message, context, CarriesTrace(type) ? StackTrace::Capture(1) : StackTrace());
}

void Debug::Write(LogType type, std::string_view message, const Object* context, const StackTrace& trace) {
  // A string_view need not end in a null character, which the %s below relies on, hence the copy.
  std::string text(message);
  if (echoToStderr) {
    if (context && !context->GetName().empty())
      std::fprintf(stderr, "[%s] %s (%s)\n", LogTypeName(type), text.c_str(), context->GetName().c_str());
    else
      std::fprintf(stderr, "[%s] %s\n", LogTypeName(type), text.c_str());
  }
  // Raised even when the echo is off, so subscribers do not depend on echoToStderr.
  Application::logMessageReceived.Raise(text, trace, type);
}

// The stack is taken here, in the function the caller called, so that its first frame is the caller.
void Debug::Log(std::string_view m, const Object* c) { Write(LogType::Log, m, c, StackTrace()); }
void Debug::LogWarning(std::string_view m, const Object* c) { Write(LogType::Warning, m, c, StackTrace()); }
void Debug::LogError(std::string_view m, const Object* c) { Write(LogType::Error, m, c, StackTrace::Capture(1)); }
void Debug::LogException(std::string_view m, const Object* c) { Write(LogType::Exception, m, c, StackTrace::Capture(1)); }

}  // namespace engine
