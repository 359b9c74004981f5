/*
 * Keeps track of whether a renderer's material is shared or its own, and lists the enabled
 * renderers. A setter decides the ownership flag, and material() reads it to copy only when
 * needed.
 */
#include "engine/render/Renderer.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/SceneQuery.h"

namespace engine {

void Renderer::SetSharedMaterial(MaterialPtr m) {
  material_ = std::move(m);
  ownsMaterial_ = false;
}

Material* Renderer::material() {
  if (!material_) {
    material_ = std::make_shared<Material>("Default-Material");
    ownsMaterial_ = true;
  } else if (!ownsMaterial_) {
    // Copied once: the flag then makes later calls return this same copy, until SetSharedMaterial
    // clears it.
    material_ = std::make_shared<Material>(*material_);
    material_->name += " (Instance)";
    ownsMaterial_ = true;
  }
  return material_.get();
}

void Renderer::SetMaterial(MaterialPtr m) {
  material_ = std::move(m);
  // Null leaves the flag off; material() then creates a default.
  ownsMaterial_ = material_ != nullptr;
}

bool Renderer::isVisible() const { return !IsDestroyed() && isActiveAndEnabled(); }

std::vector<Renderer*> Renderer::AllVisible() {
  std::vector<Renderer*> out;
  AllVisible(out);
  return out;
}

void Renderer::AllVisible(std::vector<Renderer*>& out) {
  FindObjectsOfType(out);
  out.erase(std::remove_if(out.begin(), out.end(), [](const Renderer* r) { return !r->enabled(); }), out.end());
}

}  // namespace engine
