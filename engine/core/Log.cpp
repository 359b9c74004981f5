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
  return "info";
}

void Debug::Write(LogType type, std::string_view message, const Object* context) {
  std::string text(message);
  if (echoToStderr) {
    if (context && !context->GetName().empty())
      std::fprintf(stderr, "[%s] %s (%s)\n", LogTypeName(type), text.c_str(), context->GetName().c_str());
    else
      std::fprintf(stderr, "[%s] %s\n", LogTypeName(type), text.c_str());
  }
  Application::logMessageReceived.Raise(text, std::string(), type);
}

void Debug::Log(std::string_view m, const Object* c) { Write(LogType::Log, m, c); }
void Debug::LogWarning(std::string_view m, const Object* c) { Write(LogType::Warning, m, c); }
void Debug::LogError(std::string_view m, const Object* c) { Write(LogType::Error, m, c); }
void Debug::LogException(std::string_view m, const Object* c) { Write(LogType::Exception, m, c); }

}  // namespace engine
