/*
 * Subscribes to the engine's log event on construction and unsubscribes on destruction; in
 * between, each message lands in one vector, which the counting and searching methods scan afresh
 * on every call.
 */
#pragma once
// Records the engine's log lines while it lives, for tests that check what was logged.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Log.h"

namespace testsupport {

class LogRecorder {
 public:
  struct Line {
    std::string text;
    engine::LogType type;
  };

  LogRecorder() {
    token_ = engine::Application::logMessageReceived.Add(
        [this](const std::string& text, const engine::StackTrace&, engine::LogType type) { lines.push_back({text, type}); });
  }
  ~LogRecorder() { engine::Application::logMessageReceived.Remove(token_); }
  // The subscribed handler captures this object's address, so a copy would record nothing itself,
  // and both destructors would remove the same token. Deleting the copies also rules out moves.
  LogRecorder(const LogRecorder&) = delete;
  LogRecorder& operator=(const LogRecorder&) = delete;

  int Count(engine::LogType type) const {
    int n = 0;
    for (const auto& l : lines) n += l.type == type ? 1 : 0;
    return n;
  }
  int Errors() const { return Count(engine::LogType::Error); }
  int Warnings() const { return Count(engine::LogType::Warning); }
  bool Contains(std::string_view part) const {
    for (const auto& l : lines)
      if (l.text.find(part) != std::string::npos) return true;
    return false;
  }

  std::vector<Line> lines;

 private:
  engine::EventToken token_ = 0;
};

}  // namespace testsupport
