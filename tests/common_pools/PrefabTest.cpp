/*
 * Checks how registered templates become objects: by name, through a Prefab value and through a
 * typed component reference. The fixture registers the Probe and Other templates before each test,
 * and its log recorder counts the errors. The failure cases also compare the live object count
 * before and after, so a rejected copy must be gone as well.
 */
#include "engine/core/Prefab.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "PoolFixture.h"

namespace {

using pooltest::Other;
using pooltest::Probe;

class PrefabTest : public pooltest::PoolTest {};

TEST_F(PrefabTest, ACopyIsBuiltUnderTheGivenParent) {
  auto* parent = engine::GameObject::Create("Parent")->transform();
  engine::GameObject* copy = engine::Prefabs::Instantiate("Probe", parent);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->transform()->parent(), parent);
  EXPECT_NE(copy->GetComponent<Probe>(), nullptr);
  EXPECT_NE(engine::Prefab("Probe").Instantiate(), copy);
}

TEST_F(PrefabTest, BadNamesAndEmptyBuildersAreLoggedAndYieldNothing) {
  engine::Prefabs::Register("Empty", [](engine::Transform*) -> engine::GameObject* { return nullptr; });
  const std::size_t live = engine::Engine::LiveObjectCount();
  // Three different failures follow: a name without a builder, a builder that returns null, and a
  // default-constructed Prefab. Each is expected to add one error, which gives the 3 below.
  EXPECT_EQ(engine::Prefabs::Instantiate("Missing"), nullptr);
  EXPECT_EQ(engine::Prefabs::Instantiate("Empty"), nullptr);
  EXPECT_EQ(engine::Prefab().Instantiate(), nullptr);
  EXPECT_EQ(log.Errors(), 3);
  EXPECT_EQ(engine::Engine::LiveObjectCount(), live);
  engine::Prefabs::Unregister("Empty");
  EXPECT_FALSE(engine::Prefabs::Has("Empty"));
}

TEST_F(PrefabTest, ARegistrationUnderAUsedNameReplacesTheBuilder) {
  // SetUp has already registered Probe, so this is the duplicate. The object's name tells which of
  // the two builders ran.
  engine::Prefabs::Register("Probe", [](engine::Transform* parent) {
    auto* go = engine::GameObject::Create("Replaced", parent);
    go->AddComponent<Other>();
    return go;
  });
  EXPECT_EQ(engine::Prefabs::Instantiate("Probe")->name, "Replaced");
}

TEST_F(PrefabTest, AComponentReferencePicksItsTypeOnTheCopy) {
  auto asBase = engine::PrefabComponent<engine::Component>::Of<Probe>("Probe");
  engine::Component* c = asBase.Instantiate();
  // The static type would accept any component, so the cast is what shows that the Probe was
  // picked.
  EXPECT_NE(dynamic_cast<Probe*>(c), nullptr);
  // A template without that component: nothing, and the copy does not linger.
  engine::PrefabComponent<Probe> wrong("Other");
  const std::size_t live = engine::Engine::LiveObjectCount();
  EXPECT_EQ(wrong.Instantiate(), nullptr);
  EXPECT_EQ(engine::Engine::LiveObjectCount(), live);
  EXPECT_EQ(log.Errors(), 1);
  EXPECT_FALSE(engine::PrefabComponent<Probe>().IsSet());
}

}  // namespace
