#pragma once
// The call stack of an error: return addresses taken cheaply where the error is logged (or where an
// exception was thrown), turned into text (functions, files and lines) only when someone reads it.
// Many processes log errors that nobody reads the stack of; they never pay for debug information.
#include <cstddef>
#include <exception>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class StackTrace {
 public:
  StackTrace() = default;
  // A trace that is already text (a report read back, a test's value).
  StackTrace(std::string text);  // NOLINT: text reads as a trace where one is expected
  StackTrace(const char* text) : StackTrace(std::string(text)) {}

  // The caller's stack: frames above the function calling Capture, `skip` more left out.
  [[gnu::noinline]] static StackTrace Capture(int skip = 0);
  // The stack where the exception being handled was thrown, when it was thrown by our own code
  // (a throw inside a system library is not seen); else the stack here, at the catch.
  [[gnu::noinline]] static StackTrace OfException(const std::exception* e, int skip = 0);

  bool empty() const { return frames_.empty() && (!text_ || text_->empty()); }
  std::size_t FrameCount() const { return frames_.size(); }

  // One line per frame, innermost first: "  at Function (file:line)"; symbolised on first read.
  const std::string& str() const;
  operator const std::string&() const { return str(); }  // NOLINT: handlers that take the text

  // Whether this trace has been turned into text yet (for tests of the cost).
  bool Symbolised_() const { return text_.has_value(); }

  static constexpr int kMaxFrames = 32;

 private:
  std::vector<void*> frames_;
  mutable std::optional<std::string> text_;
};

}  // namespace engine
