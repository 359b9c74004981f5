// The queue's journal on disk: a write cut short at any byte, a damaged line, a delivered report
// after a crash, the older single-document file taken over, and a file that stays small while
// reports come and go.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "TelemetryFixture.h"
#include "engine/io/Files.h"
#include "telemetry/OrvoAndroidPlugin.h"
#include "telemetry/OrvoNetwork.h"
#include "telemetry/QueueJournal.h"
#include "telemetry/RequestQueueSystem.h"
#include "telemetry/Utilities.h"
#include "telemetry/models/BaseData.h"

using namespace OrvoSDK;
using namespace OrvoSDK::DataModels;
using Q = OrvoSDK::RequestQueueSystem;

namespace {

using telemetrytest::HeldController;

class QueueJournalTest : public telemetrytest::TelemetryTest {
 protected:
  static OrvoRequest Report(const std::string& type) {
    EventData e;
    e.type = type;
    e.user_id = "user-42";
    return OrvoRequest(OrvoRequest::RequestType::EVENT, e);
  }
  static std::string TypeOf(const OrvoRequest& r) { return nlohmann::json::parse(r.data).value("type", ""); }
  static std::multiset<std::string> Types(const std::vector<OrvoRequest>& list) {
    std::multiset<std::string> out;
    for (const auto& r : list) out.insert(TypeOf(r));
    return out;
  }
  static std::multiset<std::string> Types(const std::vector<QueueJournal::Entry>& list) {
    std::multiset<std::string> out;
    for (const auto& e : list) out.insert(TypeOf(e.request));
    return out;
  }
  static std::string Path() { return engine::Files::DataPath(Q::QUEUE_DATA_FILE); }
  static std::string FileText() { return engine::Files::ReadText(Path()).value_or(""); }
  void Started(std::shared_ptr<engine::NativeObject> controller) {
    if (!Orvo::Instance()) MakeOrvo();
    Orvo::isInit = true;
    OrvoNetwork::isOpenRequestSuccess = true;
    OrvoAndroidPlugin::orvoController = std::move(controller);
  }
};

}  // namespace

TEST_F(QueueJournalTest, AWriteCutShortAtAnyByteReadsAsTheRecordsBeforeTheCut) {
  // Every kind of line, in an order where a lost line would show: adds, a delivery, a drop.
  QueueJournal journal(Q::QUEUE_DATA_FILE);
  const uint64_t a = journal.Add(Report("a"));
  ASSERT_TRUE(journal.Flush(true));  // the file is made whole, with its first line
  const std::size_t headerEnd = FileText().find('\n') + 1;
  const uint64_t b = journal.Add(Report("b"));
  journal.Remove(a);
  journal.Add(Report("c"));
  journal.Drop(b);
  journal.Add(Report("d"));
  ASSERT_TRUE(journal.Flush(true));
  const std::string text = FileText();
  // What must be read after each whole line.
  const std::vector<std::multiset<std::string>> after = {{}, {"a"}, {"a", "b"}, {"b"}, {"b", "c"}, {"c"}, {"c", "d"}};
  std::size_t lines = 0;
  for (std::size_t cut = headerEnd; cut <= text.size(); ++cut) {
    if (cut > headerEnd && text[cut - 1] == '\n') ++lines;
    SCOPED_TRACE("cut at " + std::to_string(cut) + " of " + std::to_string(text.size()));
    auto c = QueueJournal::Parse(text.substr(0, cut));
    ASSERT_TRUE(c);
    const bool torn = text[cut - 1] != '\n';
    EXPECT_EQ(c->damaged, torn ? 1u : 0u);
    ASSERT_LT(lines, after.size());
    EXPECT_EQ(Types(c->waiting), after[lines]);
    EXPECT_EQ(c->dropped, lines >= 5 ? 1 : 0);
  }
  EXPECT_EQ(lines, after.size() - 1);
}

TEST_F(QueueJournalTest, ATornOrDamagedLineIsLeftOutAndTheFileWrittenWholeBeforeItGrows) {
  struct Case {
    const char* what;
    bool torn;  // else one byte in the middle line is changed
  } cases[] = {{"torn last line", true}, {"damaged middle line", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    logs.clear();
    Q::Reset_();
    engine::Files::Delete(Path());
    for (const char* t : {"one", "two", "three"}) Q::AddToQueue(Report(t));
    Q::WriteFileIfChanged();
    std::string text = FileText();
    const std::size_t second = text.find('\n', text.find('\n') + 1) + 1;  // the line of "two"
    if (c.torn) text.resize(text.size() - 7);
    else text[second + 40] ^= 0x20;
    ASSERT_TRUE(engine::Files::WriteTextAtomic(Path(), text));

    Q::Reset_();
    Q::RebuildQueue();  // the next launch
    const std::multiset<std::string> kept =
        c.torn ? std::multiset<std::string>{"one", "two"} : std::multiset<std::string>{"one", "three"};
    EXPECT_EQ(Types(Q::Unsent()), kept);
    EXPECT_TRUE(LoggedContaining("1 damaged line(s) of ORVO_REQUEST_QUEUE were left out"));
    // The next line does not land behind the damage: the file is whole again, with every report.
    Q::AddToQueue(Report("four"));
    Q::WriteFileIfChanged();
    auto read = QueueJournal::Parse(FileText());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->damaged, 0u);
    auto all = kept;
    all.insert("four");
    EXPECT_EQ(Types(read->waiting), all);
  }
}

