/*
 * Checks how a transform's local values and its place in the hierarchy give its world placement.
 * The first tests use small hand-worked scenes: Euler conversion, re-parenting, child lookup,
 * refusal of cycles and inherited inactivity. The last one makes seeded random edits and compares
 * the engine's world rotation, scale and matrix with values recomputed by three recursive helpers.
 * Those helpers read only local values and parent links, so a world value the engine kept too long
 * shows up as a mismatch.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "support/Headless.h"

namespace {
using glm::vec3;

void ExpectNear(vec3 a, vec3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

class TransformTest : public testsupport::HeadlessTest {};

TEST_F(TransformTest, EulerAnglesApplyZThenXThenY) {
  // Z 90 turns X into Y; X 90 then turns Y into Z; Y 90 then turns Z into X.
  glm::quat q = engine::EulerToQuat({90, 90, 90});
  ExpectNear(q * vec3(1, 0, 0), vec3(1, 0, 0));
  // Single-axis turns pin the sign of each rotation, which the combined case alone would not show.
  ExpectNear(engine::EulerToQuat({0, 0, 90}) * vec3(1, 0, 0), vec3(0, 1, 0));
  ExpectNear(engine::EulerToQuat({0, 90, 0}) * vec3(0, 0, 1), vec3(1, 0, 0));
}

TEST_F(TransformTest, EulerRoundTrip) {
  // The triples include a half turn, angles past 180 and an X of 89, close to the pole where Y and
  // Z become hard to tell apart.
  for (vec3 e : {vec3(10, 20, 30), vec3(0, 0, 180), vec3(350, 45, 0), vec3(89, 10, 20), vec3(0, 270, 5)}) {
    glm::quat q = engine::EulerToQuat(e);
    glm::quat back = engine::EulerToQuat(engine::QuatToEuler(q));
    // Different angle triples can mean one rotation, and q and -q are the same rotation too, so
    // the absolute dot product is compared with 1 instead of the angles.
    EXPECT_NEAR(std::abs(glm::dot(q, back)), 1.0f, 1e-4f) << e.x << "," << e.y << "," << e.z;
  }
  // Angles come back in positive form, so -90 reads as 270. The tolerance is in degrees and wider,
  // since precision drops at the pole.
  ExpectNear(engine::QuatToEuler(engine::EulerToQuat({-90, 0, 0})), vec3(270, 0, 0), 1e-2f);
}

TEST_F(TransformTest, SetParentKeepsTheWorldPlacementUnlessAskedNotTo) {
  auto* parent = engine::GameObject::Create("parent")->transform();
  parent->SetPosition({10, 0, 0});
  parent->SetEulerAngles({0, 90, 0});
  parent->SetLocalScale(vec3(2));
  auto* child = engine::GameObject::Create("child")->transform();
  child->SetPosition({10, 0, 4});
  child->SetParent(parent);
  ExpectNear(child->position(), {10, 0, 4});
  ExpectNear(child->lossyScale(), vec3(1));
  // The world offset from the parent is (0, 0, 4). Undoing the 90 degree Y turn gives (-4, 0, 0),
  // and dividing by the scale of 2 gives (-2, 0, 0).
  ExpectNear(child->localPosition(), {-2, 0, 0});
  // Scale comes first, then rotation, then position: (0, 0, 1) becomes (0, 0, 2), then (2, 0, 0),
  // then (12, 0, 0).
  ExpectNear(parent->TransformPoint({0, 0, 1}), {12, 0, 0});
  ExpectNear(parent->InverseTransformPoint({12, 0, 0}), {0, 0, 1});

  auto* other = engine::GameObject::Create("other")->transform();
  other->SetLocalPosition({1, 2, 3});
  // With false the local numbers stay as they are, so the world placement is what changes.
  other->SetParent(parent, false);
  ExpectNear(other->localPosition(), {1, 2, 3});
}

TEST_F(TransformTest, FindChildrenByPathAndSiblingOrder) {
  auto* root = engine::GameObject::Create("root")->transform();
  auto* a = engine::GameObject::Create("a", root)->transform();
  auto* b = engine::GameObject::Create("b", root)->transform();
  auto* deep = engine::GameObject::Create("deep", a)->transform();
  EXPECT_EQ(root->Find("a/deep"), deep);
  EXPECT_EQ(root->Find("b"), b);
  EXPECT_EQ(root->Find("a/none"), nullptr);
  // Only direct children count: "deep" belongs to a.
  EXPECT_EQ(root->childCount(), 2);
  // Moving b to the front pushes a from index 0 to 1.
  b->SetSiblingIndex(0);
  EXPECT_EQ(root->GetChild(0), b);
  EXPECT_EQ(a->GetSiblingIndex(), 1);
  EXPECT_EQ(root->GetChild(5), nullptr);
}

TEST_F(TransformTest, ParentingUnderItsOwnChildIsRefused) {
  auto* root = engine::GameObject::Create("root")->transform();
  auto* child = engine::GameObject::Create("child", root)->transform();
  // A cycle would leave any walk up the parents without an end, so the call must leave both links
  // as they were.
  root->SetParent(child);
  EXPECT_EQ(root->parent(), nullptr);
  EXPECT_EQ(child->parent(), root);
}

TEST_F(TransformTest, ReparentingUnderAnInactiveObjectDisablesTheSubtree) {
  auto* off = engine::GameObject::Create("off", nullptr, false)->transform();
  auto* go = engine::GameObject::Create("go");
  go->transform()->SetParent(off);
  EXPECT_FALSE(go->activeInHierarchy());
  // The object's own active flag was not touched by the inactive parent, so detaching it is enough
  // to bring it back.
  go->transform()->SetParent(nullptr);
  EXPECT_TRUE(go->activeInHierarchy());
}

}  // namespace

namespace {

// The world rotation and scale as the hierarchy defines them, worked out afresh every time.
glm::quat FreshRotation(const engine::Transform* t) {
  return t->parent() ? FreshRotation(t->parent()) * t->localRotation() : t->localRotation();
}
glm::vec3 FreshScale(const engine::Transform* t) {
  // Scales multiply per axis and ignore the rotations between levels, so this can differ from the
  // scale held in the matrix.
  return t->parent() ? FreshScale(t->parent()) * t->localScale() : t->localScale();
}
glm::mat4 FreshMatrix(const engine::Transform* t) {
  // Read right to left: scale, then rotate, then translate, before the parent's matrix is applied.
  const glm::mat4 local = glm::translate(glm::mat4(1.0f), t->localPosition()) * glm::mat4_cast(t->localRotation()) *
                          glm::scale(glm::mat4(1.0f), t->localScale());
  return t->parent() ? FreshMatrix(t->parent()) * local : local;
}

// Kept world values never go stale: over seeded random changes of positions, rotations, scales and
// parents (with and without keeping the world placement, under objects destroyed meanwhile),
// every transform's world rotation, scale and matrix stay exactly what the hierarchy gives at that
// moment.
TEST_F(TransformTest, KeptWorldRotationsAndScalesFollowEveryChange) {
  engine::Random::InitState(7);
  for (int run = 0; run < 20; ++run) {
    std::vector<engine::Transform*> all;
    for (int i = 0; i < 12; ++i) {
      // The upper bound is exclusive, so about one in four becomes a root. Parents come only from
      // transforms already made, which rules out cycles here.
      engine::Transform* parent = all.empty() || engine::Random::Range(0, 4) == 0
                                      ? nullptr
                                      : all[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(all.size())))];
      all.push_back(engine::GameObject::Create("t" + std::to_string(i), parent)->transform());
    }
    // Draws from the current size of the list, so it needs at least one transform left in it.
    auto any = [&] { return all[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(all.size())))]; };
    auto angles = [] {
      return glm::vec3(engine::Random::Range(0.0f, 360.0f), engine::Random::Range(0.0f, 360.0f),
                       engine::Random::Range(0.0f, 360.0f));
    };
    for (int step = 0; step < 60; ++step) {
      engine::Transform* t = any();
      // Read first, so that there are kept values to go stale.
      for (engine::Transform* u : all) (void)u->rotation(), (void)u->lossyScale(), (void)u->localToWorldMatrix();
      auto place = [] {
        return glm::vec3(engine::Random::Range(-5.0f, 5.0f), engine::Random::Range(-5.0f, 5.0f),
                         engine::Random::Range(-5.0f, 5.0f));
      };
      switch (engine::Random::Range(0, 11)) {
        case 0: t->SetLocalRotation(engine::EulerToQuat(angles())); break;
        case 1: t->SetRotation(engine::EulerToQuat(angles())); break;
        case 2: t->SetLocalEulerAngles(angles()); break;
        case 3: t->Rotate(angles(), engine::Random::Range(0, 2) == 0); break;
        case 4: t->SetLocalScale(glm::vec3(engine::Random::Range(0.5f, 2.0f), 1.0f, engine::Random::Range(0.5f, 2.0f))); break;
        // The offset keeps the target away from t's own position when the draw picks t itself.
        case 5: t->LookAt(any()->position() + glm::vec3(1.0f, 2.0f, 3.0f)); break;
        case 6: {
          engine::Transform* p = any();
          // Choosing t or one of its descendants would be a refused cycle, so t is detached
          // instead.
          t->SetParent(p == t || p->IsChildOf(t) ? nullptr : p, engine::Random::Range(0, 2) == 0);
          break;
        }
        case 7:
          // Limited to steps 14, 29, 44 and 59, so that a run does not lose its transforms too
          // early.
          if (step % 15 == 14 && t->childCount() > 0) {  // its children go with it
            engine::Destroy(t->gameObject());
            std::erase_if(all, [](engine::Transform* u) { return u->IsDestroyed(); });  // before their memory goes
            RunFrames(1);
          }
          break;
        case 8: t->SetLocalPosition(place()); break;
        case 9: t->SetPosition(place()); break;
        case 10: t->Translate(place()); break;
      }
      for (engine::Transform* u : all) {
        // Equality is exact, so the helpers must multiply in the same order and grouping as the
        // engine: float products grouped differently can differ in the last bits.
        ASSERT_EQ(u->rotation(), FreshRotation(u)) << "run " << run << " step " << step;
        ASSERT_EQ(u->lossyScale(), FreshScale(u)) << "run " << run << " step " << step;
        ASSERT_EQ(u->localToWorldMatrix(), FreshMatrix(u)) << "run " << run << " step " << step;
      }
      // Destroying the only root empties the list, and the next draw would index into nothing.
      if (all.empty()) break;
    }
    // A parent may already have taken a child with it here, but the pointers stay readable until
    // the frame below frees them.
    for (engine::Transform* u : all) engine::Destroy(u->gameObject());
    RunFrames(1);
  }
}

}  // namespace
