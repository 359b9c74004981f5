#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "board/Node.h"
#include "board/NodeColliderSizeHandler.h"
#include "board/NodeItem.h"
#include "board/NodeMovement.h"
#include "board/NodeRaycaster.h"
#include "board/NodeShelfHover.h"
#include "board/NodeSlot.h"
#include "board/NodeStatus.h"
#include "common/GenericObjectPool.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneQuery.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderer.h"
#include "support/BookLedger.h"
#include "support/PathPlay.h"
#include "support/RestingLevel.h"
#include "tests/shell/ShellFixture.h"

namespace {

namespace sort = Main::Scripts::Sort;
namespace input = Main::Scripts::Input;
using Pools = Main::Scripts::CairnSortAlgorithm::Utilities::GenericObjectPool;

std::string Bits(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%a", static_cast<double>(v));
  return buf;
}
std::string Vec(const glm::vec3& v) { return Bits(v.x) + "," + Bits(v.y) + "," + Bits(v.z); }
std::string Quat(const glm::quat& q) { return Bits(q.w) + "," + Bits(q.x) + "," + Bits(q.y) + "," + Bits(q.z); }
// The root's placement as the next spawn will see it: its world values (a new object waits at the
// origin; one made at start waits under the pool, itself at the origin), to a millionth.
std::string Near(const glm::vec3& v) {
  auto r = [](float x) { return std::to_string(std::lround(static_cast<double>(x) * 1e6)); };
  return r(v.x) + "," + r(v.y) + "," + r(v.z);
}

bool HeldBySomeSlot(const sort::NodeItem* item) {
  for (const sort::NodeSlot* slot : engine::FindObjectsOfType<sort::NodeSlot>(true))
    if (slot->GetItem() == item) return true;
  return false;
}

// Everything of an idle pooled object (and its tree) that a spawn, the game or the screen could
// read: names, flags, layers, placement, components and their fields, the links the game keeps.
void Describe(const engine::GameObject* go, bool root, std::string& out) {
  out += "[" + go->name + " tag=" + go->tag + " layer=" + std::to_string(go->layer) +
         " active=" + std::to_string(go->activeSelf()) + " children=" +
         std::to_string(go->transform()->Children_().size());
  const engine::Transform* t = go->transform();
  if (root)
    out += " at=" + Near(t->position()) + " turn=" + Near(glm::eulerAngles(t->rotation())) +
           " scale=" + Near(t->lossyScale());
  else
    out += " local=" + Vec(t->localPosition()) + " " + Quat(t->localRotation()) + " " + Vec(t->localScale());
  for (const engine::Component* c : go->Components_()) {
    if (c == t) continue;
    out += " {" + std::string(typeid(*c).name()) + " on=" + std::to_string(c->enabled());
    if (auto* r = dynamic_cast<const engine::BoxRenderer*>(c))
      out += " size=" + Vec(r->size) + " center=" + Vec(r->center) + " order=" + std::to_string(r->sortingOrder) +
             " shadows=" + std::to_string(r->castShadows) +
             " material=" + (r->sharedMaterial() ? r->sharedMaterial()->name : std::string("none"));
    if (auto* b = dynamic_cast<const engine::BoxCollider*>(c))
      out += " size=" + Vec(b->size) + " center=" + Vec(b->center) + " trigger=" + std::to_string(b->isTrigger);
    if (auto* b = dynamic_cast<const engine::Rigidbody*>(c))
      out += " kinematic=" + std::to_string(b->isKinematic) + " gravity=" + std::to_string(b->useGravity);
    if (auto* i = dynamic_cast<const sort::NodeItem*>(c))
      out += " type=" + std::to_string(static_cast<int>(i->nodeItemType)) + " visits=" +
             std::to_string(i->VisitedCount()) + " held=" + std::to_string(HeldBySomeSlot(i));
    if (auto* s = dynamic_cast<const sort::NodeSlot*>(c))
      out += " item=" + std::to_string(s->GetItem() != nullptr) + " node=" + std::to_string(s->GetParentNode() != nullptr) +
             " colour=" + std::to_string(s->ItemColour());
    if (auto* n = dynamic_cast<const sort::Node*>(c)) {
      out += " slots=" + std::to_string(n->nodeSlots.size()) + " neighbours=" + std::to_string(n->neighbourNodeList.size()) +
             " shelf=" + std::to_string(n->GetShelf() != nullptr) + " checking=" + std::to_string(n->IsChecking()) +
             " status=" + std::to_string(n->Status() == go->GetComponent<input::NodeStatus>()) +
             " colours=" + std::to_string(n->colorDataSo != nullptr) +
             " listeners=" + std::to_string(n->Placed.Count()) + "," + std::to_string(n->InitDone.Count()) + "," +
             std::to_string(n->ShelfNodeCreateAction.Count()) + "," + std::to_string(n->OnPin.Count()) + "," +
             std::to_string(n->OnDrag.Count());
    }
    if (auto* s = dynamic_cast<const input::NodeStatus*>(c)) out += " status=" + std::to_string(static_cast<int>(s->nodeStatus));
    if (auto* m = dynamic_cast<const input::NodeMovement*>(c)) out += " canMove=" + std::to_string(m->canMove);
    if (auto* r = dynamic_cast<const input::NodeRaycaster*>(c)) {
      const engine::Transform* origin = r->rayOrigin.Get();
      out += " origin=" + (origin && origin->parent() == t ? origin->gameObject()->name + "@" + Vec(origin->localPosition())
                                                            : std::string("lost"));
      for (const auto* data : {r->shellCastData.get(), r->shellHoverCast.get()})
        out += data ? " cast=" + Bits(data->sphereRadius) + "/" + Bits(data->maxDistance) : " cast=none";
    }
    if (auto* h = dynamic_cast<const input::NodeColliderSizeHandler*>(c))
      out += " collider=" + std::to_string(h->boxCollider.Get() == go->GetComponent<engine::BoxCollider>());
    if (auto* h = dynamic_cast<const input::NodeShelfHover*>(c)) out += " lit=" + std::to_string(h->LastShelf() != nullptr);
    out += "}";
  }
  for (const engine::Transform* child : t->Children_()) Describe(child->gameObject(), false, out);
  out += "]";
}

std::string Describe(const engine::GameObject* go) {
  std::string out;
  Describe(go, true, out);
  return out;
}

class PoolReuseTest : public shelltest::ShellTest, public ::testing::WithParamInterface<int> {};

// Nodes, their slots and the books go back to their pools when they leave the board and come out
// again for the next nodes. Over seeded play with many refills: every idle one is indistinguishable
// from a new one made by the pool's own template, every handle taken to it before it went reads
// empty (as after a destroy), no book is lost, and reuse really happened.
TEST_P(PoolReuseTest, ReusedNodesSlotsAndBooksAreLikeNewOnesAndOldHandlesReadEmpty) {
  int checked = 0, wentBack = 0, reused = 0, placements = 0;
  // Levels played one after another (each its own scene and pools) until enough play and reuse
  // were seen: how much a seed reuses also depends on what earlier tests left in the process.
  for (int level : {15, 12, 20, 9}) {
    if (placements >= 30 && reused > 5) break;
    ASSERT_TRUE(testsupport::StartLevelAtRest(level));
    engine::Random::InitState(static_cast<std::uint32_t>(GetParam() * 100 + level));
    testsupport::BookLedger ledger;
    ledger.CountBoardAsPlaced();
    Pools* pools = Pools::Instance();
    ASSERT_NE(pools, nullptr);

    // One new object per pool tag, made by its template and parked as the pool parks it.
    std::map<std::string, std::string> fresh;
    std::vector<engine::GameObject*> made;
    for (const auto& entry : pools->scriptPools) {
      const bool tracked = entry.tag == "Node" || entry.tag == "NodeSlot" ||
                           (entry.tag.size() > 4 && entry.tag.compare(entry.tag.size() - 4, 4, "Item") == 0);
      if (!tracked) continue;
      engine::Component* c = entry.prefab.Instantiate(nullptr);
      ASSERT_NE(c, nullptr) << entry.tag;
      c->gameObject()->SetActive(false);
      fresh[entry.tag] = Describe(c->gameObject());
      made.push_back(c->gameObject());
    }
    ASSERT_GE(fresh.size(), 8u);

    // Handles taken while an object is in play, by the object they were taken to.
    std::map<const engine::Object*, engine::Ref<engine::Object>> handles;
    auto takeHandles = [&] {
      for (sort::Node* node : testsupport::BookLedger::BoardNodes()) {
        handles.emplace(node, engine::Ref<engine::Object>(node));
        for (const auto& slot : node->nodeSlots) {
          if (!slot) continue;
          handles.emplace(slot.Get(), engine::Ref<engine::Object>(slot.Get()));
          if (sort::NodeItem* item = slot->GetItem()) handles.emplace(item, engine::Ref<engine::Object>(item));
        }
      }
    };
    std::set<const engine::Object*> back;  // seen idle after play
    std::set<const engine::Object*> again;  // back in play after that

    for (int round = 0; round < 40; ++round) {
      takeHandles();
      const testsupport::PathPlayFrames play = testsupport::PlayPlacements(1);
      for (const std::string& broken : ledger.Check()) ADD_FAILURE() << "level " << level << ", round " << round << ": " << broken;
      if (play.placements == 0) break;  // the level is over
      ++placements;
      for (const auto& [tag, want] : fresh) {
        const auto* pool = pools->ScriptPoolOf(tag);
        ASSERT_NE(pool, nullptr) << tag;
        pool->ForEachIdle([&](engine::Component* c) {
          ++checked;
          EXPECT_EQ(Describe(c->gameObject()), want) << tag << " idle in its pool, level " << level << ", round " << round;
          if (auto it = handles.find(c); it != handles.end()) {
            EXPECT_FALSE(it->second) << tag << ": a handle taken in play still reaches it in its pool";
            back.insert(c);
          }
        });
      }
      for (sort::Node* node : testsupport::BookLedger::BoardNodes()) {
        if (back.count(node)) again.insert(node);
        for (const auto& slot : node->nodeSlots)
          if (slot && back.count(slot.Get())) again.insert(slot.Get());
      }
      handles.clear();
    }
    wentBack += static_cast<int>(back.size());
    reused += static_cast<int>(again.size());
    for (engine::GameObject* go : made) engine::Destroy(go);
  }
  EXPECT_GT(checked, 100);
  EXPECT_GT(wentBack, 20) << "objects seen back in their pools after play";
  EXPECT_GT(reused, 5) << "objects seen in play again after going back";
}

INSTANTIATE_TEST_SUITE_P(Seeds, PoolReuseTest, ::testing::Values(1, 2, 3),
                         [](const auto& info) { return "Seed" + std::to_string(info.param); });

}  // namespace
