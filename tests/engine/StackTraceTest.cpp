// Errors and exceptions reach the log handlers with the stack that raised them: the function that
// logged an error, the function that threw an exception caught at a component callback or in a
// routine. Infos and warnings carry none, and a trace nobody reads is never symbolised.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/StackTrace.h"
#include "engine/routine/Routine.h"
#include "support/Headless.h"

// Outside any namespace and never inlined, so that the names below are what the traces show.
[[gnu::noinline]] void ShelfsortTraceLogsAnError() {
  engine::Debug::LogError("an error from a known place");
  asm volatile("");  // keeps the call from becoming a jump that leaves no frame
}
[[gnu::noinline]] void ShelfsortTraceLogsAnException() {
  engine::Debug::LogException("an exception line");
  asm volatile("");
}
[[gnu::noinline]] void ShelfsortTraceThrows() {
  throw std::runtime_error("thrown from a known place");
}

namespace {

struct Seen {
  std::string text;
  engine::LogType type;
  std::string trace;
  bool symbolisedBefore;  // whether the trace was text before this handler read it
};

class StackTraceTest : public testsupport::HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    token_ = engine::Application::logMessageReceived.Add(
        [this](const std::string& text, const engine::StackTrace& trace, engine::LogType type) {
          const bool before = trace.Symbolised_();
          seen.push_back({text, type, trace.str(), before});
        });
  }
  void TearDown() override {
    engine::Application::logMessageReceived.Remove(token_);
    HeadlessTest::TearDown();
  }
  const Seen* Find(const std::string& part) const {
    for (const auto& s : seen)
      if (s.text.find(part) != std::string::npos) return &s;
    return nullptr;
  }
  std::vector<Seen> seen;

 private:
  engine::EventToken token_ = 0;
};

class ThrowsInUpdate : public engine::Component {
 public:
  void Update() override { ShelfsortTraceThrows(); }
};

class ThrowsInRoutine : public engine::Component {
 public:
  void Start() override { StartCoroutine(Body()); }
  engine::Routine Body() {
    co_await engine::NextFrame();
    ShelfsortTraceThrows();
  }
};

}  // namespace

TEST_F(StackTraceTest, AnErrorCarriesTheStackOfTheFunctionThatLoggedIt) {
  ShelfsortTraceLogsAnError();
  const Seen* s = Find("an error from a known place");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->type, engine::LogType::Error);
  EXPECT_FALSE(s->symbolisedBefore);
  // The first frame is the caller of LogError, not the logging code itself.
  const std::string first = s->trace.substr(0, s->trace.find('\n'));
  EXPECT_NE(first.find("ShelfsortTraceLogsAnError"), std::string::npos) << s->trace;
  EXPECT_NE(s->trace.find("StackTraceTest_AnErrorCarriesTheStack"), std::string::npos) << s->trace;
}

TEST_F(StackTraceTest, InfosAndWarningsCarryNone) {
  engine::Debug::Log("an info line");
  engine::Debug::LogWarning("a warning line");
  // From a function kept out of line: a test body may be inlined away under link-time optimisation.
  ShelfsortTraceLogsAnException();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_TRUE(seen[0].trace.empty());
  EXPECT_TRUE(seen[1].trace.empty());
  const std::string first = seen[2].trace.substr(0, seen[2].trace.find('\n'));
  EXPECT_NE(first.find("ShelfsortTraceLogsAnException"), std::string::npos) << seen[2].trace;
}

TEST_F(StackTraceTest, AnExceptionCaughtAtACallbackOrInARoutineCarriesTheStackOfItsThrow) {
  struct Case {
    const char* name;
    const char* line;  // part of the exception's log line
    void (*add)(engine::GameObject*);
  } cases[] = {
      {"Update", "Exception in", [](engine::GameObject* go) { go->AddComponent<ThrowsInUpdate>(); }},
      {"routine", "Routine threw", [](engine::GameObject* go) { go->AddComponent<ThrowsInRoutine>(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    seen.clear();
    auto* go = engine::GameObject::Create(c.name);
    c.add(go);
    RunFrames(3);
    const Seen* s = Find(c.line);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->type, engine::LogType::Exception);
    EXPECT_NE(s->text.find("thrown from a known place"), std::string::npos);
    const std::string first = s->trace.substr(0, s->trace.find('\n'));
    EXPECT_NE(first.find("ShelfsortTraceThrows"), std::string::npos) << s->trace;
    engine::Destroy(go);
  }
}

TEST_F(StackTraceTest, ATraceNobodyReadsStaysAddresses) {
  engine::Application::logMessageReceived.Clear();  // the fixture's handler reads every trace
  bool symbolised = true;
  std::size_t frames = 0;
  engine::Application::logMessageReceived.Add([&](const std::string&, const engine::StackTrace& trace, engine::LogType) {
    symbolised = trace.Symbolised_();
    frames = trace.FrameCount();
  });
  engine::Debug::LogError("nobody reads this stack");
  EXPECT_FALSE(symbolised);
  EXPECT_GT(frames, 2u);
  engine::Application::logMessageReceived.Clear();
}
