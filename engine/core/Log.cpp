#include "engine/core/Log.h"

#include <cstdio>
#include <exception>
#include <set>
#include <string>
#include <utility>
#include <vector>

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

void Echo(LogType type, const std::string& text, const Object* context) {
  if (!Debug::echoToStderr) return;
  if (context && !context->GetName().empty())
    std::fprintf(stderr, "[%s] %s (%s)\n", LogTypeName(type), text.c_str(), context->GetName().c_str());
  else
    std::fprintf(stderr, "[%s] %s\n", LogTypeName(type), text.c_str());
}

// Handlers that have thrown once: their first throw is logged, later ones are only contained.
std::set<EventToken>& Threw() {
  static std::set<EventToken> tokens;
  return tokens;
}

std::string WhatOf(const std::exception_ptr& e) {
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& ex) {
    return ex.what();
  } catch (...) {
    return "unknown exception";
  }
}

// Every handler hears the line, even when one before it throws (a log line is often written from
// inside an exception report, which must not be left by a second throw). A handler that throws
// stays subscribed, since each of its throws is contained here; its first throw is logged to the
// others, never to itself, so that it cannot throw on its own report without end.
void Tell(const std::string& text, const StackTrace& trace, LogType type, EventToken except) {
  std::vector<std::pair<EventToken, std::string>> failed;
  Application::logMessageReceived.RaiseGuarded(
      [except](EventToken t) { return t == except; },
      [&failed](EventToken t) {
        if (Threw().insert(t).second) failed.emplace_back(t, WhatOf(std::current_exception()));
      },
      text, trace, type);
  for (const auto& [token, what] : failed) {
    const std::string line = "A log message handler threw: " + what + " (later throws of it are not logged)";
    Echo(LogType::Exception, line, nullptr);
    Tell(line, StackTrace(), LogType::Exception, token);
  }
}
}  // namespace

[[gnu::noinline]] void Debug::Write(LogType type, std::string_view message, const Object* context) {
  Write(type, message, context, CarriesTrace(type) ? StackTrace::Capture(1) : StackTrace());
}

void Debug::Write(LogType type, std::string_view message, const Object* context, const StackTrace& trace) {
  std::string text(message);
  Echo(type, text, context);
  Tell(text, trace, type, 0);
}

// The stack is taken here, in the function the caller called, so that its first frame is the caller;
// kept out of line, so that link-time optimisation cannot fold this frame into the caller's.
void Debug::Log(std::string_view m, const Object* c) { Write(LogType::Log, m, c, StackTrace()); }
void Debug::LogWarning(std::string_view m, const Object* c) { Write(LogType::Warning, m, c, StackTrace()); }
[[gnu::noinline]] void Debug::LogError(std::string_view m, const Object* c) {
  Write(LogType::Error, m, c, StackTrace::Capture(1));
}
[[gnu::noinline]] void Debug::LogException(std::string_view m, const Object* c) {
  Write(LogType::Exception, m, c, StackTrace::Capture(1));
}

}  // namespace engine
