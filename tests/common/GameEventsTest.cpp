/*
 * Exercises event channels, the listener components that register on them, a sample raiser with
 * its text display, and a container indexed by an enum. A listener registers with its channel when
 * it is enabled, so the tests build it inactive, fill in channel and responses, and then activate
 * it. Raising the channel runs the responses, which append to a shared list whose order the tests
 * compare. Several cases change registrations in the middle of a raise or while a listener is
 * enabled.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/GameEvents/GameEvents.h"
#include "common/GameEvents/SampleEventRaiser.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "support/Headless.h"

namespace {
using namespace QuarnLoft::GameEvents::Scripts;

class GameEventsTest : public testsupport::HeadlessTest {
 protected:
  // Channels are assets: they outlive every listener in the scene.
  Events::IntEvent channel, first, second, onInt;
  Events::VoidEvent onVoid;
  Events::TransformEvent onTransform;
  // One entry per response run, the listener's id followed by the value: "b1" is listener b
  // receiving 1.
  std::vector<std::string> calls;
  // The object starts inactive because a listener enabled without a channel never registers. The
  // parameter hides the fixture's member of the same name, so the listener joins the channel
  // passed in.
  Listeners::IntListener* MakeListener(Events::IntEvent* channel, const std::string& id) {
    auto* go = engine::GameObject::Create(id, nullptr, false);
    auto* l = go->AddComponent<Listeners::IntListener>();
    l->gameEvent = channel;
    l->eventResponse.emplace();
    // The id is captured by value because the response runs long after this call has returned.
    l->eventResponse->AddListener([this, id](int v) { calls.push_back(id + std::to_string(v)); });
    go->SetActive(true);
    return l;
  }
};

TEST_F(GameEventsTest, LastRegisteredIsCalledFirstAndDuplicatesCollapse) {
  auto* a = MakeListener(&channel, "a");
  MakeListener(&channel, "b");
  // Activation has already registered a. The repeat neither adds an entry nor moves a to the end,
  // or a1 would come before b1.
  channel.RegisterListener(a);
  EXPECT_EQ(channel.ListenerCount(), 2u);
  channel.Raise(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"b1", "a1"}));
}

TEST_F(GameEventsTest, AResponseThatDisablesAListenerStillToComeCallsNoneTwice) {
  // Raised last to first: c, then b, then a. Each case disables one listener from c's response.
  for (const char* victim : {"a", "b"}) {
    SCOPED_TRACE(victim);
    calls.clear();
    Events::IntEvent ch;
    auto* a = MakeListener(&ch, "a");
    auto* b = MakeListener(&ch, "b");
    auto* c = MakeListener(&ch, "c");
    auto* off = std::string(victim) == "a" ? a : b;
    // Disabling a turns the list a, b, c into b, c while c at index 2 is being called. A plain
    // countdown would go on to index 1 and call c again; the expected list rules that out.
    c->eventResponse->AddListener([off](int) { off->SetEnabled(false); });
    ch.Raise(1);
    std::vector<std::string> expected{"c1", "b1", "a1"};
    std::erase(expected, std::string(victim) + "1");
    EXPECT_EQ(calls, expected);
    // Runs while ch is still in scope, so the scene is reset before the channel its listeners
    // point to goes away.
    engine::Engine::Reset();
  }
}

TEST_F(GameEventsTest, AListenerOutlivingItsChannelLeavesSafely) {
  auto ch = std::make_unique<Events::IntEvent>();
  auto* l = MakeListener(ch.get(), "a");
  ch.reset();
  engine::Destroy(l->gameObject());  // OnDisable must not reach into the freed channel
  RunFrames(1);
  EXPECT_TRUE(calls.empty());
}

// Here the entry being called is the one removed: a, b, c becomes a, c at index 1, and the next
// index, 0, is still a.
TEST_F(GameEventsTest, AListenerDisablingItselfLetsEveryOtherRunOnce) {
  MakeListener(&channel, "a");
  auto* b = MakeListener(&channel, "b");
  MakeListener(&channel, "c");
  b->eventResponse->AddListener([b](int) { b->SetEnabled(false); });
  channel.Raise(7);
  EXPECT_EQ(calls, (std::vector<std::string>{"c7", "b7", "a7"}));
  EXPECT_EQ(channel.ListenerCount(), 2u);
}

TEST_F(GameEventsTest, MissingChannelOrResponseIsHarmless) {
  channel.Raise(1);  // nobody listens
  auto* go = engine::GameObject::Create("l");
  go->AddComponent<Listeners::IntListener>();  // no channel: never registers
  auto* silent = engine::GameObject::Create("s", nullptr, false)->AddComponent<Listeners::IntListener>();
  silent->gameEvent = &channel;
  silent->gameObject()->SetActive(true);
  channel.Raise(2);  // no response list: ignored
  // Only the listener with a channel counts: registering depends on the channel, not on having a
  // response list.
  EXPECT_EQ(channel.ListenerCount(), 1u);
}

TEST_F(GameEventsTest, ChangingTheChannelWhileEnabledKeepsTheOldRegistrationUntilDisabled) {
  auto* l = MakeListener(&first, "a");
  // The listener stays on first, so 1 arrives and 2, raised on second, does not. Disabling and
  // enabling moves it over, and 3 arrives.
  l->SetGameEvent(&second);
  first.Raise(1);
  second.Raise(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"a1"}));
  l->SetEnabled(false);
  EXPECT_EQ(first.ListenerCount(), 0u);  // nothing left behind on the old channel
  l->SetEnabled(true);
  second.Raise(3);
  EXPECT_EQ(calls, (std::vector<std::string>{"a1", "a3"}));
}

TEST_F(GameEventsTest, SampleRaiserDrivesTheSampleText) {
  auto* target = engine::GameObject::Create("Target")->transform();
  auto* textGo = engine::GameObject::Create("text");
  auto* text = textGo->AddComponent<TestText>();
  auto* voidL = engine::GameObject::Create("v", nullptr, false)->AddComponent<Listeners::VoidListener>();
  voidL->gameEvent = &onVoid;
  voidL->eventResponse.emplace();
  voidL->eventResponse->AddListener([text](DataType::Void v) { text->OnVoidEvent(v); });
  voidL->gameObject()->SetActive(true);
  auto* intL = MakeListener(&onInt, "i");
  intL->eventResponse->AddListener([text](int v) { text->OnIntEvent(v); });
  auto* tL = engine::GameObject::Create("t", nullptr, false)->AddComponent<Listeners::TransformListener>();
  tL->gameEvent = &onTransform;
  tL->eventResponse.emplace();
  tL->eventResponse->AddListener([text](engine::Transform* t) { text->OnTransformEvent(t); });
  tL->gameObject()->SetActive(true);
  engine::GameObject::Create("raiser")->AddComponentWith<SampleEventRaiser>([&](SampleEventRaiser& r) {
    r.voidEvent = &onVoid;
    r.intEvent = &onInt;
    r.intEventValue = 41;
    r.transformEvent = &onTransform;
    r.transformValue = target;
  });
  RunFrames(1);
  // One frame with the key down and one with it up, so that two calls in a row are two separate
  // presses.
  auto press = [](engine::KeyCode k) {
    engine::Input::SetKey(k, true);
    RunFrames(1);
    engine::Input::SetKey(k, false);
    RunFrames(1);
  };
  press(engine::KeyCode::Space);
  press(engine::KeyCode::Space);
  // The void event carries no value; the text shows how many have arrived, here two.
  EXPECT_EQ(text->text, "2");
  press(engine::KeyCode::E);
  EXPECT_EQ(text->text, "41");
  press(engine::KeyCode::T);
  EXPECT_EQ(text->text, "Target");
}

enum class Colour { Red, Blue, Green, Count };

TEST(EnumDataContainerTest, IndexLengthAndEnumValues) {
  EnumDataContainer<int, Colour> c{{10, 20, 30}, Colour::Red};
  EXPECT_EQ(c[1], 20);
  EXPECT_EQ(c.Length(), 3);
  EXPECT_EQ((EnumDataContainer<int, Colour>::GetEnumType(2)), Colour::Green);
  // Count has the value 3 but is refused as an index. The function is static, so this limit cannot
  // come from the number of values stored in c.
  EXPECT_THROW((EnumDataContainer<int, Colour>::GetEnumType(3)), std::out_of_range);
  EXPECT_THROW((EnumDataContainer<int, Colour>::GetEnumType(-1)), std::out_of_range);
}

}  // namespace
