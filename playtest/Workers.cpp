/*
 * Runs text-answering jobs through the platform's worker processes, and can pack several jobs into
 * one process. RunSharesInWorkers cuts the jobs into consecutive ranges; a worker frames the texts
 * of its range into a single answer, and the callback in this process takes them apart again. Jobs
 * of a longer share that brought no readable answer are collected and go through RunInWorkers once
 * the first run is over.
 */
#include "playtest/Workers.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <thread>
#include <vector>

#include "engine/platform/Workers.h"

namespace tools {

// hardware_concurrency may answer 0 when the core count is unknown; at least one worker is asked
// for even then.
int DefaultWorkers() { return std::max(1, static_cast<int>(std::thread::hardware_concurrency())); }

bool RunInWorkers(std::size_t count, int workers, const std::function<std::string(std::size_t)>& job,
                  const std::function<void(std::size_t, const std::string&, const std::string&)>& done,
                  std::string& error) {
  return engine::platform::Workers::Run(
      count, workers > 0 ? workers : DefaultWorkers(), job,
      [&](std::size_t i, engine::platform::Workers::Outcome o) { done(i, o.text, o.finished ? "" : o.failure); },
      error);
}

namespace {
// A share's answer: each job's text as its length, a newline and the text itself.
void Frame(std::string& out, const std::string& text) {
  out += std::to_string(text.size());
  out += '\n';
  out += text;
}

// The texts of a share's answer, or nothing when it does not read as `count` of them.
std::optional<std::vector<std::string>> Unframe(const std::string& answer, std::size_t count) {
  std::vector<std::string> texts;
  std::size_t at = 0;
  while (texts.size() < count) {
    const std::size_t eol = answer.find('\n', at);
    if (eol == std::string::npos) return std::nullopt;
    std::size_t size = 0;
    const auto [end, ec] = std::from_chars(answer.data() + at, answer.data() + eol, size);
    // The length must fill its line and fit in what follows, so a cut answer is refused: "3\nab"
    // has its newline at 1, leaving 4 - 1 - 1 = 2 bytes, fewer than 3.
    if (ec != std::errc() || end != answer.data() + eol || size > answer.size() - eol - 1) return std::nullopt;
    texts.push_back(answer.substr(eol + 1, size));
    at = eol + 1 + size;
  }
  if (at != answer.size()) return std::nullopt;
  return texts;
}
}  // namespace

bool RunSharesInWorkers(std::size_t count, int workers, int perWorker,
                        const std::function<std::string(std::size_t)>& job,
                        const std::function<void(std::size_t, const std::string&, const std::string&)>& done,
                        std::string& error) {
  if (workers < 1) workers = DefaultWorkers();
  struct Share {
    std::size_t first, count;
  };
  std::vector<Share> shares;
  for (std::size_t at = 0; at < count;) {
    const std::size_t left = count - at;
    // With 100 jobs and 4 workers the first share takes 100 / 8 = 12 jobs and the next 88 / 8 =
    // 11; with fewer than 16 left a share is one job. The lower bound of 1 keeps the loop
    // advancing.
    std::size_t n = perWorker > 0 ? static_cast<std::size_t>(perWorker)
                                  : std::clamp<std::size_t>(left / (2 * static_cast<std::size_t>(workers)), 1, 16);
    n = std::min(n, left);
    shares.push_back({at, n});
    at += n;
  }
  std::vector<std::size_t> again;
  const bool ran = RunInWorkers(
      shares.size(), workers,
      [&](std::size_t s) {
        std::string answer;
        for (std::size_t i = shares[s].first; i < shares[s].first + shares[s].count; ++i) Frame(answer, job(i));
        return answer;
      },
      [&](std::size_t s, const std::string& answer, const std::string& crash) {
        const Share share = shares[s];
        const auto texts = crash.empty() ? Unframe(answer, share.count) : std::nullopt;
        for (std::size_t k = 0; k < share.count; ++k) {
          if (texts) done(share.first + k, (*texts)[k], "");
          else if (share.count == 1) done(share.first, answer, crash);
          else again.push_back(share.first + k);
        }
      },
      error);
  if (!ran || again.empty()) return ran;
  // Indexes in this run are positions in `again`, so both callbacks map them back to the caller's
  // job numbers.
  return RunInWorkers(
      again.size(), workers, [&](std::size_t i) { return job(again[i]); },
      [&](std::size_t i, const std::string& text, const std::string& crash) { done(again[i], text, crash); }, error);
}

}  // namespace tools
