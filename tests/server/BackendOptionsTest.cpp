// The backend's command line: a setting it cannot use is refused with one line and exit 2 before
// anything listens; a port out of range once wrapped around to another port.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "ServerFixture.h"

namespace {

struct Outcome {
  int code = -1;
  std::string output;
};

Outcome RunBackend(const std::string& args) {
  Outcome o;
  // Bounded: a backend that wrongly started would listen until stopped (timeout ends it with 124).
  const std::string command = "timeout 20 " + std::string(SHELFSORT_BACKEND_EXE) + " " + args + " 2>&1 </dev/null";
  std::FILE* p = popen(command.c_str(), "r");
  if (!p) return o;
  std::array<char, 512> buf{};
  while (std::fgets(buf.data(), static_cast<int>(buf.size()), p)) o.output += buf.data();
  const int status = pclose(p);
  o.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return o;
}

TEST(BackendOptions, UnusableSettingsAreRefusedWithOneLineAndExitTwo) {
  const auto dir = std::filesystem::temp_directory_path() / ("shelfsort-options-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string apps = (dir / "apps.json").string();
  std::ofstream(apps) << servertest::AppsJsonText();
  struct Case {
    const char* args;
    const char* says;
  };
  const Case cases[] = {
      {"--port -1", "--port: Value -1 not in range 0 to 65535"},
      {"--port 70000", "--port: Value 70000 not in range 0 to 65535"},
      {"--port 65536", "not in range 0 to 65535"},
      {"--port http", "not in range 0 to 65535"},
      {"--threads 0", "--threads"},
      {"--no-such-option", "--no-such-option"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const Outcome o = RunBackend("--apps " + apps + " --db " + (dir / "b.db").string() + " " + c.args);
    EXPECT_EQ(o.code, 2) << o.output;
    EXPECT_NE(o.output.find(c.says), std::string::npos) << o.output;
    EXPECT_EQ(o.output.find("listening"), std::string::npos) << o.output;
  }
  const Outcome help = RunBackend("--help");
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.output.find("--port"), std::string::npos);
  std::filesystem::remove_all(dir);
}

}  // namespace
