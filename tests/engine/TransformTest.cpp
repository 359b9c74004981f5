/*
 * Pins down the conventions of the engine's transforms: Euler order, parenting, sibling order and
 * active state in a hierarchy. The tests build small trees through GameObject::Create and compare
 * world and local values after a change. Vectors are compared per component with a tolerance,
 * while links between objects are compared by pointer.
 */
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/GameObject.h"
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
  ExpectNear(engine::EulerToQuat({0, 0, 90}) * vec3(1, 0, 0), vec3(0, 1, 0));
  ExpectNear(engine::EulerToQuat({0, 90, 0}) * vec3(0, 0, 1), vec3(1, 0, 0));
}

TEST_F(TransformTest, EulerRoundTrip) {
  for (vec3 e : {vec3(10, 20, 30), vec3(0, 0, 180), vec3(350, 45, 0), vec3(89, 10, 20), vec3(0, 270, 5)}) {
    glm::quat q = engine::EulerToQuat(e);
    glm::quat back = engine::EulerToQuat(engine::QuatToEuler(q));
    // A quaternion and its negative are the same turn, so the absolute dot product is compared,
    // not the angles, which may come back as a different triple.
    EXPECT_NEAR(std::abs(glm::dot(q, back)), 1.0f, 1e-4f) << e.x << "," << e.y << "," << e.z;
  }
  // Angles come back in positive form, so -90 reads as 270. With x at a quarter turn, y and z turn
  // about one axis, hence the wider tolerance.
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
  // The world offset (0, 0, 4) is turned back by 90 about y to (-4, 0, 0), then halved by the
  // parent's scale of 2.
  ExpectNear(child->localPosition(), {-2, 0, 0});
  ExpectNear(parent->TransformPoint({0, 0, 1}), {12, 0, 0});
  ExpectNear(parent->InverseTransformPoint({12, 0, 0}), {0, 0, 1});

  auto* other = engine::GameObject::Create("other")->transform();
  other->SetLocalPosition({1, 2, 3});
  // With false the local values stay and the world placement changes instead.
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
  EXPECT_EQ(root->childCount(), 2);
  // Moving b to the front pushes a to index 1.
  b->SetSiblingIndex(0);
  EXPECT_EQ(root->GetChild(0), b);
  EXPECT_EQ(a->GetSiblingIndex(), 1);
  EXPECT_EQ(root->GetChild(5), nullptr);
}

TEST_F(TransformTest, ParentingUnderItsOwnChildIsRefused) {
  auto* root = engine::GameObject::Create("root")->transform();
  auto* child = engine::GameObject::Create("child", root)->transform();
  // Accepting this would close a loop of parents; the call leaves both links as they were.
  root->SetParent(child);
  EXPECT_EQ(root->parent(), nullptr);
  EXPECT_EQ(child->parent(), root);
}

TEST_F(TransformTest, ReparentingUnderAnInactiveObjectDisablesTheSubtree) {
  auto* off = engine::GameObject::Create("off", nullptr, false)->transform();
  auto* go = engine::GameObject::Create("go");
  go->transform()->SetParent(off);
  EXPECT_FALSE(go->activeInHierarchy());
  // Back at the top level it is active again, so the inactive parent never cleared the object's
  // own flag.
  go->transform()->SetParent(nullptr);
  EXPECT_TRUE(go->activeInHierarchy());
}

}  // namespace
