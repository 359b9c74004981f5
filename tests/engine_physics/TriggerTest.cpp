#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "support/Headless.h"

namespace {

using namespace engine;

std::vector<std::string> g_log;

// Logs "<frame> <receiver> enter|exit <other collider's object>".
class Recorder : public Component {
 public:
  std::function<void(Collider*)> onEnter;
  void OnTriggerEnter(Collider* other) override {
    g_log.push_back(std::to_string(Time::frameCount) + " " + gameObject()->name + " enter " + other->gameObject()->name);
    if (onEnter) onEnter(other);
  }
  void OnTriggerExit(Collider* other) override {
    g_log.push_back(std::to_string(Time::frameCount) + " " + gameObject()->name + " exit " + other->gameObject()->name);
  }
};

// Activates an object during Update of a chosen frame.
class Activator : public Component {
 public:
  GameObject* what = nullptr;
  int onFrame = 0;
  void Update() override {
    if (Time::frameCount == onFrame) what->SetActive(true);
  }
};

// The shape of the board's neighbour discovery: shelves with a body and a box, and on one of them an
// inactive child holding a trigger volume wide enough to reach the next shelf.
class TriggerTest : public testsupport::HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    g_log.clear();
  }

  static GameObject* Shelf(const char* name, float x, bool body = true) {
    auto* go = GameObject::Create(name);
    go->transform()->SetPosition({x, 0, 0});
    if (body) go->AddComponent<Rigidbody>();
    go->AddComponent<BoxCollider>();
    go->AddComponent<Recorder>();
    return go;
  }
  static GameObject* Triggers(GameObject* shelf, float width) {
    auto* go = GameObject::Create("triggers", shelf->transform(), false);
    auto* box = go->AddComponentWith<BoxCollider>([&](BoxCollider& b) {
      b.isTrigger = true;
      b.size = {width, 1, 1};
    });
    (void)box;
    go->AddComponent<Recorder>();
    return go;
  }
};

TEST_F(TriggerTest, TriggerActivatedInOneFrameHasReportedByTheEndOfTheNext) {
  GameObject* a = Shelf("A", 0.0f);
  Shelf("B", 1.2f);
  Shelf("C", 5.0f);
  GameObject* triggers = Triggers(a, 1.6f);
  auto* act = GameObject::Create("activator")->AddComponent<Activator>();
  act->what = triggers;
  act->onFrame = 3;
  RunFrames(3);
  EXPECT_TRUE(g_log.empty());
  RunFrames(1);
  // The trigger's own object and its body's object hear of B; B hears of the trigger. A's own box
  // belongs to the same body and C is out of reach.
  EXPECT_EQ(g_log, (std::vector<std::string>{"4 triggers enter B", "4 A enter B", "4 B enter triggers"}));
  RunFrames(5);
  EXPECT_EQ(g_log.size(), 3u) << "a lasting overlap reports once";
}

TEST_F(TriggerTest, LeavingReportsExitAndComingBackEntersAgain) {
  GameObject* a = Shelf("A", 0.0f);
  GameObject* b = Shelf("B", 1.2f);
  Triggers(a, 1.6f)->SetActive(true);
  RunFrames(1);
  g_log.clear();
  b->transform()->SetPosition({3, 0, 0});
  RunFrames(1);
  EXPECT_EQ(g_log, (std::vector<std::string>{"2 triggers exit B", "2 A exit B", "2 B exit triggers"}));
  g_log.clear();
  b->transform()->SetPosition({1.2f, 0, 0});
  RunFrames(1);
  EXPECT_EQ(g_log.size(), 3u);
  EXPECT_EQ(g_log.front(), "3 triggers enter B");
}

TEST_F(TriggerTest, DeactivatedTriggerForgetsItsOverlapsQuietly) {
  GameObject* a = Shelf("A", 0.0f);
  Shelf("B", 1.2f);
  GameObject* triggers = Triggers(a, 1.6f);
  triggers->SetActive(true);
  RunFrames(1);
  triggers->SetActive(false);
  RunFrames(1);
  EXPECT_EQ(g_log.size(), 3u) << "no exit to an inactive object";
  triggers->SetActive(true);
  RunFrames(1);
  EXPECT_EQ(g_log.size(), 6u);
}

TEST_F(TriggerTest, PairsNeedABodyAndTwoTriggersMeetOnce) {
  // Neither has a body: nothing is reported.
  GameObject* loneA = Shelf("loneA", 20.0f, false);
  Triggers(loneA, 3.0f)->SetActive(true);
  Shelf("loneB", 21.0f, false);
  RunFrames(1);
  EXPECT_TRUE(g_log.empty());

  // Two triggers of two bodies that touch each other (and nothing else of another body): the pair
  // is met once, and each side hears of the other.
  GameObject* a = Shelf("A", 0.0f);
  GameObject* b = Shelf("B", 10.0f);
  GameObject* ta = Triggers(a, 1.0f);
  GameObject* tb = Triggers(b, 1.0f);
  tb->name = "otherTriggers";
  ta->transform()->SetPosition({-1.0f, 0, 0});
  tb->transform()->SetPosition({-1.9f, 0, 0});
  ta->SetActive(true);
  tb->SetActive(true);
  RunFrames(1);
  EXPECT_EQ(g_log, (std::vector<std::string>{"2 triggers enter otherTriggers", "2 A enter otherTriggers",
                                             "2 otherTriggers enter triggers", "2 B enter triggers"}));
}

TEST_F(TriggerTest, HandlerMayDestroyTheOtherSide) {
  GameObject* a = Shelf("A", 0.0f);
  GameObject* b = Shelf("B", 1.2f);
  GameObject* triggers = Triggers(a, 1.6f);
  triggers->GetComponent<Recorder>()->onEnter = [&](Collider*) { Destroy(b); };
  triggers->SetActive(true);
  RunFrames(3);
  EXPECT_EQ(g_log, (std::vector<std::string>{"1 triggers enter B"}));
}

}  // namespace
