// The order counter: every record takes the next order, an order is never handed out twice (also
// when the process is killed at any point), and it is reserved durably in blocks rather than stored
// for every report.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

#include "TelemetryFixture.h"
#include "engine/core/Log.h"
#include "engine/io/Files.h"
#include "telemetry/RequestQueueSystem.h"
#include "telemetry/models/BaseData.h"

using namespace OrvoSDK;
using namespace OrvoSDK::DataModels;
using Q = OrvoSDK::RequestQueueSystem;

namespace {

class OrderCounter : public telemetrytest::TelemetryTest {
 protected:
  // A new run of the game on the same data directory: nothing of the last one is left in memory.
  static void Relaunch() {
    ResetTelemetryStatics();
    engine::PlayerPrefs::Close_();
  }
  static int64_t NextOrder() {
    BaseData b;
    b.CreateBaseData(0);
    return b.order;
  }
  static int Stored() { return engine::PlayerPrefs::GetInt("ORVO_ORDER", -1); }
};

int64_t OrderOf(const std::string& body) { return nlohmann::json::parse(body)["order"].get<int64_t>(); }

}  // namespace

TEST_F(OrderCounter, OrdersFollowEachOtherAndTheStoreHoldsTheEndOfTheReservedBlock) {
  struct Case {
    const char* name;
    int stored;  // -1: a fresh install
    int32_t block;
  } cases[] = {{"fresh install", -1, 3}, {"an install that counted one by one", 57, 4}, {"blocks of one", 9, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::PlayerPrefs::DeleteAll();
    if (c.stored >= 0) engine::PlayerPrefs::SetInt("ORVO_ORDER", c.stored);
    Relaunch();
    OrvoBase::orderBlock = c.block;
    const int64_t first = c.stored >= 0 ? c.stored : 1;
    for (int64_t i = 0; i < 3 * c.block + 1; ++i) {
      EXPECT_EQ(NextOrder(), first + i);
      // Reserved before it is handed out, and read back so from the file.
      const int64_t end = first + (i / c.block + 1) * c.block;
      EXPECT_EQ(Stored(), end);
      engine::PlayerPrefs::Close_();
      EXPECT_EQ(Stored(), end);
    }
  }
}

TEST_F(OrderCounter, ARunThatEndsWithoutLosingFocusSkipsTheRestOfItsBlockOneThatLostFocusSkipsNone) {
  OrvoBase::orderBlock = 10;
  EXPECT_EQ(NextOrder(), 1);
  EXPECT_EQ(NextOrder(), 2);
  Relaunch();  // killed: the block's rest (3..10) is never handed out
  OrvoBase::orderBlock = 10;
  EXPECT_EQ(NextOrder(), 11);

  Orvo* orvo = MakeOrvo();
  OrvoBase::CurrentSession();  // the session record takes 12
  orvo->OnApplicationFocus(false);
  EXPECT_EQ(Stored(), 13);
  orvo->OnApplicationFocus(true);  // the new session takes 13, from a new block
  EXPECT_EQ(OrvoBase::CurrentSession().order, 13);
  EXPECT_EQ(NextOrder(), 14);
  orvo->OnApplicationFocus(false);
  Relaunch();
  EXPECT_EQ(NextOrder(), 15);
}

// Seeded runs of reports, frames and focus changes, each killed (SIGKILL) at a random step: no run
// hands out an order that an earlier run handed out, every report whose frame ended is in the queue
// file (nothing is delivered here), and the file holds each order once.
TEST_F(OrderCounter, NoOrderIsUsedTwiceAcrossRunsKilledAtRandomPoints) {
  struct Note {
    int32_t kind;  // 0 a report queued, 1 every report so far is past its frame's end, 2 a session
    int64_t order;
  };
  for (unsigned seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    engine::PlayerPrefs::DeleteAll();
    engine::Files::Delete(engine::Files::DataPath(Q::QUEUE_DATA_FILE));
    std::mt19937 rng(seed);
    int64_t highest = 0;  // of every order handed out by an earlier run
    std::set<int64_t> made, persisted;
    for (int run = 0; run < 4; ++run) {
      SCOPED_TRACE("run " + std::to_string(run));
      const int32_t block = 1 + static_cast<int32_t>(rng() % 6);
      const int killAt = static_cast<int>(rng() % 30);
      const unsigned childSeed = static_cast<unsigned>(rng());
      Relaunch();
      int fds[2];
      ASSERT_EQ(::pipe(fds), 0);
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        ::close(fds[0]);
        engine::Debug::echoToStderr = false;
        std::mt19937 r(childSeed);
        auto note = [&](int32_t kind, int64_t order) {
          Note n{kind, order};
          if (::write(fds[1], &n, sizeof n) != static_cast<ssize_t>(sizeof n)) _exit(3);
        };
        OrvoBase::appID = testsupport::TelemetryServer::kAppId;
        OrvoBase::orderBlock = block;
        Orvo* orvo = MakeOrvo();
        for (int step = 0;; ++step) {
          if (step == killAt) ::kill(::getpid(), SIGKILL);
          const unsigned what = r() % 10;
          if (what < 5) {
            OrvoBase::Event("r", std::string("{}"));
            note(0, OrderOf(Q::requestQueue.back().data));
          } else if (what < 8) {
            RunFrames(1);
            note(1, 0);
          } else {
            orvo->OnApplicationFocus(false);
            orvo->OnApplicationFocus(true);
            note(2, OrvoBase::CurrentSession().order);
          }
        }
      }
      ::close(fds[1]);
      std::vector<Note> notes;
      Note n{};
      while (::read(fds[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n)) notes.push_back(n);
      ::close(fds[0]);
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the run ended another way";
      std::vector<int64_t> pending;
      int64_t last = highest;
      for (const Note& note : notes) {
        if (note.kind == 1) {
          persisted.insert(pending.begin(), pending.end());
          pending.clear();
          continue;
        }
        EXPECT_GT(note.order, last) << "order handed out again or out of turn";
        last = std::max(last, note.order);
        if (note.kind == 0) {
          made.insert(note.order);
          pending.push_back(note.order);
        }
      }
      highest = last;
    }
    // The next launch goes on above everything handed out before.
    Relaunch();
    EXPECT_GT(NextOrder(), highest);
    std::multiset<int64_t> queued;
    for (const auto& r : Q::ReadQueueFile()) queued.insert(OrderOf(r.data));
    for (int64_t o : persisted) EXPECT_EQ(queued.count(o), 1u) << "report " << o << " lost";
    for (int64_t o : queued) {
      EXPECT_EQ(queued.count(o), 1u) << "order " << o << " queued twice";
      EXPECT_EQ(made.count(o), 1u) << "order " << o << " queued but never made";
    }
  }
}
