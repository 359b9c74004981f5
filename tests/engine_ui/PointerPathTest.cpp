/*
 * Plays scripted taps, presses and drags through the UI and checks which object receives them. The
 * tests build buttons or triggers whose callbacks bump local counters, let the pointer run its
 * frames, then compare the counts. What is on top follows canvas sorting order and then tree
 * order; whether it takes, blocks or lets through the pointer depends on the button, its graphic,
 * its canvas and its alpha groups. The last test covers only the colour side of alpha groups.
 */
#include <gtest/gtest.h>

#include "engine/ui/AlphaGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Text.h"
#include "UiFixture.h"

namespace {

using namespace uitest;

// A box at anchored position (0, 0) directly under a canvas is centred here, so button offsets and
// tap offsets can use the same numbers.
const glm::vec2 kCentre{360, 640};

TEST_F(UiTest, AClickReachesTheButtonOnTopAndNotTheOneBehind) {
  Canvas* canvas = MakeCanvas("Canvas");
  int behind = 0, front = 0;
  MakeButton("Behind", canvas->transform(), {0, 0}, {300, 300}, &behind);
  MakeButton("Front", canvas->transform(), {50, 0}, {100, 100}, &front);  // later sibling: drawn on top
  // Front spans x 360 to 460 and Behind 210 to 510, so x 410 lies in both, while the next tap at
  // 260 lies only in Behind.
  Tap(kCentre + glm::vec2(50, 0));
  EXPECT_EQ(front, 1);
  EXPECT_EQ(behind, 0);
  Tap(kCentre + glm::vec2(-100, 0));  // only the one behind is there
  EXPECT_EQ(front, 1);
  EXPECT_EQ(behind, 1);
  Tap({10, 10});  // nothing there
  EXPECT_EQ(front + behind, 2);
}

TEST_F(UiTest, AHigherSortingOrderIsOnTopWhateverTheCreationOrder) {
  // Made first, so that going by creation order would put the other canvas on top.
  Canvas* top = MakeCanvas("Top", 10);
  Canvas* bottom = MakeCanvas("Bottom", 0);
  int a = 0, b = 0;
  MakeButton("A", top->transform(), {0, 0}, {100, 100}, &a);
  MakeButton("B", bottom->transform(), {0, 0}, {100, 100}, &b);
  Tap(kCentre);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 0);
}

TEST_F(UiTest, AButtonThatIsNotInteractableTakesNoClick) {
  Canvas* canvas = MakeCanvas("Canvas");
  int behind = 0, front = 0;
  MakeButton("Behind", canvas->transform(), {0, 0}, {300, 300}, &behind);
  Button* b = MakeButton("Front", canvas->transform(), {0, 0}, {100, 100}, &front);
  b->SetInteractable(false);
  Tap(kCentre);
  EXPECT_EQ(front, 0);
  EXPECT_EQ(behind, 0);  // it still covers the one behind
  b->SetInteractable(true);
  Tap(kCentre);
  EXPECT_EQ(front, 1);
  // The same through an alpha group that forbids interaction.
  b->gameObject()->AddComponent<AlphaGroup>()->interactable = false;
  // The button's own flag is still true here; the group alone stops the click.
  Tap(kCentre);
  EXPECT_EQ(front, 1);
}

TEST_F(UiTest, AButtonClicksOnlyWhenReleasedOverItself) {
  Canvas* canvas = MakeCanvas("Canvas");
  int left = 0, right = 0;
  MakeButton("Left", canvas->transform(), {-100, 0}, {100, 100}, &left);
  MakeButton("Right", canvas->transform(), {100, 0}, {100, 100}, &right);
  engine::ScriptedPointer p;
  // Pressed at x 260 inside Left (210 to 310) and released at 460 inside Right (410 to 510):
  // neither clicks, since both ends must be over the same button.
  p.PressAt(kCentre + glm::vec2(-100, 0)).DragTo(kCentre + glm::vec2(100, 0), 5).Release();
  p.Play();
  EXPECT_EQ(left, 0);
  EXPECT_EQ(right, 0);
  // Sliding off and back on before the release still clicks.
  p.PressAt(kCentre + glm::vec2(-100, 0)).DragTo(kCentre, 3).DragTo(kCentre + glm::vec2(-90, 0), 3).Release();
  // The turning point at x 360 is 50 pixels outside Left's edge, and the release at 270 is inside
  // again.
  p.Play();
  EXPECT_EQ(left, 1);
  // A click lands in the release frame, not at the press.
  p.PressAt(kCentre + glm::vec2(100, 0));
  // The script ends without a release, so the pointer stays down between the two plays and the
  // press can be checked on its own.
  p.Play();
  EXPECT_EQ(right, 0);
  EXPECT_NE(EventSystem::currentPressed(), nullptr);
  p.Release();
  p.Play();
  EXPECT_EQ(right, 1);
}

