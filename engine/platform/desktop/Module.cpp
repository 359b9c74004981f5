// Modules on the desktop: a shared object beside the executable, opened once and kept open.
#include "engine/platform/Module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <system_error>

namespace engine::platform {

namespace {
std::string ExecutableFolder() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : self.parent_path().string();
}
}  // namespace

void* Module::Symbol(const std::string& name, const std::string& symbol, std::string& error) {
  static std::map<std::string, void*> opened;
  void*& handle = opened[name];
  if (!handle) {
    const std::string folder = ExecutableFolder();
    if (folder.empty()) {
      error = "cannot tell where the program is, to load \"" + name + "\"";
      return nullptr;
    }
    // Every symbol resolved now: a module that does not fit this program is refused here, not at
    // some later call.
    handle = ::dlopen((folder + "/" + name).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      const char* why = ::dlerror();
      error = why ? why : "cannot load \"" + name + "\"";
      return nullptr;
    }
  }
  ::dlerror();
  void* at = ::dlsym(handle, symbol.c_str());
  if (!at) {
    const char* why = ::dlerror();
    error = why ? why : "\"" + name + "\" has no \"" + symbol + "\"";
  }
  return at;
}

}  // namespace engine::platform
