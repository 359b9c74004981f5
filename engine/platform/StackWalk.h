#pragma once
// The platform's part of engine::StackTrace: return addresses taken cheaply, and their text read
// only when someone asks. Where a platform cannot give addresses (a page), Capture answers 0 and the
// trace asks for the text at once instead.
#include <string>

namespace engine::platform {

class StackWalk {
 public:
  // Return addresses of the stack, innermost first, starting at the caller of Capture with `skip`
  // more frames left out; answers how many were written (0 where the platform gives none).
  [[gnu::noinline]] static int Capture(void** out, int max, int skip);
  // The frames noted when our own code threw the exception object at `object`; 0 when none were.
  static int OfThrow(const void* object, void** out, int max);
  // "  at Function (file:line)" for one address; may read debug information (slow the first time).
  static std::string Describe(void* address);
  // The stack as text, one "  at ..." line per frame, starting at the caller with `skip` more frames
  // left out: for platforms whose Capture gives no addresses; "" where it does.
  [[gnu::noinline]] static std::string CaptureText(int skip);
};

}  // namespace engine::platform