TEST_F(UiTest, AButtonMayDestroyItsOwnObjectWhenClicked) {
  Canvas* canvas = MakeCanvas("Canvas");
  int clicks = 0;
  Button* b = MakeButton("Close", canvas->transform(), {0, 0}, {100, 100}, &clicks);
  engine::GameObject* go = b->gameObject();
  b->onClick.Add([go] { engine::Destroy(go); });
  // The trigger is added after the button, so its turn for the same click comes second. Its
  // counter must stay at zero: once the object is destroyed, its remaining handlers are skipped,
  // even in the middle of an event.
  auto* trigger = go->AddComponent<EventTrigger>();
  int ups = 0;
  trigger->AddEntry(EventTriggerType::PointerClick, [&](const PointerEventData&) { ++ups; });
  Tap(kCentre);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(ups, 0);  // its object was gone before the trigger's turn
  Tap(kCentre);
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(EventSystem::IsPointerOverUI());
}

TEST_F(UiTest, ALabelOnAButtonPassesThePressToTheButton) {
  Canvas* canvas = MakeCanvas("Canvas");
  int clicks = 0;
  Button* b = MakeButton("Button", canvas->transform(), {0, 0}, {200, 80}, &clicks);
  // The label is a child lying over the button's middle, so the tap falls within both. The label
  // has no click handler of its own, and the click has to reach the parent.
  auto* label = Box("Label", b->transform(), {0, 0}, {180, 60});
  label->AddComponent<Text>()->text = "Continue";
  Tap(kCentre);
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, APointerDownEntryRunsOnThePress) {
  Canvas* canvas = MakeCanvas("Canvas");
  auto* full = Box("FullscreenTapToStart", canvas->transform(), {0, 0}, {720, 1280});
  full->AddComponent<Image>();
  auto* trigger = full->AddComponent<EventTrigger>();
  int downs = 0, ups = 0;
  trigger->AddEntry(EventTriggerType::PointerDown, [&](const PointerEventData& e) {
    ++downs;
    EXPECT_EQ(e.pressPosition, glm::vec2(100, 900));
  });
  trigger->AddEntry(EventTriggerType::PointerUp, [&](const PointerEventData&) { ++ups; });
  engine::ScriptedPointer p;
  // Press and release are played apart, so that the counts in between show which entry belongs to
  // which.
  p.PressAt({100, 900});
  p.Play();
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(ups, 0);
  p.Release();
  p.Play();
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(ups, 1);
}

TEST_F(UiTest, DragEntriesFollowThePointerPastTheThreshold) {
  Canvas* canvas = MakeCanvas("Canvas");
  auto* area = Box("Area", canvas->transform(), {0, 0}, {400, 400});
  area->AddComponent<Image>();
  auto* trigger = area->AddComponent<EventTrigger>();
  int begins = 0, drags = 0, ends = 0, clicks = 0;
  glm::vec2 last{0.0f};
  trigger->AddEntry(EventTriggerType::BeginDrag, [&](const PointerEventData&) { ++begins; });
  trigger->AddEntry(EventTriggerType::Drag, [&](const PointerEventData& e) {
    ++drags;
    last = e.position;
  });
  trigger->AddEntry(EventTriggerType::EndDrag, [&](const PointerEventData&) { ++ends; });
  trigger->AddEntry(EventTriggerType::PointerClick, [&](const PointerEventData&) { ++clicks; });
  engine::ScriptedPointer p;
  p.PressAt(kCentre).DragTo(kCentre + glm::vec2(5, 0), 1).Release();  // under the threshold: a click
  p.Play();
  EXPECT_EQ(begins, 0);
  EXPECT_EQ(clicks, 1);
  p.PressAt(kCentre).DragTo(kCentre + glm::vec2(60, 0), 6).Release();
  p.Play();
  EXPECT_EQ(begins, 1);
  // Six moves are played; the bound leaves room for one of them to be spent on starting the drag.
  EXPECT_GE(drags, 5);
  EXPECT_EQ(last, kCentre + glm::vec2(60, 0));
  EXPECT_EQ(ends, 1);
}

