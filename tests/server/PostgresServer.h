#pragma once
// A throw-away PostgreSQL server for one test: initdb and pg_ctl from the system's postgresql
// package, a data directory and a unix socket in a fresh temporary directory, no TCP listener.
// PostgreSQL refuses to run as root, so under root it runs as "nobody" (runuser). When any step
// fails, ok() is false and reason() says why, for the test to skip with.
#include <glob.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <cstdio>
#include <cstdlib>
#include <vector>


namespace servertest {

class PostgresServer {
  // Its own temporary directory (the benchmarks use this class too, without the test library).
  class Dir {
   public:
    Dir() {
      std::string tmpl = (std::filesystem::temp_directory_path() / "shelfsort-pg-XXXXXX").string();
      if (char* p = ::mkdtemp(tmpl.data())) path_ = p;
    }
    ~Dir() {
      std::error_code ec;
      if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }

   private:
    std::string path_;
  };

 public:
  PostgresServer() {
    bin_ = FindBin();
    if (bin_.empty()) {
      reason_ = "no PostgreSQL server binaries (install the postgresql package)";
      return;
    }
    if (dir_.path().empty()) {
      reason_ = "no temporary directory";
      return;
    }
    if (geteuid() == 0) {
      passwd* pw = getpwnam("nobody");
      if (!pw || chown(dir_.path().c_str(), pw->pw_uid, pw->pw_gid) != 0) {
        reason_ = "running as root and cannot hand the data directory to the user nobody";
        return;
      }
      asUser_ = "nobody";
    }
    data_ = dir_.path() + "/data";
    if (Run({bin_ + "/initdb", "-D", data_, "--auth=trust", "-U", "postgres", "-E", "UTF8", "--no-sync"}) != 0) {
      reason_ = "initdb failed (log: " + dir_.path() + "/run.log)";
      return;
    }
    opts_ = "-c listen_addresses='' -k " + dir_.path() + " -c max_connections=40";
    if (Run({bin_ + "/pg_ctl", "-D", data_, "-l", dir_.path() + "/server.log", "-w", "-t", "30", "-o", opts_,
             "start"}) != 0) {
      reason_ = "pg_ctl start failed";
      return;
    }
    started_ = true;
  }
  ~PostgresServer() {
    if (started_) Run({bin_ + "/pg_ctl", "-D", data_, "-m", "immediate", "-w", "-t", "30", "stop"});
  }
  PostgresServer(const PostgresServer&) = delete;
  PostgresServer& operator=(const PostgresServer&) = delete;

  bool ok() const { return started_; }
  // Stops the server at once (as a crash would) and starts it again on the same data.
  bool Restart() {
    if (!started_) return false;
    Run({bin_ + "/pg_ctl", "-D", data_, "-m", "immediate", "-w", "-t", "30", "stop"});
    return Run({bin_ + "/pg_ctl", "-D", data_, "-l", dir_.path() + "/server.log", "-w", "-t", "30", "-o", opts_,
                "start"}) == 0;
  }
  // One statement through psql, outside any transaction (ALTER SYSTEM needs that); true when it ran.
  bool Psql(const std::string& sql) {
    return started_ && Run({bin_ + "/psql", "-X", "-q", "-v", "ON_ERROR_STOP=1", "-h", dir_.path(), "-U", "postgres",
                            "-d", "postgres", "-c", sql}) == 0;
  }
  const std::string& reason() const { return reason_; }
  std::string Uri() const { return "postgresql://postgres@/postgres?host=" + dir_.path(); }

 private:
  static std::string FindBin() {
    glob_t g{};
    std::vector<std::string> found;
    if (glob("/usr/lib/postgresql/*/bin/initdb", 0, nullptr, &g) == 0)
      for (std::size_t i = 0; i < g.gl_pathc; ++i) found.emplace_back(g.gl_pathv[i]);
    globfree(&g);
    if (found.empty()) return {};
    std::sort(found.begin(), found.end(), [](const std::string& a, const std::string& b) {
      return a.size() != b.size() ? a.size() < b.size() : a < b;  // 9 < 15
    });
    return std::filesystem::path(found.back()).parent_path().string();
  }

  // Runs a program (no shell), as `asUser_` when set, with its output in run.log.
  int Run(std::vector<std::string> args) {
    if (!asUser_.empty()) args.insert(args.begin(), {"runuser", "-u", asUser_, "--"});
    pid_t pid = fork();
    if (pid == 0) {
      std::string log = dir_.path() + "/run.log";
      FILE* f = std::fopen(log.c_str(), "a");
      if (f) {
        dup2(fileno(f), 1);
        dup2(fileno(f), 2);
      }
      if (chdir(dir_.path().c_str()) != 0) _exit(126);
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execvp(argv[0], argv.data());
      _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) < 0) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  Dir dir_;
  std::string bin_, data_, asUser_, reason_, opts_;
  bool started_ = false;
};

}  // namespace servertest
