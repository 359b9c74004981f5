#pragma once
// A board with shelves and the pointer path for shelf and input tests: a top-down camera, the input
// handler and raycaster, a shelf manager with shelves from the shelf template, holders, and nodes
// with their input parts, all made in memory. Nodes get their extra slots on placement from here
// (the node supply's part).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "board/InputHandler.h"
#include "board/InputRaycaster.h"
#include "board/Node.h"
#include "board/NodeAnimationManager.h"
#include "board/NodeSlot.h"
#include "board/NodeStatus.h"
#include "board/Shelf.h"
#include "board/ShelfManager.h"
#include "content/prefabs/ShelfPrefab.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "shell/UIManager.h"
#include "support/BoardBuilder.h"
#include "support/Headless.h"

namespace testsupport {

namespace shelves = Main::Scripts::Sort::Shelf;
namespace input = Main::Scripts::Input;

class ShelfSceneTest : public HeadlessTest {
 protected:
  using Status = input::NodeStatus::Status;

  void SetUp() override {
    HeadlessTest::SetUp();
    ResetBoardStatics();
    board = std::make_unique<BoardBuilder>();
    engine::GameObject::Create("NodeAnimationManager")->AddComponent<sort::NodeAnimationManager>();
    ui = engine::GameObject::Create("UIManager")->AddComponent<Quarn::Loft::UI::UIManager>();
    // The node supply's part of a placement: slots up to the shelf's capacity.
    slotToken = sort::Node::CreateAdditionalNodeSlotAction.Add([](sort::Node* node) {
      std::vector<sort::NodeSlot*> extra;
      for (int i = node->NodeSlotsCount(); i < node->ShelfCapacity(); ++i) {
        auto* go = engine::GameObject::Create("Slot" + std::to_string(i), node->transform());
        go->transform()->SetLocalPosition({static_cast<float>(i) * content::kSlotSpacing, 0.0f, 0.0f});
        auto* slot = go->AddComponent<sort::NodeSlot>();
        slot->Initialize(node);
        extra.push_back(slot);
      }
      node->AdjustAdditionalSlots(extra);
    });
  }

  void TearDown() override {
    sort::Node::CreateAdditionalNodeSlotAction.Remove(slotToken);
    board.reset();
    HeadlessTest::TearDown();
    ResetBoardStatics();
  }

  // A camera straight above the board, looking down, and the pointer path. The drag plane lies at
  // the holders' height; the offset puts the middle of a five-slot row under the finger.
  void MakeInput(glm::vec3 planeAt = glm::vec3(0.0f), glm::vec3 offset = {-0.5f, 0.0f, 0.0f}) {
    auto* camGo = engine::GameObject::Create("Main Camera");
    camGo->tag = "MainCamera";
    camGo->transform()->SetPosition({0.0f, 20.0f, 0.0f});
    camGo->transform()->SetEulerAngles({90.0f, 0.0f, 0.0f});
    camera = camGo->AddComponentWith<engine::Camera>([](engine::Camera& c) {
      c.orthographic = true;
      c.orthographicSize = 8.0f;
    });
    auto* handlerGo = engine::GameObject::Create("InputHandler", nullptr, false);
    handlerGo->transform()->SetPosition(planeAt);
    handler = handlerGo->AddComponentWith<input::InputHandler>([&](input::InputHandler& h) { h.offset = offset; });
    handlerGo->SetActive(true);
    raycaster = content::AddPointerRaycaster(engine::GameObject::Create("InputRaycaster"));
  }

  // The shelf manager, inactive until Activate(), so that it finds every shelf made under it.
  shelves::ShelfManager* MakeManager() {
    managerGo = engine::GameObject::Create("Shelves", nullptr, false);
    manager = managerGo->AddComponent<shelves::ShelfManager>();
    return manager;
  }

  shelves::Shelf* AddShelf(glm::vec3 position, int capacity, bool locked = false, int score = 0) {
    content::ShelfParams p;
    p.name = "Shelf" + std::to_string(shelfCount++);
    p.position = position;
    p.capacity = capacity;
    p.isLocked = locked;
    p.score = score;
    p.triggers = content::CrossTriggers();
    return content::BuildShelf(p, managerGo ? managerGo->transform() : nullptr);
  }

  // Activates the manager and lets the neighbour discovery run (two frames).
  void Activate() {
    managerGo->SetActive(true);
    RunFrames(3);
  }

  engine::Transform* MakeHolder(glm::vec3 position) {
    auto* go = engine::GameObject::Create("Holder" + std::to_string(holderCount++));
    go->transform()->SetPosition(position);
    auto* place = engine::GameObject::Create("Place", go->transform());
    return place->transform();
  }

  // A node resting in a holder: one slot per letter (see BoardBuilder), with its pick-up box and
  // input parts.
  sort::Node* MakeInputNode(std::string_view slots, engine::Transform* holder, Status status = Status::Stationary) {
    auto* go = engine::GameObject::Create("InputNode" + std::to_string(nodeCount++), holder, false);
    auto* st = go->AddComponent<input::NodeStatus>();
    st->ChangeStatus(status);
    auto* node = go->AddComponentWith<sort::Node>([&](sort::Node& n) { n.nodeStatus = st; });
    auto* box = go->AddComponent<engine::BoxCollider>();
    box->size = {1.3f, 0.6f, 0.55f};
    box->center = {0.5f, 0.3f, 0.0f};
    BoardBuilder::AddSlots(node, slots, content::kSlotSpacing);
    go->transform()->SetLocalPosition(glm::vec3(0.0f));
    go->SetActive(true);
    content::AddNodeInput(go);
    return node;
  }

  // Where a world point shows on the screen, in pixels.
  glm::vec2 Screen(glm::vec3 world) const { return glm::vec2(camera->WorldToScreenPoint(world)); }
  // The pixel over the middle of a node resting at `origin` (its row runs along +X from there).
  glm::vec2 OverNode(const sort::Node* node) const {
    return Screen(node->transform()->position() + glm::vec3(0.5f, 0.6f, 0.0f));
  }
  // The pixel that drags a node's middle over a shelf's middle.
  glm::vec2 OverShelf(const shelves::Shelf* shelf) const { return Screen(shelf->transform()->position()); }

  static const engine::Material* MaterialOf(const shelves::Shelf* shelf) { return shelf->rnd->sharedMaterial().get(); }

  std::unique_ptr<BoardBuilder> board;
  Quarn::Loft::UI::UIManager* ui = nullptr;
  engine::Camera* camera = nullptr;
  input::InputHandler* handler = nullptr;
  input::InputRaycaster* raycaster = nullptr;
  engine::GameObject* managerGo = nullptr;
  shelves::ShelfManager* manager = nullptr;

 private:
  engine::EventToken slotToken = 0;
  int shelfCount = 0;
  int holderCount = 0;
  int nodeCount = 0;
};

}  // namespace testsupport
