// Stack traces on the desktop: the unwinder for the addresses, libdw for their functions, files and
// lines, and a wrap of __cxa_throw (the link's --wrap) that notes the stack of every throw.
#include "engine/platform/StackWalk.h"

#include <cxxabi.h>
#include <elfutils/libdwfl.h>
#include <unistd.h>
#include <unwind.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <typeinfo>

namespace engine::platform {

namespace {

constexpr int kMaxNoted = 32;

// The last few throws of this thread: the thrown object and the stack at the throw. A catch finds
// its exception here by the object's address.
struct Thrown {
  const void* object = nullptr;
  int count = 0;
  void* frames[kMaxNoted];
};
constexpr int kThrownKept = 4;
thread_local Thrown t_thrown[kThrownKept];
thread_local int t_nextThrown = 0;

// Return addresses of the stack, innermost first. Inlined, so that the first frame the unwinder
// reports is the function that uses it; `skip` leaves that many out, that function's own included.
// The unwinder is called directly (not through backtrace(), which a sanitizer may wrap in a frame of
// its own), so the frames to leave out are the same in every build.
struct Walk {
  void** out;
  int max;
  int count;
  int skip;
};
[[gnu::always_inline]] inline int Unwind(void** out, int max, int skip) {
  Walk walk{out, max, 0, skip};
  _Unwind_Backtrace(
      [](_Unwind_Context* context, void* arg) -> _Unwind_Reason_Code {
        auto* w = static_cast<Walk*>(arg);
        const auto ip = _Unwind_GetIP(context);
        if (ip == 0) return _URC_END_OF_STACK;
        if (w->skip > 0) {
          --w->skip;
          return _URC_NO_REASON;
        }
        if (w->count >= w->max) return _URC_END_OF_STACK;
        w->out[w->count++] = reinterpret_cast<void*>(ip);
        return _URC_NO_REASON;
      },
      &walk);
  return walk.count;
}

std::string ShortFile(const std::string& path) {
  // The last two parts ("core/Log.cpp") say enough and keep build folders out of reports.
  const auto last = path.rfind('/');
  if (last == std::string::npos || last == 0) return path;
  const auto before = path.rfind('/', last - 1);
  return before == std::string::npos ? path : path.substr(before + 1);
}

std::string Demangled(const char* name) {
  int status = 0;
  char* out = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  std::string result = status == 0 && out ? out : name;
  std::free(out);
  return result;
}

// The process's modules as libdw sees them, read once, again when an address lies in none (a
// library loaded since).
class Resolver {
 public:
  Resolver() { Report(); }
  ~Resolver() {
    if (dwfl_) dwfl_end(dwfl_);
  }
  Resolver(const Resolver&) = delete;
  Resolver& operator=(const Resolver&) = delete;

  Dwfl_Module* ModuleOf(Dwarf_Addr address) {
    if (!dwfl_) return nullptr;
    Dwfl_Module* mod = dwfl_addrmodule(dwfl_, address);
    if (!mod && !reported_again_) {
      reported_again_ = true;
      Report();
      mod = dwfl_ ? dwfl_addrmodule(dwfl_, address) : nullptr;
    }
    return mod;
  }

 private:
  void Report() {
    if (dwfl_) dwfl_end(dwfl_);
    callbacks_.find_elf = dwfl_linux_proc_find_elf;
    callbacks_.find_debuginfo = dwfl_standard_find_debuginfo;
    callbacks_.debuginfo_path = nullptr;
    dwfl_ = dwfl_begin(&callbacks_);
    if (!dwfl_) return;
    dwfl_report_begin(dwfl_);
    const int r = dwfl_linux_proc_report(dwfl_, ::getpid());
    dwfl_report_end(dwfl_, nullptr, nullptr);
    if (r != 0) {
      dwfl_end(dwfl_);
      dwfl_ = nullptr;
    }
  }
  Dwfl_Callbacks callbacks_{};
  Dwfl* dwfl_ = nullptr;
  bool reported_again_ = false;
};

}  // namespace

// Only the symbol table and the line table of the address's own compilation unit are read: a look-up
// stays cheap in a test binary of hundreds of MB.
std::string StackWalk::Describe(void* address) {
  static Resolver resolver;
  // A return address points after its call; one byte back lies inside the call's line.
  const auto inside = static_cast<Dwarf_Addr>(reinterpret_cast<std::uintptr_t>(address) - 1);
  Dwfl_Module* mod = resolver.ModuleOf(inside);
  std::string function;
  std::string where;
  if (mod) {
    if (const char* symbol = dwfl_module_addrname(mod, inside)) function = Demangled(symbol);
    int lineNo = 0;
    const char* file = nullptr;
    if (Dwfl_Line* line = dwfl_module_getsrc(mod, inside))
      file = dwfl_lineinfo(line, nullptr, &lineNo, nullptr, nullptr, nullptr);
    if (file) {
      where = ShortFile(file) + ":" + std::to_string(lineNo);
    } else if (const char* module = dwfl_module_info(mod, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr)) {
      where = ShortFile(module);
    }
  }
  std::string line = "  at ";
  if (function.empty()) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%p", address);
    line += buf;
  } else {
    constexpr std::size_t kLongest = 200;  // template-heavy names say nothing more past this
    line += function.size() > kLongest ? function.substr(0, kLongest) + "..." : function;
  }
  if (!where.empty()) line += " (" + where + ")";
  return line;
}


int StackWalk::Capture(void** out, int max, int skip) {
  return Unwind(out, max, 1 + (skip > 0 ? skip : 0));  // this function's own frame, then `skip`
}

int StackWalk::OfThrow(const void* object, void** out, int max) {
  for (const Thrown& t : t_thrown) {
    if (t.object != object || t.count == 0) continue;
    const int n = t.count < max ? t.count : max;
    for (int i = 0; i < n; ++i) out[i] = t.frames[i];
    return n;
  }
  return 0;
}

std::string StackWalk::CaptureText(int) { return ""; }

}  // namespace engine::platform

// Every throw in our own code passes here (the link wraps __cxa_throw): the stack is noted, cheaply,
// so that a catch that logs the exception can tell where it came from.
extern "C" {
[[noreturn]] void __real___cxa_throw(void* object, std::type_info* type, void (*destroy)(void*));

[[noreturn]] void __wrap___cxa_throw(void* object, std::type_info* type, void (*destroy)(void*)) {
  using engine::platform::t_nextThrown;
  using engine::platform::t_thrown;
  engine::platform::Thrown& slot = t_thrown[t_nextThrown];
  t_nextThrown = (t_nextThrown + 1) % engine::platform::kThrownKept;
  slot.object = object;
  slot.count = engine::platform::Unwind(slot.frames, engine::platform::kMaxNoted, 1);  // from the function that threw
  __real___cxa_throw(object, type, destroy);
}
}
