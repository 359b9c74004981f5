#pragma once
// Visible world objects. Nothing here draws: the front-end reads the renderers each frame (world
// matrix, size, material) and draws what is enabled on an active object.
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/render/Material.h"

namespace engine {

class Renderer : public Component {
 public:
  // The material as shared with others (settings assets hand out shared materials).
  const MaterialPtr& sharedMaterial() const { return material_; }
  void SetSharedMaterial(MaterialPtr m);
  // This renderer's own material: the first call copies a shared one, so changes stay local.
  Material* material();
  // Assigns a material as this renderer's own (it is not copied again).
  void SetMaterial(MaterialPtr m);

  int sortingOrder = 0;
  bool castShadows = true;

  bool isVisible() const;
  // Every enabled renderer on an active object, in creation order (what the front-end draws).
  static std::vector<Renderer*> AllVisible();
  static void AllVisible(std::vector<Renderer*>& out);  // into a caller's list, cleared first

 private:
  MaterialPtr material_;
  bool ownsMaterial_ = false;
};

// A box of `size` around `center`, in the object's local space.
class BoxRenderer : public Renderer {
 public:
  glm::vec3 size{1.0f};
  glm::vec3 center{0.0f};
};

// A flat rectangle in the object's local XY plane facing -Z (the default camera), optionally
// showing a sprite by resource name.
class QuadRenderer : public Renderer {
 public:
  glm::vec2 size{1.0f};
  glm::vec2 pivot{0.5f};
  std::string sprite;
};

}  // namespace engine
