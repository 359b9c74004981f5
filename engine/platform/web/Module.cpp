// A page links every part in: there is no module to load.
#include "engine/platform/Module.h"

namespace engine::platform {

void* Module::Symbol(const std::string& name, const std::string&, std::string& error) {
  error = "a page loads no module (\"" + name + "\" is linked in or absent)";
  return nullptr;
}

}  // namespace engine::platform
