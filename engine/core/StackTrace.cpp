#include "engine/core/StackTrace.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "engine/platform/StackWalk.h"

namespace engine {

namespace {
// One line per address, made once per process: reading debug information is the slow part.
const std::string& FrameLine(void* address) {
  static std::unordered_map<void*, std::string> lines;
  auto it = lines.find(address);
  if (it != lines.end()) return it->second;
  return lines.emplace(address, platform::StackWalk::Describe(address)).first->second;
}
}  // namespace

StackTrace::StackTrace(std::string text) : text_(std::move(text)) {}

StackTrace StackTrace::Capture(int skip) {
  void* frames[kMaxFrames];
  const int n = platform::StackWalk::Capture(frames, kMaxFrames, 1 + std::max(skip, 0));  // this function's frame, then `skip`
  StackTrace trace;
  if (n == 0) trace.text_ = platform::StackWalk::CaptureText(1 + std::max(skip, 0));
  trace.frames_.assign(frames, frames + n);
  return trace;
}

StackTrace StackTrace::OfException(const std::exception* e, int skip) {
  if (e) {
    void* frames[kMaxFrames];
    const int n = platform::StackWalk::OfThrow(dynamic_cast<const void*>(e), frames, kMaxFrames);
    if (n > 0) {
      StackTrace trace;
      trace.frames_.assign(frames, frames + n);
      return trace;
    }
  }
  return Capture(skip + 1);
}

const std::string& StackTrace::str() const {
  if (!text_) {
    // The resolver and its cache are shared: a trace read on another thread waits its turn.
    static std::mutex mutex;
    std::lock_guard<std::mutex> lock(mutex);
    std::string text;
    for (void* f : frames_) {
      text += FrameLine(f);
      text += '\n';
    }
    text_ = std::move(text);
  }
  return *text_;
}

}  // namespace engine
