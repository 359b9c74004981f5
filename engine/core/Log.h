#pragma once
#include <string>
#include <string_view>

#include "engine/core/Event.h"
#include "engine/core/StackTrace.h"

namespace engine {

class Object;

enum class LogType { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

const char* LogTypeName(LogType type);

// Errors, exceptions and asserts carry the stack of the call that logged them (an exception logged
// with Write(..., StackTrace::OfException(&e)) the stack of its throw); infos and warnings carry none.
class Debug {
 public:
  static void Log(std::string_view message, const Object* context = nullptr);
  static void LogWarning(std::string_view message, const Object* context = nullptr);
  static void LogError(std::string_view message, const Object* context = nullptr);
  static void LogException(std::string_view message, const Object* context = nullptr);
  static void Write(LogType type, std::string_view message, const Object* context = nullptr);
  // With a stack taken elsewhere (where a caught exception was thrown).
  static void Write(LogType type, std::string_view message, const Object* context, const StackTrace& trace);

  // Standard error is on by default; tests may turn it off to keep their output short.
  static inline bool echoToStderr = true;
};

}  // namespace engine
