/*
 * Gives the ad tests clean placement statics before and after each test, and builds the rewarded
 * video manager with its status handler and banner handler on one object, or the journey reporter
 * on its own.
 */
#pragma once
// A headless test with the ad placements' statics reset, and builders for the persistent ad objects.
#include "engine/core/GameObject.h"
#include "monetization/BannerHandler.h"
#include "monetization/MonetizationStatics.h"
#include "monetization/RWManager.h"
#include "monetization/RWStatusHandler.h"
#include "monetization/UserJourneyReporter.h"
#include "support/Headless.h"

namespace montest {

namespace ads = QuarnLoft::Monetization;

class MonetizationTest : public testsupport::HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    ads::ResetMonetizationStatics();
  }
  void TearDown() override {
    HeadlessTest::TearDown();
    ads::ResetMonetizationStatics();
  }

  // The object stays inactive until the banner handler is wired, so activation finds all three
  // components together. The availability check is not started here; tests call Setup when they
  // want it.
  static ads::RWManager* MakeManager() {
    auto* go = engine::GameObject::Create("RWManager", nullptr, false);
    go->AddComponent<ads::RWStatusHandler>();
    auto* banner = go->AddComponent<ads::BannerHandler>();
    auto* m = go->AddComponentWith<ads::RWManager>([&](ads::RWManager& r) { r._bannerHandler = banner; });
    go->SetActive(true);
    return m;
  }

  static UserJourneyReporter* MakeReporter() {
    return engine::GameObject::Create("UserJourneyReporter")->AddComponent<UserJourneyReporter>();
  }
};

}  // namespace montest
