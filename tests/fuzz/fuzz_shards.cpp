// The balance report reader and the shard merge on arbitrary text: up to four reports separated by a
// NUL byte, each read (or refused with a reason), and those read merged (or refused with a reason).
// A merge that is taken holds each run of the whole once, in the whole's order, and no other.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "playtest/Balance.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<tools::BalanceReport> shards;
  std::vector<std::string> names;
  std::size_t at = 0;
  for (int piece = 0; piece < 4 && at <= text.size(); ++piece) {
    const std::size_t end = std::min(text.find('\0', at), text.size());
    std::string error;
    auto report = tools::ReadReportJson(text.substr(at, end - at), error);
    if (report) {
      shards.push_back(std::move(*report));
      names.push_back("shard" + std::to_string(piece));
    } else if (error.empty()) {
      std::abort();
    }
    at = end + 1;
  }
  if (shards.empty()) return 0;
  std::string error;
  const auto merged = tools::MergeReports(shards, names, error);
  if (!merged) {
    if (error.empty()) std::abort();
    return 0;
  }
  const std::size_t whole = merged->bots.size() * merged->records.size() * static_cast<std::size_t>(merged->seeds);
  if (merged->runs.size() != whole || !merged->shard.empty()) std::abort();
  std::set<std::tuple<std::string, int, unsigned>> seen;
  for (const auto& r : merged->runs)
    if (!seen.emplace(r.bot, r.record, r.seed).second || r.seed < 1 || r.seed > static_cast<unsigned>(merged->seeds))
      std::abort();
  return 0;
}
