// libpqxx 6.4 drops the result of the BEGIN it sends on a connection the server has closed (it
// throws before taking the result over): one small block per lost connection, in the library.
// The PostgreSQL test loses connections on purpose, so that block is not reported.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:PQmakeEmptyPGresult\n";
}
