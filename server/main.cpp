// shelfsort-backend: the telemetry backend the game reports to.
#include <CLI/CLI.hpp>

#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <memory>

#include "server/core/AppsConfig.h"
#include "server/service/Backend.h"
#include "server/service/Log.h"
#include "server/store/Store.h"

// Exit codes: 0 after a stop by signal or for --help, 1 when the service cannot start, 2 when the
// arguments, the apps file or the store are refused. The order matters: signals are blocked before
// a thread exists, and the store is opened before the service that refers to it.
int main(int argc, char** argv) {
  // Every thread started from here on leaves SIGINT and SIGTERM to the main thread, which waits
  // for them and then stops the service in order.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // A blocked signal stays pending, so a SIGTERM that arrives during start-up is not lost: the
  // sigwait below picks it up.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  // Writing to a connection the peer has closed then fails with EPIPE instead of ending the
  // process.
  std::signal(SIGPIPE, SIG_IGN);

  CLI::App cli{"shelfsort-backend: the telemetry backend of shelfsort"};
  backend::BackendOptions options;
  std::string db = "shelfsort-backend.db", postgres, appsFile;
  std::size_t batch = 1024;
  cli.add_option("--port", options.port, "TCP port (0: any free port)")
      ->capture_default_str()
      ->check(CLI::Range(0, 65535));
  cli.add_option("--host", options.host, "address to listen on")->capture_default_str();
  auto* dbOpt = cli.add_option("--db", db, "SQLite database file (created when missing)")->capture_default_str();
  // Naming both stores is a usage error; with neither, the SQLite default above applies.
  cli.add_option("--postgres", postgres, "store in PostgreSQL instead of SQLite (a libpq URI)")
      ->envname("SHELFSORT_POSTGRES_URI")
      ->excludes(dbOpt);
  cli.add_option("--apps", appsFile, "the apps file (JSON): app ids, secrets, remote configuration")
      ->required()
      ->check(CLI::ExistingFile);
  cli.add_option("--admin-token", options.adminToken, "token for /dashboard and /api (default: none, both off)")
      ->envname("SHELFSORT_ADMIN_TOKEN");
  cli.add_option("--threads", options.threads, "threads serving every connection between them")
      ->capture_default_str()
      ->check(CLI::Range(1, 256));
  cli.add_option("--max-connections", options.maxConnections, "open connections at most; more are closed at once")
      ->capture_default_str()
      ->check(CLI::Range(1, 1000000));
  // Parsed as plain seconds and converted after the parse, since the options hold milliseconds.
  int headTimeout = 10, bodyTimeout = 10, idleTimeout = 60;
  cli.add_option("--head-timeout", headTimeout, "seconds a request's head may take to arrive")
      ->capture_default_str()
      ->check(CLI::Range(1, 3600));
  cli.add_option("--body-timeout", bodyTimeout, "seconds a request's body may take to arrive")
      ->capture_default_str()
      ->check(CLI::Range(1, 3600));
  cli.add_option("--idle-timeout", idleTimeout, "seconds a kept-alive connection may wait for its next request")
      ->capture_default_str()
      ->check(CLI::Range(1, 3600));
  cli.add_option("--batch", batch, "most requests committed in one transaction")
      ->capture_default_str()
      ->check(CLI::Range(1, 100000));
  int commitTimeout = 10;
  cli.add_option("--commit-timeout", commitTimeout,
                 "seconds a report may wait for its commit before it is answered 503 (the client retries)")
      ->capture_default_str()
      ->check(CLI::Range(1, 3600));
  try {
    // Fills the variables bound above by reference, so their values count only from here on.
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // --help answers 0; a usage error is 2, like the backend's other refusals of its settings.
    return cli.exit(e) == 0 ? 0 : 2;
  }
  options.headTimeout = std::chrono::seconds(headTimeout);
  options.bodyTimeout = std::chrono::seconds(bodyTimeout);
  options.idleTimeout = std::chrono::seconds(idleTimeout);

  // Every open connection is a descriptor: take what the system allows, and keep the connection
  // limit under it (with room for the database and the log).
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0) {
    if (files.rlim_cur < files.rlim_max) {
      // A process may raise its soft limit up to the hard one without privileges.
      files.rlim_cur = files.rlim_max;
      setrlimit(RLIMIT_NOFILE, &files);
      // Read back rather than assumed: if the raise failed, the limit still in force is the one
      // that counts.
      getrlimit(RLIMIT_NOFILE, &files);
    }
    // With a limit of 1024 and the default 10000 connections, 960 remain. The test for 128 comes
    // before the subtraction because the type is unsigned: a limit under 64 would wrap to a huge
    // number.
    if (files.rlim_cur != RLIM_INFINITY && files.rlim_cur > 128 && options.maxConnections > files.rlim_cur - 64) {
      options.maxConnections = files.rlim_cur - 64;
      backend::Log(backend::LogLevel::Warning, "at most " + std::to_string(options.maxConnections) +
                                                   " connections: the limit of open files is " +
                                                   std::to_string(files.rlim_cur));
    }
  }

  std::string error;
  auto apps = backend::AppsConfig::Load(appsFile, error);
  if (!apps) {
    backend::Log(backend::LogLevel::Error, error);
    return 2;
  }

  std::unique_ptr<backend::Store> store;
  std::string where;
  try {
    backend::StoreOptions so;
    so.maxBatch = batch;
    // With the default of 10 seconds, a statement gets 15.
    so.commitTimeout = std::chrono::seconds(commitTimeout);
    // A statement may wait longer than an answer: what it commits after the answer's deadline was
    // answered 503, never 200.
    so.statementTimeout = so.commitTimeout + std::chrono::seconds(5);
    if (!postgres.empty()) {
      store = backend::Store::OpenPostgres(postgres, so);
      where = "postgres";
    } else {
      store = backend::Store::OpenSqlite(db, so);
      where = "sqlite " + db;
    }
  } catch (const std::exception& e) {
    backend::Log(backend::LogLevel::Error, e.what());
    return 2;
  }

  // Counted before the next lines move the apps into the service.
  const std::size_t appCount = apps->apps().size();
  const bool dashboard = !options.adminToken.empty();
  // The service keeps a reference to the store, so the store must outlive its last use there.
  backend::Backend service(std::move(*apps), *store, options);
  if (!service.Start()) return 1;
  std::printf("shelfsort-backend listening on http://%s:%d (store: %s, %zu app%s, dashboard %s)\n",
              options.host.c_str(), service.port(), where.c_str(), appCount, appCount == 1 ? "" : "s",
              dashboard ? "on" : "off: no admin token");
  // Standard output is buffered in blocks when it is a pipe or a file; without the flush, whoever
  // waits for this line would not see it.
  std::fflush(stdout);

  int sig = 0;
  sigwait(&stopSignals, &sig);
  backend::Log(backend::LogLevel::Info, "stopping");
  // The service stops before the store goes, so no new report meets a destroyed store. The service
  // object itself lives until main returns, which matters because callbacks of pending writes
  // refer to its app settings.
  service.Stop();
  store.reset();  // the writer finishes what it holds
  return 0;
}