TEST_F(UiTest, ACanvasSwitchedOffTakesNoPointer) {
  Canvas* back = MakeCanvas("Back", 0);
  Canvas* panel = MakeCanvas("Panel", 5);
  int under = 0, on = 0;
  MakeButton("Under", back->transform(), {0, 0}, {100, 100}, &under);
  MakeButton("On", panel->transform(), {0, 0}, {100, 100}, &on);
  panel->SetEnabled(false);
  engine::Input::SetPointerPosition(kCentre);
  RunFrames(1);
  EXPECT_TRUE(EventSystem::IsPointerOverUI());  // the one below is still there
  Tap(kCentre);
  EXPECT_EQ(on, 0);
  EXPECT_EQ(under, 1);
  back->SetEnabled(false);
  // No frame runs after the switch, so the answer must reflect the canvases as they are now, not
  // as they were in the last frame.
  EXPECT_FALSE(EventSystem::IsPointerOverUI());
  Tap(kCentre);
  EXPECT_EQ(under, 1);
  // A nested canvas switched off hides its subtree too.
  back->SetEnabled(true);
  panel->SetEnabled(true);
  auto* nestedGo = engine::GameObject::CreateWith<RectTransform>("Nested", panel->transform());
  auto* nested = nestedGo->AddComponent<Canvas>();
  int inner = 0;
  // Inner spans x 510 to 610, clear of the panel's On button (310 to 410), so only the nested
  // canvas decides whether the tap counts.
  MakeButton("Inner", nestedGo->transform(), {200, 0}, {100, 100}, &inner);
  nested->SetEnabled(false);
  Tap(kCentre + glm::vec2(200, 0));
  EXPECT_EQ(inner, 0);
  nested->SetEnabled(true);
  Tap(kCentre + glm::vec2(200, 0));
  EXPECT_EQ(inner, 1);
}

TEST_F(UiTest, WhatLetsThePointerThrough) {
  Canvas* canvas = MakeCanvas("Canvas");
  int behind = 0, front = 0;
  MakeButton("Behind", canvas->transform(), {0, 0}, {300, 300}, &behind);
  Button* b = MakeButton("Front", canvas->transform(), {0, 0}, {100, 100}, &front);
  struct Case {
    const char* name;
    std::function<void()> apply, undo;
  };
  auto* image = b->GetComponent<Image>();
  // Each way of letting the pointer through comes with its undo, as the cases share one pair of
  // buttons. Unlike a button that is not interactable, which still blocks, each of these hands the
  // tap to Behind.
  const Case cases[] = {
      {"graphic not a ray target", [&] { image->raycastTarget = false; }, [&] { image->raycastTarget = true; }},
      {"graphic switched off", [&] { image->SetEnabled(false); }, [&] { image->SetEnabled(true); }},
      {"object inactive", [&] { b->gameObject()->SetActive(false); }, [&] { b->gameObject()->SetActive(true); }},
      {"group not blocking", [&] { b->gameObject()->AddComponent<AlphaGroup>()->blocksRaycasts = false; },
       [&] { engine::Destroy(b->GetComponent<AlphaGroup>()); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    behind = front = 0;
    k.apply();
    Tap(kCentre);
    EXPECT_EQ(front, 0);
    EXPECT_EQ(behind, 1);
    k.undo();
    RunFrames(1);
    // Front must win again, which shows that the undo worked before the next case starts.
    Tap(kCentre);
    EXPECT_EQ(front, 1);
  }
}

TEST_F(UiTest, PointerOverUiFollowsThePointer) {
  Canvas* canvas = MakeCanvas("Canvas");
  int clicks = 0;
  MakeButton("B", canvas->transform(), {0, 0}, {100, 100}, &clicks);
  engine::Input::SetPointerPosition(kCentre);
  RunFrames(1);
  EXPECT_TRUE(EventSystem::IsPointerOverUI());
  engine::Input::SetPointerPosition({5, 5});
  RunFrames(1);
  EXPECT_FALSE(EventSystem::IsPointerOverUI());
  // With the event system off the answer is no, although the pointer is back over the button.
  EventSystem::enabled = false;
  engine::Input::SetPointerPosition(kCentre);
  RunFrames(1);
  EXPECT_FALSE(EventSystem::IsPointerOverUI());
}

TEST_F(UiTest, AlphaGroupsMultiplyTheColourOfEverythingBelow) {
  Canvas* canvas = MakeCanvas("Canvas");
  auto* holder = Box("Holder", canvas->transform(), {0, 0}, {100, 100});
  auto* outer = holder->AddComponent<AlphaGroup>();
  auto* child = Box("Child", holder->transform(), {0, 0}, {50, 50});
  auto* img = child->AddComponent<Image>();
  img->color = {1, 1, 1, 0.5f};
  auto* inner = child->AddComponent<AlphaGroup>();
  outer->alpha = 0.5f;
  inner->alpha = 0.5f;
  // The image's own 0.5 times both groups: 0.5 * 0.5 * 0.5 = 0.125. Ignoring the parent groups
  // then drops the outer factor and leaves 0.25.
  EXPECT_FLOAT_EQ(img->EffectiveColor().a, 0.125f);
  inner->ignoreParentGroups = true;
  EXPECT_FLOAT_EQ(img->EffectiveColor().a, 0.25f);
  // Switching the inner group off removes its alpha and also its cut from the parents, so the
  // outer group applies again: 0.5 * 0.5, the same number by another path.
  inner->SetEnabled(false);
  EXPECT_FLOAT_EQ(img->EffectiveColor().a, 0.25f);  // only the outer one counts now
}

}  // namespace
