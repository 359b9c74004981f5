/*
 * Builds the two object trees of the tutorial in code, one for the pointing hand with its line of
 * guidance and one for the manager with its hint component. The hand's gesture gets two functions
 * instead of fixed positions, so the start and end of the drag are worked out from the holder and
 * shelves at the moment of each call. One animator is shared by the gesture and the animation
 * handler, and one text mesh by the hand's tree and the hint. Each tree is created inactive and
 * switched on only after its components have been given their references.
 */
#include "content/prefabs/TutorialPrefab.h"

#include "content/prefabs/BoardPrefabs.h"

#include <limits>
#include <memory>

#include <glm/geometric.hpp>

#include "board/Node.h"
#include "content/prefabs/ShelfPrefab.h"
#include "content/prefabs/TutorialHint.h"
#include "engine/core/GameObject.h"
#include "engine/render/Animator.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextMesh.h"
#include "level/HandAnimationType.h"
#include "level/TutorialHandAnimationHandler.h"
#include "level/TutorialHandGesture.h"
#include "level/TutorialHandManager.h"
#include "level/TutorialManager.h"

namespace content {

namespace sort = Main::Scripts::Sort;
namespace hand = Main::TutorialHand::Scripts;

namespace {
// Created on the first call and then shared, so a change to this material shows on each skin part
// at once.
const engine::MaterialPtr& SkinMaterial() {
  static const engine::MaterialPtr m = engine::Material::Create("TutorialHandSkin", {0.99f, 0.82f, 0.68f, 1.0f});
  return m;
}
const engine::MaterialPtr& CuffMaterial() {
  static const engine::MaterialPtr m = engine::Material::Create("TutorialHandCuff", {0.3f, 0.56f, 0.92f, 1.0f});
  return m;
}

// The centre and size are in the parent's space, so the parent's scale and tilt apply to them as
// well.
void Part(engine::Transform* parent, const char* name, const glm::vec3& center, const glm::vec3& size,
          const engine::MaterialPtr& material) {
  auto* go = engine::GameObject::Create(name, parent);
  go->transform()->SetLocalPosition(center);
  auto* box = go->AddComponent<engine::BoxRenderer>();
  box->size = size;
  box->SetSharedMaterial(material);
}

// A right hand, palm down, its index finger pointing up the board with the tip at the origin.
void BuildHandModel(engine::Transform* model) {
  // Centred at z -0.36 and 0.72 long, the box runs from -0.72 to 0, which puts the fingertip on
  // the model's origin.
  Part(model, "Index", {0.0f, 0.09f, -0.36f}, {0.24f, 0.18f, 0.72f}, SkinMaterial());
  Part(model, "Palm", {0.26f, 0.14f, -0.98f}, {0.72f, 0.28f, 0.6f}, SkinMaterial());
  // The x centres come to 0.22, 0.40 and 0.58. Each box ends at z -0.55, far short of the index
  // finger's 0, so these fingers look folded.
  for (int i = 0; i < 3; ++i)
    Part(model, i == 0 ? "Middle" : i == 1 ? "Ring" : "Little", {0.22f + 0.18f * static_cast<float>(i), 0.12f, -0.64f},
         {0.16f, 0.22f, 0.18f}, SkinMaterial());
  Part(model, "Thumb", {-0.2f, 0.12f, -0.9f}, {0.2f, 0.2f, 0.46f}, SkinMaterial());
  Part(model, "Cuff", {0.26f, 0.15f, -1.42f}, {0.8f, 0.3f, 0.28f}, CuffMaterial());
}

std::shared_ptr<engine::AnimatorController> HandController() {
  auto controller = std::make_shared<engine::AnimatorController>("TutorialHand");
  // Triggers are found by name, so code that fires one must take the name from HandAnimationName
  // too.
  for (hand::HandAnimationType type : hand::kHandAnimationTypes)
    controller->AddParameter(std::string(hand::HandAnimationName(type)), engine::AnimatorControllerParameterType::Trigger);
  return controller;
}

// Over the middle of the node waiting in the middle holder (or the holder itself).
glm::vec3 MiddleNodePoint(const engine::Ref<sort::BookHolder::BookHolder>& holder) {
  if (!holder) return glm::vec3(0.0f);
  // The hand asks every frame: the middle slot is read in place, with no list made for it.
  if (sort::Node* node = holder->GetNode()) {
    if (node->nodeSlots.empty()) return node->transform()->position();
    // Five slots give index 2, the exact middle; an even count such as four also gives 2, the
    // later of the two middle slots.
    const sort::NodeSlot* slot = node->nodeSlots[node->nodeSlots.size() / 2].Get();
    return slot ? slot->transform()->position() : node->transform()->position();
  }
  return holder->placeTransform ? holder->placeTransform->position() : holder->transform()->position();
}

// The free, unlocked shelf nearest to `from` that the middle node fits on.
glm::vec3 TargetShelfPoint(const std::vector<engine::Ref<sort::Shelf::Shelf>>& shelves,
                           const engine::Ref<sort::BookHolder::BookHolder>& holder, const glm::vec3& from) {
  sort::Node* node = holder ? holder->GetNode() : nullptr;
  float best = std::numeric_limits<float>::max();
  // When no shelf qualifies the result stays `from`, so the drag ends where it began.
  glm::vec3 point = from;
  for (const auto& shelf : shelves) {
    if (!shelf || !shelf->IsEmpty() || shelf->isLocked) continue;
    // A node of four items passes over a shelf of capacity three. With no node waiting, capacity
    // is not checked.
    if (node && shelf->capacity < node->ItemCount()) continue;
    const glm::vec3 p = shelf->transform()->position();
    const float d = glm::distance(p, from);
    // The strict comparison keeps the earlier shelf in the list when two are equally near.
    if (d < best) {
      best = d;
      point = p;
    }
  }
  return point;
}
}  // namespace

void BuildTutorial(const std::vector<engine::Ref<sort::BookHolder::BookHolder>>& holders,
                   const std::vector<engine::Ref<sort::Shelf::Shelf>>& shelves) {
  // With fewer than two holders this is null, and MiddleNodePoint then answers the world origin.
  const engine::Ref<sort::BookHolder::BookHolder> middle = holders.size() > 1 ? holders[1] : nullptr;

  auto* root = engine::GameObject::Create(kTutorialHandName, nullptr, false);
  auto* holder = engine::GameObject::Create("ModelHolder", root->transform());
  auto* model = engine::GameObject::Create(kTutorialHandModelName, holder->transform());
  // Wrist lower than the fingertip, so that the finger reads at its whole length from the camera.
  model->transform()->SetLocalEulerAngles({-18.0f, -8.0f, 0.0f});
  BuildHandModel(model->transform());
  // Scaling is about the model's origin, so the fingertip stays in place while the hand grows.
  model->transform()->SetLocalScale(glm::vec3(1.2f));
  auto* animator = holder->AddComponent<engine::Animator>();
  animator->SetController(HandController());
  holder->AddComponentWith<hand::TutorialHandGesture>([&](hand::TutorialHandGesture& g) {
    g.animator = animator;
    g.model = model->transform();
    // Both functions outlive this call, so they capture the holder and the shelf list by value;
    // capturing the parameters by reference would leave them dangling.
    g.fromPoint = [middle] { return MiddleNodePoint(middle); };
    g.toPoint = [middle, shelves] { return TargetShelfPoint(shelves, middle, MiddleNodePoint(middle)); };
  });
  // A sibling of the model, not its child, so hiding the model during a drag leaves the text
  // showing.
  auto* hint = engine::GameObject::Create("Hint", holder->transform());
  hint->transform()->SetPosition(kTutorialHintPosition);
  auto* text = hint->AddComponent<engine::TextMesh>();
  text->text = kTutorialHint;
  text->sortingOrder = kBookLayer;  // under a carried node
  text->characterSize = 0.1f;
  text->fontSize = 30;
  text->color = {0.25f, 0.22f, 0.3f, 1.0f};

  auto* handler = root->AddComponentWith<hand::TutorialHandAnimationHandler>(
      [&](hand::TutorialHandAnimationHandler& h) { h.animator = animator; });
  root->AddComponentWith<hand::TutorialHandManager>([&](hand::TutorialHandManager& m) {
    m.animationHandler = handler;
    m.modelHolder = holder;
  });
  root->SetActive(true);

  auto* tutorial = engine::GameObject::Create(kTutorialName, nullptr, false);
  auto* manager = tutorial->AddComponent<sort::Tutorial_Scripts::TutorialManager>();
  // Added while the object is inactive, so the references are set before OnEnable runs. The usual
  // text and colour are copied from the mesh, which must therefore be styled first.
  tutorial->AddComponentWith<TutorialHint>([&](TutorialHint& h) {
    h.tutorial = manager;
    h.line = text;
    h.usualText = text->text;
    h.usualColor = text->color;
  });
  tutorial->SetActive(true);
}

}  // namespace content
