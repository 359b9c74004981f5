/*
 * Formats each message as a UTC time stamp, a level tag and the text, and writes it to standard
 * error, unless the quiet flag makes the call return first.
 */
#include "server/service/Log.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

namespace backend {

namespace {
std::mutex g_mutex;
std::atomic<bool> g_quiet{false};
}  // namespace

void SetLogQuiet(bool quiet) { g_quiet = quiet; }

void Log(LogLevel level, std::string_view text) {
  if (g_quiet) return;
  auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  gmtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &tm);
  const char* tag = level == LogLevel::Info ? "info" : level == LogLevel::Warning ? "warning" : "error";
  std::lock_guard<std::mutex> lock(g_mutex);
  // The precision bounds the read, since a string_view need not end in a null character.
  std::fprintf(stderr, "%s %s %.*s\n", stamp, tag, static_cast<int>(text.size()), text.data());
  std::fflush(stderr);
}

}  // namespace backend