TEST_F(QueueJournalTest, ADeliveredReportNeverComesBackAfterACrash) {
  auto controller = std::make_shared<HeldController>();
  Started(controller);
  for (int i = 0; i < 6; ++i) Q::AddToQueue(Report("r" + std::to_string(i)));
  Q::ForceProcessQueue();
  ASSERT_EQ(controller->posts.size(), 6u);
  RunFrames(1);
  // Three answers arrive; the game dies before the frame ends.
  for (int i = 0; i < 3; ++i) Q::HandleDeliveredNotice(controller->posts[static_cast<std::size_t>(i)].auth);
  Q::Reset_();
  EXPECT_EQ(Types(Q::ReadQueueFile()), (std::multiset<std::string>{"r3", "r4", "r5"}));
  // A second launch sends the rest once; their deliveries end them for good.
  controller = std::make_shared<HeldController>();
  Started(controller);
  Q::RebuildQueue();
  Q::ProcessQueues(true);  // due again: back to the queue
  Q::ProcessQueues(true);  // and handed over
  ASSERT_EQ(controller->posts.size(), 3u);
  for (const auto& post : controller->posts) Q::HandleDeliveredNotice(post.auth);
  RunFrames(1);
  Q::Reset_();
  Q::RebuildQueue();
  EXPECT_EQ(Q::WaitingCount(), 0u);
  EXPECT_TRUE(Q::ReadQueueFile().empty());
}

TEST_F(QueueJournalTest, AQueueFileOfTheOlderFormatIsTakenOverOnce) {
  OrvoBase::baseUrl = "https://new.example.test";
  struct Case {
    int count;
    std::size_t kept;
    int64_t dropped;
  } cases[] = {{3, 3, 0}, {0, 0, 0}, {1200, 1000, 200}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.count) + " reports");
    Q::Reset_();
    QueueData old;
    old.queue.emplace();
    for (int i = 0; i < c.count; ++i) {
      OrvoRequest r = Report("old" + std::to_string(i));
      r.url = "https://old.example.test/new/v2/data/event";
      r.tryCount = 4;
      r.lastTryTS = 1'600'000'000'000 + i;
      old.queue->push_back(r);
    }
    ASSERT_TRUE(engine::Files::WriteTextAtomic(Path(), old.ToJson()));

    Q::RebuildQueue();
    ASSERT_EQ(Q::failedRequestQueue.size(), c.kept);
    EXPECT_EQ(Q::DroppedCount(), c.dropped);
    if (c.kept > 0) {
      // The newest are kept, as they were, made ready to be sent again.
      const auto& first = Q::failedRequestQueue.front();
      EXPECT_EQ(TypeOf(first), "old" + std::to_string(c.count - static_cast<int>(c.kept)));
      EXPECT_EQ(first.url, "https://new.example.test/new/v2/data/event");
      EXPECT_EQ(first.tryCount, 0);
      EXPECT_EQ(first.lastTryTS, 1'600'000'000'000 + c.count - static_cast<int>(c.kept));
      EXPECT_EQ(first.userId, "user-42");
    }
    // The file is a journal now, with the same reports; a second launch does not take them twice.
    Q::WriteFileIfChanged();
    EXPECT_TRUE(QueueJournal::LooksLikeJournal(FileText()));
    EXPECT_EQ(Q::ReadQueueFile().size(), c.kept);
    Q::Reset_();
    Q::RebuildQueue();
    EXPECT_EQ(Q::failedRequestQueue.size(), c.kept);
    EXPECT_EQ(Q::DroppedCount(), c.dropped);
  }

  // One that cannot be read is reported, kept aside as it was, and replaced.
  MakeOrvo();
  Q::Reset_();
  const std::string bad = R"({"queue": [{"url": "https://x)";
  ASSERT_TRUE(engine::Files::WriteTextAtomic(Path(), bad));
  Q::RebuildQueue();
  EXPECT_EQ(engine::Files::ReadText(Path() + ".unreadable").value_or(""), bad);
  Q::WriteFileIfChanged();
  EXPECT_EQ(Types(Q::ReadQueueFile()), (std::multiset<std::string>{"json_convert_error"}));
}

TEST_F(QueueJournalTest, TheFileStaysSmallWhileReportsComeAndGo) {
  auto controller = std::make_shared<HeldController>();
  Started(controller);
  // Ten reports stay in flight throughout; three thousand more are made and delivered.
  for (int i = 0; i < 10; ++i) Q::AddToQueue(Report("kept" + std::to_string(i)));
  Q::ForceProcessQueue();
  controller->posts.clear();
  std::size_t largest = 0;
  for (int i = 0; i < 3000; ++i) {
    Q::AddToQueue(Report("passing" + std::to_string(i)));
    Q::ForceProcessQueue();
    Q::HandleDeliveredNotice(controller->posts.back().auth);
    Q::WriteFileIfChanged();
    largest = std::max(largest, static_cast<std::size_t>(std::filesystem::file_size(Path())));
  }
  // Without compaction it would hold 6000 lines; with it, about twice the living and a margin.
  const std::size_t line = Report("passing2999").ToJson().size() + 30;
  EXPECT_LT(largest, (2 * 10 + 300) * line) << "the file is not compacted";
  EXPECT_EQ(Q::WaitingCount(), 10u);
  std::multiset<std::string> kept;
  for (int i = 0; i < 10; ++i) kept.insert("kept" + std::to_string(i));
  EXPECT_EQ(Types(Q::ReadQueueFile()), kept);
}
