// User ids stable per app and device, first contact seen once, A/B assignment kept per user.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "ServerFixture.h"

using namespace servertest;

namespace {


class Identity : public BackendTest {
 protected:
  dm::UserResponse UserOf(const std::string& idfv, int64_t order, const std::string& app = kGameApp) {
    Reply r = Send(RequestType::USER, idfv, order, "", app);
    EXPECT_EQ(r.status, 200) << r.body;
    return nlohmann::json::parse(r.body).get<dm::UserResponse>();
  }
  dm::InitResponse InitOf(const std::string& idfv, int64_t order, const std::string& userId) {
    Reply r = Send(RequestType::INIT, idfv, order, userId);
    EXPECT_EQ(r.status, 200) << r.body;
    return nlohmann::json::parse(r.body).get<dm::InitResponse>();
  }
};

TEST_F(Identity, UserIdsAreStablePerAppAndDevice) {
  auto first = UserOf("device-a", 1);
  EXPECT_TRUE(first.is_first_open);
  // A retry of that same first request (same order) is still the first contact.
  auto retried = UserOf("device-a", 1);
  EXPECT_EQ(retried.user_id, first.user_id);
  EXPECT_TRUE(retried.is_first_open);
  // The next launch.
  auto later = UserOf("device-a", 40);
  EXPECT_EQ(later.user_id, first.user_id);
  EXPECT_FALSE(later.is_first_open);
  // Another device, the same device in another app.
  auto other = UserOf("device-b", 1);
  EXPECT_NE(other.user_id, first.user_id);
  auto otherApp = UserOf("device-a", 1, kOtherApp);
  EXPECT_NE(otherApp.user_id, first.user_id);
  EXPECT_TRUE(otherApp.is_first_open);
  // And after a restart of the backend on the same database.
  Restart();
  auto afterRestart = UserOf("device-a", 41);
  EXPECT_EQ(afterRestart.user_id, first.user_id);
  EXPECT_FALSE(afterRestart.is_first_open);
  EXPECT_EQ(UserOf("device-b", 2).user_id, other.user_id);
}

TEST_F(Identity, ABAssignmentIsStableAndFollowsTheWeights) {
  std::map<std::string, std::string> assigned;  // device -> ab_test_id
  std::map<std::string, int> counts;
  const int devices = 160;
  for (int d = 0; d < devices; ++d) {
    std::string idfv = "device-" + std::to_string(d);
    auto u = UserOf(idfv, 1);
    auto init = InitOf(idfv, 2, u.user_id);
    ASSERT_TRUE(init.update_ab);
    assigned[idfv] = init.ab_test_id;
    ++counts[init.ab_test_id];
    // The variant's configuration comes with its assignment.
    std::string coins;
    bool bOnly = false;
    for (const auto& c : init.configs) {
      if (c.key == "coins") coins = c.value;
      bOnly |= c.key == "b_only";
    }
    EXPECT_EQ(coins, init.ab_test_id == "start_coins:B" ? "250" : "100");
    EXPECT_EQ(bOnly, init.ab_test_id == "start_coins:B");
  }
  ASSERT_EQ(counts.size(), 2u);
  // Weights 1 : 3; with 160 users, B gets 120, give or take 30 (over five standard deviations).
  EXPECT_NEAR(counts["start_coins:B"], 120, 30);

  Restart();
  for (int d = 0; d < devices; d += 5) {
    std::string idfv = "device-" + std::to_string(d);
    auto init = InitOf(idfv, 100, "");
    EXPECT_EQ(init.ab_test_id, assigned[idfv]) << idfv;
    EXPECT_FALSE(init.update_ab);
  }
}

}  // namespace
