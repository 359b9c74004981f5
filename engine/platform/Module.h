#pragma once
// Parts of the program built apart and loaded the first time they are needed: on the desktop the
// window and its sound (SDL and the libraries it brings), which a headless run never uses and so
// never waits for. In a page everything is linked in, and nothing is loaded.
#include <string>

namespace engine::platform {

class Module {
 public:
  // The address of `symbol` in the module file `name` beside the executable, loaded on first use;
  // null, with `error` set, when the module or the symbol cannot be had.
  static void* Symbol(const std::string& name, const std::string& symbol, std::string& error);
};

}  // namespace engine::platform
