// Links on the desktop: the system's URL handler, started directly with the URL as its only argument
// (no shell), and reaped so that no zombie stays.
#include "engine/platform/LinkOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <vector>

extern char** environ;

namespace engine::platform {

namespace {
const char* const kProgram = "xdg-open";
}

bool LinkOpener::Open(const std::string& url, std::string& error) {
  std::vector<char*> argv = {const_cast<char*>(kProgram), const_cast<char*>(url.c_str()), nullptr};
  pid_t pid = 0;
  if (int rc = posix_spawnp(&pid, kProgram, nullptr, nullptr, argv.data(), environ); rc != 0) {
    error = std::string("Cannot start the URL handler: ") + std::strerror(rc);
    return false;
  }
  // The handler returns at once (it hands the page to the browser).
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  error = std::string("The URL handler (") + kProgram + ") could not open the page";
  return false;
}

}  // namespace engine::platform
