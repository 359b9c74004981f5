/*
 * Checks how shader property names map to ids, how a material stores values under them, and when a
 * renderer works on a shared material or on a copy of its own. It also checks which renderers
 * count as visible. Ids and names are interchangeable: a value set by one can be read by the
 * other.
 */
#include "engine/render/Material.h"

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/render/Renderer.h"
#include "support/Headless.h"

namespace {

using engine::Material;
using engine::Shader;

class MaterialTest : public testsupport::HeadlessTest {};

TEST_F(MaterialTest, PropertyIdsAreTakenOncePerName) {
  const std::int32_t a = Shader::PropertyToID("_TopLeftColor");
  EXPECT_EQ(Shader::PropertyToID("_TopLeftColor"), a);
  EXPECT_NE(Shader::PropertyToID("_TopRightColor"), a);
  EXPECT_EQ(Shader::PropertyName(a), "_TopLeftColor");
  // An id that was never given out has an empty name instead of failing.
  EXPECT_EQ(Shader::PropertyName(-5), "");
}

TEST_F(MaterialTest, PropertiesByIdAndByName) {
  Material m("Ring");
  m.SetFloat("_R", 0.25f);
  EXPECT_EQ(m.GetFloat(Shader::PropertyToID("_R")), 0.25f);
  m.SetColor(Shader::PropertyToID("_Color"), {1, 0, 0, 1});
  EXPECT_EQ(m.color(), engine::Color(1, 0, 0, 1));  // the main colour is "_Color"
  // Reading a missing property gives zero or clear and does not create it, as HasProperty confirms
  // afterwards.
  EXPECT_EQ(m.GetFloat("_Missing"), 0.0f);
  EXPECT_EQ(m.GetColor("_Missing"), engine::Colors::clear);
  EXPECT_TRUE(m.HasProperty("_R"));
  EXPECT_FALSE(m.HasProperty("_Missing"));
}

TEST_F(MaterialTest, ARenderersOwnMaterialIsACopyOfTheSharedOne) {
  auto shared = Material::Create("Shelf Normal", {0, 1, 0, 1});
  auto* a = engine::GameObject::Create("A")->AddComponent<engine::BoxRenderer>();
  auto* b = engine::GameObject::Create("B")->AddComponent<engine::BoxRenderer>();
  a->SetSharedMaterial(shared);
  b->SetSharedMaterial(shared);
  // Asking for material() makes the copy, so the red set next reaches only A; the shared material
  // and B stay green.
  engine::Material* own = a->material();
  own->SetColor({1, 0, 0, 1});
  EXPECT_EQ(a->material(), own);  // copied once
  EXPECT_EQ(shared->color(), engine::Color(0, 1, 0, 1));
  EXPECT_EQ(b->sharedMaterial()->color(), engine::Color(0, 1, 0, 1));
  // Assigning a shared material again shows it as it is.
  a->SetSharedMaterial(shared);
  EXPECT_EQ(a->sharedMaterial(), shared);
}

TEST_F(MaterialTest, OnlyEnabledRenderersOnActiveObjectsAreVisible) {
  auto* a = engine::GameObject::Create("A")->AddComponent<engine::QuadRenderer>();
  auto* b = engine::GameObject::Create("B")->AddComponent<engine::BoxRenderer>();
  auto* c = engine::GameObject::Create("C")->AddComponent<engine::BoxRenderer>();
  b->SetEnabled(false);
  c->gameObject()->SetActive(false);
  // B is disabled itself and C sits on an inactive object; either is enough to leave a renderer
  // out.
  std::vector<engine::Renderer*> expected{a};
  EXPECT_EQ(engine::Renderer::AllVisible(), expected);
}

}  // namespace
