// The whole path of one request after the HTTP layer: checks, the record's members read into a
// stored report (the error and frame-rate texts inside log_data included), the write and the
// answer. The database is a temporary file, started afresh every few thousand inputs.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "FuzzApps.h"
#include "server/core/Hmac.h"
#include "server/core/Records.h"
#include "server/service/Backend.h"
#include "server/service/Log.h"

namespace {

struct World {
  std::string path;
  std::unique_ptr<backend::Store> store;
  std::unique_ptr<backend::Backend> service;
  int uses = 0;
  World() {
    char tmpl[] = "/tmp/shelfsort-fuzz-XXXXXX";
    int fd = mkstemp(tmpl);
    if (fd >= 0) close(fd);
    path = tmpl;
    backend::SetLogQuiet(true);
    Reset();
  }
  void Reset() {
    service.reset();
    store.reset();
    for (const char* suffix : {"", "-wal", "-shm"}) unlink((path + suffix).c_str());
    store = backend::Store::OpenSqlite(path);
    service = std::make_unique<backend::Backend>(fuzzsupport::Apps(), *store, backend::BackendOptions{});
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static World w;
  if (++w.uses % 4000 == 0) w.Reset();
  if (size == 0) return 0;
  auto endpoints = backend::Endpoints();
  const std::string path = endpoints[data[0] % endpoints.size()].path;
  std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
  backend::Answer a = w.service->HandleReport(path, "game", backend::HmacSha256Hex("fuzz-secret", body), body);
  if (a.status != 200 && a.status != 400) std::abort();
  auto j = nlohmann::json::parse(a.body, nullptr, false);
  if (!j.is_object()) std::abort();
  return 0;
}
