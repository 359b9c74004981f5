/*
 * Checks the physics queries against positions and distances worked out by hand: rays, sphere
 * casts, overlap tests and the layer masks that filter them. Each test places box and sphere
 * colliders through the fixture's helpers and queries them straight away, with no frame run in
 * between, so a query must see the current transforms and flags. Casts run mostly along +z towards
 * shapes near z = 5, which keeps the expected numbers short. Error messages are gathered through
 * the engine's log event, and the last test counts them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "support/Headless.h"

namespace {

using namespace engine;

// Collects error messages while a test runs. The handler refers to the fixture object, so it has
// to be removed before that object goes away, and the token is what removes it.
class QueryTest : public testsupport::HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    token_ = Application::logMessageReceived.Add([this](const std::string& m, const engine::StackTrace&, LogType type) {
      if (type == LogType::Error) errors.push_back(m);
    });
  }
  void TearDown() override {
    Application::logMessageReceived.Remove(token_);
    HeadlessTest::TearDown();
  }

  // The position is set after the parent, so it is a world position even below a scaled parent.
  // The size stays in local units and is scaled along with the transform.
  static BoxCollider* Box(glm::vec3 at, glm::vec3 size = glm::vec3(1.0f), Transform* parent = nullptr) {
    auto* go = GameObject::Create("box", parent);
    go->transform()->SetPosition(at);
    auto* c = go->AddComponent<BoxCollider>();
    c->size = size;
    return c;
  }
  static SphereCollider* Sphere(glm::vec3 at, float radius) {
    auto* go = GameObject::Create("sphere");
    go->transform()->SetPosition(at);
    auto* c = go->AddComponent<SphereCollider>();
    c->radius = radius;
    return c;
  }

  std::vector<std::string> errors;

 private:
  EventToken token_ = 0;
};

void ExpectVec(const glm::vec3& got, const glm::vec3& want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
  EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
}

TEST_F(QueryTest, RaycastAnswersTheNearestHitWithItsBody) {
  auto* body = GameObject::Create("shelf");
  body->AddComponent<Rigidbody>();
  // The collider sits on a child and the Rigidbody on its parent; the hit must report both.
  BoxCollider* near = Box({0, 0, 5}, glm::vec3(1.0f), body->transform());
  Box({0, 0, 10});
  auto hit = Physics::Raycast(Ray({0, 0, 0}, {0, 0, 2}));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, near);
  EXPECT_EQ(hit->rigidbody, body->GetComponent<Rigidbody>());
  EXPECT_EQ(hit->gameObject(), near->gameObject());
  // The direction has length 2, yet the distance is in world units: 5 minus half the box is 4.5,
  // not 2.25.
  EXPECT_NEAR(hit->distance, 4.5f, 1e-5f);
  ExpectVec(hit->point, {0, 0, 4.5f}, "point");
  ExpectVec(hit->normal, {0, 0, -1}, "normal");

  auto far = Physics::Raycast(glm::vec3(0, 0, 20), glm::vec3(0, 0, -1));
  ASSERT_TRUE(far);
  // Coming from z = 20, the ray meets the far face of the second box at 10.5. That box has no body
  // above it, so the hit's rigidbody is null.
  EXPECT_NEAR(far->distance, 9.5f, 1e-5f);
  EXPECT_EQ(far->rigidbody, nullptr);
}

TEST_F(QueryTest, CollidersFollowTheirTransform) {
  struct Case {
    std::string name;
    float distance;  // of a ray from the origin along +z
  };
  std::vector<Case> cases;

  // Moved after it was made.
  BoxCollider* moved = Box({0, 0, 5});
  moved->transform()->SetPosition({0, 0, 8});
  // Front face at 8 - 0.5.
  cases.push_back({"moved", 7.5f});
  // Turned a quarter about y: its long x side now lies along z.
  BoxCollider* turned = Box({0, 0, 5}, {4, 1, 1});
  turned->transform()->SetEulerAngles({0, 90, 0});
  // Half of the long side now points at the origin: 5 - 2.
  cases.push_back({"turned", 3.0f});
  // Scaled by its parent, with the collider's centre offset in local units.
  auto* parent = GameObject::Create("parent");
  parent->transform()->SetLocalScale(glm::vec3(2.0f));
  BoxCollider* scaled = Box({0, 0, 6}, glm::vec3(1.0f), parent->transform());
  // The parent's scale of 2 doubles the offset to -2 and the half size to 1, so the centre is at 4
  // and the near face at 3.
  scaled->center = {0, 0, -1};
  cases.push_back({"scaled", 3.0f});
  // A sphere takes its largest scale axis.
  SphereCollider* tall = Sphere({0, 0, 5}, 0.5f);
  tall->transform()->SetLocalScale({1, 3, 1});
  // The largest axis gives a radius of 0.5 * 3 = 1.5, and 5 - 1.5 = 3.5, although the ray runs
  // along an axis with scale 1.
  cases.push_back({"sphere", 3.5f});

  // Must be in the same order as the cases, since both are read with one index.
  std::vector<Collider*> all = {moved, turned, scaled, tall};
  for (std::size_t i = 0; i < all.size(); ++i) {
    // The shapes share one line, so the others are switched off or a nearer one would take the
    // hit.
    for (Collider* c : all) c->SetEnabled(c == all[i]);
    auto hit = Physics::Raycast(glm::vec3(0.0f), glm::vec3(0, 0, 1));
    ASSERT_TRUE(hit) << cases[i].name;
    EXPECT_EQ(hit->collider, all[i]) << cases[i].name;
    EXPECT_NEAR(hit->distance, cases[i].distance, 1e-4f) << cases[i].name;
  }
}

TEST_F(QueryTest, LengthLayersTriggersAndActivityFilterHits) {
  BoxCollider* box = Box({0, 0, 5});
  Ray ray({0, 0, 0}, {0, 0, 1});
  EXPECT_FALSE(Physics::Raycast(ray, 4.4f));
  // The near face is at exactly 4.5, and a hit at the full length still counts.
  EXPECT_TRUE(Physics::Raycast(ray, 4.5f));

  box->gameObject()->layer = 8;
  EXPECT_TRUE(Physics::Raycast(ray, Physics::kInfinity, LayerMask::Bit(8)));
  EXPECT_FALSE(Physics::Raycast(ray, Physics::kInfinity, LayerMask::Bit(9) | LayerMask::Bit(0)));
  box->gameObject()->layer = 2;  // "Ignore Raycast" is outside the default mask
  EXPECT_FALSE(Physics::Raycast(ray));
  EXPECT_TRUE(Physics::Raycast(ray, Physics::kInfinity, Physics::AllLayers));
  box->gameObject()->layer = 40;  // not a layer: in no mask
  EXPECT_FALSE(Physics::Raycast(ray, Physics::kInfinity, Physics::AllLayers));
  box->gameObject()->layer = 0;

  box->isTrigger = true;
  EXPECT_TRUE(Physics::Raycast(ray));
  EXPECT_FALSE(Physics::Raycast(ray, Physics::kInfinity, Physics::DefaultRaycastLayers, QueryTriggerInteraction::Ignore));
  // The global setting applies when a query names no trigger mode; a mode given in the call wins
  // over it, as the Collide query below shows.
  Physics::queriesHitTriggers = false;
  EXPECT_FALSE(Physics::Raycast(ray));
  EXPECT_TRUE(Physics::Raycast(ray, Physics::kInfinity, Physics::DefaultRaycastLayers, QueryTriggerInteraction::Collide));
  // Made solid again, since the global setting stays false and would hide a trigger from the
  // checks that follow.
  box->isTrigger = false;

  box->SetEnabled(false);
  EXPECT_FALSE(Physics::Raycast(ray));
  box->SetEnabled(true);
  box->gameObject()->SetActive(false);
  EXPECT_FALSE(Physics::Raycast(ray));
  box->gameObject()->SetActive(true);
  // No frame runs before the next ray, so a destroyed object must drop out of queries at once.
  Destroy(box->gameObject());
  EXPECT_FALSE(Physics::Raycast(ray));
}

TEST_F(QueryTest, NamedLayersMakeMasks) {
  LayerMask::SetLayerName(9, "Shelf");
  EXPECT_EQ(LayerMask::NameToLayer("Shelf"), 9);
  EXPECT_EQ(LayerMask::NameToLayer("Ignore Raycast"), 2);
  // Bits 0 and 9 give 1 + 512 = 513. A name that is not known adds no bit.
  EXPECT_EQ(LayerMask::GetMask({"Default", "Shelf"}), (1 << 0) | (1 << 9));
  EXPECT_EQ(LayerMask::GetMask({"Nope"}), 0);
  EXPECT_EQ(LayerMask::NameToLayer("Nope"), -1);
  EXPECT_EQ(LayerMask::LayerToName(9), "Shelf");
  // Layers run from 0 to 31, so 32 has no name, while 31 still fits as the top bit of the mask.
  EXPECT_EQ(LayerMask::LayerToName(32), "");
  EXPECT_TRUE(LayerMask::Contains(LayerMask::Bit(31), 31));
}

TEST_F(QueryTest, CastsMissWhatTheyStartInside) {
  Box({0, 0, 0}, glm::vec3(2.0f));
  // Four units tall, so it reaches up to y = 2 and stands in the way of both casts, at heights 0
  // and 1.3.
  BoxCollider* beyond = Box({0, 0, 5}, {1, 4, 1});
  auto ray = Physics::Raycast(glm::vec3(0.0f), glm::vec3(0, 0, 1));
  ASSERT_TRUE(ray);
  EXPECT_EQ(ray->collider, beyond);
  // The sphere starts 0.3 above the first box's top, within its radius: only the second box counts.
  auto sphere = Physics::SphereCast(glm::vec3(0, 1.3f, 0), 0.5f, glm::vec3(0, 0, 1));
  ASSERT_TRUE(sphere);
  EXPECT_EQ(sphere->collider, beyond);
}

TEST_F(QueryTest, SphereCastHitsWhereTheRayOfTheSameLineMisses) {
  // In the edge case the centre passes 0.3 beside the edge at x = 0.5. Contact comes when the
  // centre is sqrt(0.25 - 0.09) = 0.4 short of z = 4.5, so at 4.1, with normal (0.3, 0, -0.4) /
  // 0.5. For the corner the sideways gap squared is 0.09 + 0.09, which leaves sqrt(0.07). The
  // "beside" cast passes 0.6 away, more than its radius.
  struct Case {
    std::string name;
    glm::vec3 origin;
    float radius;
    bool hits;
    float distance;
    glm::vec3 point, normal;
  };
  // A unit box at (0, 0, 5); every cast runs along +z.
  const std::vector<Case> cases = {
      {"face", {0.2f, 0, 0}, 0.5f, true, 4.0f, {0.2f, 0, 4.5f}, {0, 0, -1}},
      {"edge", {0.8f, 0, 0}, 0.5f, true, 4.1f, {0.5f, 0, 4.5f}, {0.6f, 0, -0.8f}},
      {"corner", {0.8f, 0.8f, 0}, 0.5f, true, 4.5f - std::sqrt(0.07f), {0.5f, 0.5f, 4.5f}, {0, 0, 0}},
      // Starting within the box's bounds grown by the radius, yet clear of the box itself.
      {"near corner", {0.85f, 0.85f, 4.1f}, 0.5f, true, 0.4f - std::sqrt(0.005f), {0.5f, 0.5f, 4.5f}, {0, 0, 0}},
      {"beside", {1.1f, 0, 0}, 0.5f, false, 0, {}, {}},
  };
  Box({0, 0, 5});
  for (const Case& c : cases) {
    // Looking at x is enough: the cases that are off in y are off in x as well.
    EXPECT_EQ(static_cast<bool>(Physics::Raycast(c.origin, glm::vec3(0, 0, 1))), std::abs(c.origin.x) <= 0.5f)
        << c.name;
    auto hit = Physics::SphereCast(c.origin, c.radius, glm::vec3(0, 0, 1));
    ASSERT_EQ(static_cast<bool>(hit), c.hits) << c.name;
    if (!hit) continue;
    EXPECT_NEAR(hit->distance, c.distance, 1e-4f) << c.name;
    ExpectVec(hit->point, c.point, c.name + " point");
    // A zero normal in the table means that no direction is given; its length is still checked
    // below.
    if (glm::length(c.normal) > 0.0f) ExpectVec(hit->normal, c.normal, c.name + " normal");
    EXPECT_NEAR(glm::length(hit->normal), 1.0f, 1e-4f) << c.name;
  }
  auto limited = Physics::SphereCast(glm::vec3(0.8f, 0, 0), 0.5f, glm::vec3(0, 0, 1), 4.0f);
  EXPECT_FALSE(limited) << "the edge is met at 4.1";
}

TEST_F(QueryTest, SphereCastAgainstTurnedBoxesAndSpheres) {
  BoxCollider* diamond = Box({0, 0, 5});
  diamond->transform()->SetEulerAngles({0, 45, 0});  // a vertical edge points at the origin
  auto hit = Physics::SphereCast(glm::vec3(0.0f), 0.25f, glm::vec3(0, 0, 1));
  ASSERT_TRUE(hit);
  // Half the diagonal of a unit square is sqrt(0.5), so the edge stands at about 4.293 and the
  // sphere stops 0.25 before it.
  EXPECT_NEAR(hit->distance, 5.0f - std::sqrt(0.5f) - 0.25f, 1e-4f);
  ExpectVec(hit->point, {0, 0, 5.0f - std::sqrt(0.5f)}, "edge point");
  // Switched off because the ball below sits in the same place.
  diamond->SetEnabled(false);

  Sphere({0, 0, 5}, 1.0f);
  auto ball = Physics::SphereCast(glm::vec3(1.2f, 0, 0), 0.5f, glm::vec3(0, 0, 1));
  ASSERT_TRUE(ball);
  // The radii add up to 1.5 and the centres pass 1.2 apart, so contact is sqrt(2.25 - 1.44) = 0.9
  // before z = 5. The contact point lies one ball radius from its centre along (0.8, 0, -0.6).
  EXPECT_NEAR(ball->distance, 4.1f, 1e-4f);
  ExpectVec(ball->point, glm::vec3(1.2f, 0, -0.9f) / 1.5f + glm::vec3(0, 0, 5), "sphere point");
}

TEST_F(QueryTest, OverlapTestsOfEveryShapePair) {
  struct Case {
    std::string name;
    bool overlap;
  };
  BoxCollider* a = Box({0, 0, 0});
  BoxCollider* b = Box({0, 0, 0});
  SphereCollider* s = Sphere({0, 0, 0}, 0.5f);
  SphereCollider* s2 = Sphere({0, 0, 0}, 0.5f);

  // Half sizes of 0.5 each meet at a distance of exactly 1, and touching counts as overlap.
  b->transform()->SetPosition({1.0f, 0, 0});
  EXPECT_TRUE(Physics::Overlap(*a, *b)) << "touching faces";
  b->transform()->SetPosition({1.01f, 0, 0});
  EXPECT_FALSE(Physics::Overlap(*a, *b));
  // Both turned 45 degrees about z: their bounds overlap, but the boxes only near their corners.
  a->transform()->SetEulerAngles({0, 0, 45});
  b->transform()->SetEulerAngles({0, 0, 45});
  // Along the turned normal the centres are 1.2 * sqrt(2), about 1.70, apart, more than the 1 that
  // two half sizes cover. The bounds reach about 0.71 each way on x and y, so they still meet at
  // 1.2. With 0.65 the distance is about 0.92 and the boxes overlap.
  b->transform()->SetPosition({1.2f, 1.2f, 0});
  EXPECT_TRUE(a->bounds().Intersects(b->bounds()));
  EXPECT_FALSE(Physics::Overlap(*a, *b)) << "separated along the turned face normal";
  b->transform()->SetPosition({0.65f, 0.65f, 0});
  EXPECT_TRUE(Physics::Overlap(*a, *b));

  a->transform()->SetEulerAngles({0, 0, 0});
  s->transform()->SetPosition({0.8f, 0.8f, 0});  // corner at (0.5, 0.5) is 0.42 away
  EXPECT_TRUE(Physics::Overlap(*a, *s));
  s->transform()->SetPosition({0.9f, 0.9f, 0});  // 0.57 away
  // The arguments are swapped here, so both orders of a mixed pair are covered.
  EXPECT_FALSE(Physics::Overlap(*s, *a));
  // Two radii of 0.5: centres 0.9 apart overlap, centres 1.01 apart do not.
  s2->transform()->SetPosition({1.8f, 0.9f, 0});
  EXPECT_TRUE(Physics::Overlap(*s, *s2));
  s2->transform()->SetPosition({1.91f, 0.9f, 0});
  EXPECT_FALSE(Physics::Overlap(*s, *s2));

  b->transform()->SetPosition({5, 5, 0});
  // The radius of 0.58 just reaches the corner of a at 0.57, and s2, whose surface is 1.01 - 0.5 =
  // 0.51 away. The comparison also fixes the order of the result, here the order in which the
  // colliders were made.
  auto touching = Physics::OverlapSphere({0.9f, 0.9f, 0}, 0.58f);
  EXPECT_EQ(touching, (std::vector<Collider*>{a, s, s2}));
}

TEST_F(QueryTest, BadCastsAreLoggedAndHitNothing) {
  // Stands in the path of a valid cast along +z, so a miss there means that the input was refused.
  Box({0, 0, 5});
  EXPECT_FALSE(Physics::Raycast(glm::vec3(0.0f), glm::vec3(0.0f)));
  EXPECT_FALSE(Physics::SphereCast(glm::vec3(0.0f), -1.0f, glm::vec3(0, 0, 1)));
  EXPECT_FALSE(Physics::Raycast(glm::vec3(NAN, 0, 0), glm::vec3(0, 0, 1)));
  EXPECT_FALSE(Physics::Raycast(glm::vec3(0.0f), glm::vec3(0, 0, 1), -2.0f));
  // One error per bad call: a zero direction, a negative radius, an origin that is not a number,
  // and a negative length.
  EXPECT_EQ(errors.size(), 4u);
}

}  // namespace
