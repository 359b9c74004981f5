// Jobs in worker processes, a share of them per process: every job answers once, with its own text
// whatever it holds, and a job that crashes its worker is told as crashed alone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "playtest/Workers.h"

namespace {

std::string Answer(std::size_t i) {
  if (i % 4 == 1) return "";  // an empty answer is an answer too
  return "job " + std::to_string(i) + "\nwith lines\n" + std::string(i * 300, 'x');
}

TEST(WorkersTest, SharesAnswerEveryJobOnceAndACrashAlone) {
  struct Case {
    const char* name;
    int perWorker;
    std::size_t crashing;  // none when past the jobs
  };
  constexpr std::size_t kJobs = 23;
  for (const Case& c : {Case{"one per process", 1, kJobs}, Case{"shares of 5", 5, kJobs}, Case{"chosen shares", 0, kJobs},
                        Case{"shares of 5, job 7 crashes", 5, 7}, Case{"one share, job 0 crashes", 30, 0}}) {
    SCOPED_TRACE(c.name);
    std::vector<int> answered(kJobs, 0);
    std::vector<std::string> texts(kJobs), crashes(kJobs);
    std::string error;
    ASSERT_TRUE(tools::RunSharesInWorkers(
        kJobs, 3, c.perWorker,
        [&](std::size_t i) {
          if (i == c.crashing) std::abort();
          return Answer(i);
        },
        [&](std::size_t i, const std::string& text, const std::string& crash) {
          ++answered[i];
          texts[i] = text;
          crashes[i] = crash;
        },
        error))
        << error;
    for (std::size_t i = 0; i < kJobs; ++i) {
      SCOPED_TRACE("job " + std::to_string(i));
      EXPECT_EQ(answered[i], 1);
      if (i == c.crashing) {
        EXPECT_NE(crashes[i].find("crashed (signal"), std::string::npos) << crashes[i];
        continue;
      }
      EXPECT_EQ(crashes[i], "");
      EXPECT_EQ(texts[i], Answer(i));
    }
  }
}

}  // namespace
