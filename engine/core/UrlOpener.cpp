/*
 * Opens a page through the replaceable handler if one is set, else by starting the system program.
 * IsWebUrl is checked before either, so a handler too gets only URLs that passed.
 */
#include "engine/core/UrlOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <csignal>
#include <cstring>
#include <vector>

#include "engine/core/Log.h"

extern char** environ;

namespace engine {

bool UrlOpener::IsWebUrl(const std::string& url) {
  auto starts = [&](const char* scheme) {
    const std::size_t n = std::strlen(scheme);
    if (url.size() <= n) return false;
    for (std::size_t i = 0; i < n; ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
    return true;
  };
  if (!starts("http://") && !starts("https://")) return false;
  for (char c : url)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;  // no control characters
  return true;
}

bool UrlOpener::Open(const std::string& url) {
  if (!IsWebUrl(url)) {
    Debug::LogWarning("Only http and https pages are opened");
    return false;
  }
  if (handler) return handler(url);
  std::vector<char*> argv = {const_cast<char*>(program), const_cast<char*>(url.c_str()), nullptr};
  pid_t pid = 0;
  // posix_spawnp returns the error number itself, so rc and not errno goes to strerror.
  if (int rc = posix_spawnp(&pid, program, nullptr, nullptr, argv.data(), environ); rc != 0) {
    Debug::LogWarning(std::string("Cannot start the URL handler: ") + std::strerror(rc));
    return false;
  }
  // The handler returns at once (it hands the page to the browser); reap it so no zombie stays.
  int status = 0;
  // Blocks the caller until the program ends; only a normal exit with code 0 counts as opened.
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace engine
