#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "content/ui/ShellScenes.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneQuery.h"
#include "engine/core/ScriptedPointer.h"
#include "engine/io/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "hexsort/InputHandler.h"
#include "hexsort/Item.h"
#include "hexsort/NodeHandler.h"
#include "hexsort/NodeTray.h"
#include "HexFixture.h"

namespace hextest {
namespace {

namespace hex = Main::Scripts::CairnSortAlgorithm;
using Input = hex::Scripts::Input::InputHandler;
using HexItem = hex::Scripts::Item::Base::Item;
using Tray = hex::Scripts::Node::Controller::NodeTray;

engine::GameObject* Card() {
  auto* canvas = engine::GameObject::Find(content::kHexCanvas);
  auto* card = canvas ? canvas->transform()->Find(content::kHexEndCard) : nullptr;
  return card ? card->gameObject() : nullptr;
}
std::string TextOf(const char* name) {
  auto* go = engine::GameObject::Find(name);
  auto* text = go ? go->GetComponent<engine::ui::Text>() : nullptr;
  return text ? text->text : "(no " + std::string(name) + ")";
}
bool Resting() {
  return !(Search() && Search()->IsSearching()) && !(Animation() && Animation()->IsPlaying());
}
bool Full() {
  for (const auto& cell : Grid()->GeneratedTiles())
    if (!cell->isFull) return false;
  return true;
}

// Boxes of two items overlap (beyond a hair) in all three axes.
bool Overlap(const HexItem& a, const HexItem& b) {
  const glm::vec3 half(content::kHexItemWidth * 0.5f, content::kHexItemHeight * 0.5f, content::kHexItemDepth * 0.5f);
  const glm::vec3 d = glm::abs(a.transform()->position() - b.transform()->position());
  constexpr float kHair = 1e-3f;
  return d.x < 2.0f * half.x - kHair && d.y < 2.0f * half.y - kHair && d.z < 2.0f * half.z - kHair;
}

// Plays seeded games through taps, at random moments (during searches and moves too): picks, puts
// back, swaps, misses, taps on full cells and seatings, and checks the whole board after every frame.
class HexFinishTest : public HexTest {
 protected:
  struct Tally {
    int putBacks = 0, swaps = 0, seats = 0, frames = 0, movingFrames = 0;
    int pathScores = 0;
  };

  void TearDown() override {
    engine::SceneManager::ClearRegisteredScenes();
    HexTest::TearDown();
  }

  void Load(const std::string& mask) {
    content::ui::RegisterShellScenes();
    content::RegisterHexScenes();
    engine::SceneManager::LoadSceneNow(content::HexSceneName(mask));
    engine::Engine::RunFrames(3);
    input = engine::FindObjectOfType<Input>();
    tray = engine::FindObjectOfType<Tray>();
    subs.Clear();
    dealt.clear();
    tally = {};
    subs.Add(hex::Algorithm::AlgorithmStart, [this](HexNode* node) {
      for (const auto& slot : node->data->nodeSlotData->slots)
        if (slot->IsFull()) ++dealt[slot->itemData];
    });
    subs.Add(hex::Algorithm::PathSelectedAction, [this](std::shared_ptr<hex::Path> path) {
      if (path) tally.pathScores += path->GetPathScore();
    });
  }

  std::vector<HexNode*> Waiting() const {
    std::vector<HexNode*> out;
    for (std::size_t k = 0; k < tray->places.size(); ++k)
      if (HexNode* n = tray->Waiting(k)) out.push_back(n);
    return out;
  }

  // Everything that must hold at every frame; the first broken rule, or "".
  std::string Broken() {
    std::map<ItemType, int> onBoard = ItemColours();
    // Nothing clears on this board, so the items placed are the items on it, colour by colour.
    if (onBoard != dealt) {
      std::string d;
      for (auto [c, n] : dealt) d += " " + hex::Scripts::Item::Data::ItemTypeName(c) + "=" + std::to_string(n) + "/" + std::to_string(onBoard[c]);
      return "the board's items are not the items placed:" + d;
    }
    if (SlotColours() != dealt) return "the board's slot colours are not the items placed";
    // A selected path is in the model at once and its moves play over the next seconds, so items and
    // slots agree when the board rests.
    if (Resting())
      if (auto v = Violations(); !v.empty()) return v.front();
    // The end card shows exactly while the game is over: every cell taken and the board at rest.
    // The tray is put away then, its nodes with it.
    const bool over = Full() && Resting();
    if (Card()->activeSelf() != over) return "the end card does not match the game's end";
    if (tray->gameObject()->activeSelf() == over) return "the tray is not put away exactly at the end";
    std::vector<HexNode*> waiting = over ? std::vector<HexNode*>{} : Waiting();
    if (!over && waiting.size() != tray->places.size()) return "a tray place has no node waiting";
    int seated = 0;
    std::set<const HexItem*> owned;
    for (const auto& ref : hex::Scripts::Node::Controller::NodeHandler::Instance()->Nodes()) {
      HexNode* n = ref.Get();
      if (!n) continue;
      seated += n->IsOnBoard();
      const bool held = input->SelectedNode() == n;
      if (!n->gameObject()->activeInHierarchy()) continue;  // a waiting node, put away with the tray
      if (n->animationHandler->modelHolder->localScale() != glm::vec3(held ? 1.25f : 1.0f))
        return "a node other than the held one is enlarged, or the held one is not";
      if (!n->IsOnBoard() && n->SlotHandler()->Items().size() != 3) return "a waiting node lost or gained an item";
      for (const auto& item : n->SlotHandler()->Items())
        if (!owned.insert(item.Get()).second) return "an item is in two nodes' lists";
    }
    std::vector<HexItem*> live = engine::FindObjectsOfType<HexItem>();
    if (live.size() != owned.size()) return "an item in the scene belongs to no node";
    // A node the tray has just dealt gets its items on its first frame.
    const auto dealtNodes = std::count_if(waiting.begin(), waiting.end(), [](HexNode* n) { return n->IsInitialized(); });
    if (static_cast<int>(live.size()) != 3 * (seated + static_cast<int>(dealtNodes)))
      return "items in the scene are not three per node";
    // A moving item never passes through another one.
    bool moving = false;
    for (HexItem* a : live) {
      if (glm::length(a->transform()->localPosition()) < 1e-5f) continue;
      moving = true;
      for (HexItem* b : live)
        if (b != a && Overlap(*a, *b)) return "a moving item passes through another";
    }
    tally.movingFrames += moving;
    return "";
  }

  // Runs one frame (with the pointer's next state, if any) and checks it.
  bool Frame(engine::ScriptedPointer* pointer = nullptr) {
    if (pointer) pointer->FeedNextFrame();
    engine::Engine::Tick();
    ++tally.frames;
    const std::string broken = Broken();
    EXPECT_EQ(broken, "") << where << " after frame " << tally.frames;
    return broken.empty();
  }
  bool Tap(const glm::vec3& world) { return TapScreen(engine::Camera::main()->WorldToScreenPoint(world)); }
  bool TapScreen(glm::vec2 pixels) {
    engine::ScriptedPointer pointer;
    pointer.TapAt(pixels);
    while (!pointer.Done())
      if (!Frame(&pointer)) return false;
    return true;
  }
  // A tap on the middle of a UI object, as a player's finger would make it.
  bool TapUi(const char* name) {
    auto* go = engine::GameObject::Find(name);
    auto* rect = go ? go->GetComponent<engine::ui::RectTransform>() : nullptr;
    EXPECT_NE(rect, nullptr) << name;
    return rect && TapScreen(rect->WorldRect().center());
  }
  static glm::vec3 Top(HexNode* n) { return n->transform()->position() + glm::vec3(0.0f, 0.15f, 0.0f); }

  // One random game to its end card (bounded).
  void PlayRandomly(const std::string& mask, unsigned seed) {
    where = mask + " seed " + std::to_string(seed);
    engine::Random::InitState(seed);
    Load(mask);
    ASSERT_NE(Card(), nullptr);
    ASSERT_FALSE(Card()->activeSelf());
    std::mt19937 rng(seed);
    auto pick = [&](auto& v) { return v[std::uniform_int_distribution<std::size_t>(0, v.size() - 1)(rng)]; };
    for (int action = 0; action < 4000 && !Card()->activeSelf(); ++action) {
      std::vector<GridCell*> free, full;
      for (const auto& c : Grid()->GeneratedTiles()) (c->isFull ? full : free).push_back(c.Get());
      std::vector<HexNode*> waiting;
      for (HexNode* n : Waiting())
        if (n->IsInitialized()) waiting.push_back(n);
      HexNode* held = input->SelectedNode();
      const int r = std::uniform_int_distribution<int>(0, 99)(rng);
      bool ok = true;
      if (free.empty() && !held && r < 30 && !waiting.empty()) {
        ok = Tap(Top(pick(waiting)));  // picked while the last moves play: it has nowhere to go
      } else if (free.empty() || waiting.size() < 2) {
        ok = Frame();  // the last placement's search and moves finish, or the tray deals
      } else if (!held) {
        ok = Tap(Top(pick(waiting)));
      } else if (r < 20) {
        // Back on itself, or on the tray beside the waiting nodes.
        ok = Tap(r < 12 ? Top(held) : tray->transform()->position() + glm::vec3(r < 16 ? 0.675f : -0.675f, 0.0f, 0.0f));
        ++tally.putBacks;
        EXPECT_EQ(input->SelectedNode(), nullptr) << where;
      } else if (r < 40) {
        std::vector<HexNode*> others;
        for (HexNode* n : waiting)
          if (n != held) others.push_back(n);
        HexNode* other = pick(others);
        ok = Tap(Top(other));
        ++tally.swaps;
        EXPECT_EQ(input->SelectedNode(), other) << where;
      } else if (r < 48 && !full.empty()) {
        ok = Tap(pick(full)->transform()->position());
        EXPECT_EQ(input->SelectedNode(), held) << where;
      } else if (r < 52) {
        ok = Tap({40.0f, 0.0f, 40.0f});
        EXPECT_EQ(input->SelectedNode(), held) << where;
      } else {
        GridCell* cell = pick(free);
        ok = Tap(cell->transform()->position());
        ++tally.seats;
        EXPECT_EQ(cell->CellNode(), held) << where;
      }
      if (!ok || HasFailure()) return;
      // Now and then the player waits: a few frames, or long enough for the moves to play.
      const int wait = r % 3 == 0 ? std::uniform_int_distribution<int>(0, 90)(rng) : r % 3;
      for (int f = 0; f < wait && !Card()->activeSelf(); ++f)
        if (!Frame()) return;
    }
    ASSERT_TRUE(Card()->activeSelf()) << where << ": the game did not end";
    EXPECT_EQ(tally.seats, static_cast<int>(Grid()->GeneratedTiles().size())) << where;
    EXPECT_EQ(TextOf(content::kHexEndScoreText), "SCORE " + std::to_string(tally.pathScores)) << where;
    // A node held when the game ended went back with the tray.
    for (const auto& n : hex::Scripts::Node::Controller::NodeHandler::Instance()->Nodes())
      EXPECT_EQ(n->animationHandler->modelHolder->localScale(), glm::vec3(1.0f)) << where;
    // Over: a tap on the card (over the board) reaches nothing.
    TapUi(content::kHexEndScoreText);
    EXPECT_EQ(input->SelectedNode(), nullptr) << where;
    EXPECT_EQ(input->GetInputType(), Input::InputType::Cant) << where;
  }

  Input* input = nullptr;
  Tray* tray = nullptr;
  std::map<ItemType, int> dealt;
  Tally tally;
  std::string where;
  engine::Subscriptions subs;
};

TEST_F(HexFinishTest, PicksPutBacksAndSwapsKeepEveryItemAndTheCardComesExactlyAtTheEnd) {
  int putBacks = 0, swaps = 0, movingFrames = 0;
  auto play = [&](const char* mask, unsigned seed) {
    PlayRandomly(mask, seed);
    putBacks += tally.putBacks;
    swaps += tally.swaps;
    movingFrames += tally.movingFrames;
    return !HasFailure();
  };
  for (unsigned seed = 1; seed <= 8; ++seed)
    if (!play("Full3x3", seed)) return;
  for (unsigned seed : {3u, 10u, 21u})
    if (!play("Ring", seed)) return;
  if (!play("Large", 4)) return;
  // The runs did what they are for.
  EXPECT_GT(putBacks, 20);
  EXPECT_GT(swaps, 20);
  EXPECT_GT(movingFrames, 300);
}

// The hop of a moving item: sideways only while its bottom is above the items around (a lift over
// their height), from its rest to the slot's centre, without jumps between frames.
TEST(HexHopTest, AnItemMovesSidewaysOnlyAboveTheItemsItPasses) {
  using Handler = hex::Scripts::Item::Base::ItemAnimationHandler;
  const float lift = content::kHexItemHeight + 0.05f;
  const glm::vec3 starts[] = {{-0.85f, 0.0f, 0.0f}, {0.4f, 0.0f, -0.72f}, {-1.0f, 0.02f, 0.7f}, {0.3f, 0.0f, 0.0f}};
  for (const glm::vec3& from : starts)
    for (float l : {lift, 2.0f * lift}) {
      const glm::vec3 to(0.0f);
      const float clear = std::max(from.y, to.y) + l - 1e-4f;
      EXPECT_EQ(Handler::HopPoint(from, to, l, 0.0f), from);
      EXPECT_EQ(Handler::HopPoint(from, to, l, 1.0f), to);
      glm::vec3 last = from;
      for (int k = 0; k <= 300; ++k) {
        const glm::vec3 p = Handler::HopPoint(from, to, l, static_cast<float>(k) / 300.0f);
        const bool atStart = p.x == from.x && p.z == from.z, atEnd = p.x == to.x && p.z == to.z;
        EXPECT_TRUE(p.y >= clear || atStart || atEnd) << "step " << k << " at height " << p.y;
        EXPECT_LT(glm::length(p - last), 0.05f) << "step " << k;
        last = p;
      }
    }
}

class HexBestScoreTest : public HexTest {};

TEST_F(HexBestScoreTest, TheBestScoreIsKeptAcrossRunsAndNeverLowered) {
  EXPECT_EQ(content::HexBestScore("Ring"), 0);
  struct Step {
    int score, best;
    bool isNew;
  };
  const Step steps[] = {{50, 50, true}, {30, 50, false}, {50, 50, false}, {0, 50, false}, {-4, 50, false}, {71, 71, true}};
  for (const Step& s : steps) {
    const content::HexScoreRecord record = content::RecordHexScore("Ring", s.score);
    EXPECT_EQ(record.best, s.best) << s.score;
    EXPECT_EQ(record.IsNewBest(), s.isNew) << s.score;
    engine::PlayerPrefs::Close_();  // the next run opens the store afresh
    EXPECT_EQ(content::HexBestScore("Ring"), s.best) << s.score;
  }
  EXPECT_EQ(engine::PlayerPrefs::GetInt(std::string(content::kHexBestScorePrefix) + "Ring"), 71);
  EXPECT_EQ(content::HexBestScore("Large"), 0);  // each board its own
}

TEST_F(HexBestScoreTest, ADamagedBestScoreReadsAsNoneAndABetterGameReplacesIt) {
  const std::string key = std::string(content::kHexBestScorePrefix) + "Large";
  struct Case {
    const char* what;
    void (*store)(const std::string&);
    int reads;
  };
  const Case cases[] = {
      {"a text", [](const std::string& k) { engine::PlayerPrefs::SetString(k, "lots"); }, 0},
      {"a negative number", [](const std::string& k) { engine::PlayerPrefs::SetInt(k, -40); }, 0},
      {"a broken float", [](const std::string& k) { engine::PlayerPrefs::SetFloat(k, 12.5f); }, 0},
      {"a whole float", [](const std::string& k) { engine::PlayerPrefs::SetFloat(k, 12.0f); }, 12},
  };
  for (const Case& c : cases) {
    engine::PlayerPrefs::DeleteKey(key);
    c.store(key);
    EXPECT_EQ(content::HexBestScore("Large"), c.reads) << c.what;
    EXPECT_EQ(content::RecordHexScore("Large", 40).previous, c.reads) << c.what;
    EXPECT_EQ(content::HexBestScore("Large"), 40) << c.what;
  }
}

TEST_F(HexFinishTest, TheCardShowsTheBestScoreAndPlayAgainStartsTheBoardAfresh) {
  // A best no game here reaches: the card shows it and it stays.
  content::RecordHexScore("Full3x3", 9999);
  PlayRandomly("Full3x3", 5);
  ASSERT_FALSE(HasFailure());
  const int first = tally.pathScores;
  EXPECT_EQ(TextOf(content::kHexEndBestText), "BEST 9999");
  EXPECT_EQ(content::HexBestScore("Full3x3"), 9999);

  engine::PlayerPrefs::DeleteKey(std::string(content::kHexBestScorePrefix) + "Full3x3");
  {
    engine::ScriptedPointer pointer;
    auto* again = engine::GameObject::Find(content::kHexPlayAgainButton);
    ASSERT_NE(again, nullptr);
    pointer.TapAt(again->GetComponent<engine::ui::RectTransform>()->WorldRect().center());
    pointer.Play();
  }
  engine::Engine::RunFrames(5);
  ASSERT_NE(Grid(), nullptr);
  for (const auto& cell : Grid()->GeneratedTiles()) EXPECT_FALSE(cell->isFull);
  EXPECT_FALSE(Card()->activeSelf());
  EXPECT_EQ(TextOf(content::kHexScoreText), "SCORE 0");
  EXPECT_EQ(engine::FindObjectOfType<Input>()->GetInputType(), Input::InputType::GetNode);

  // With no best stored, a game that scores is the new best; the card says so.
  PlayRandomly("Full3x3", 5);
  ASSERT_FALSE(HasFailure());
  ASSERT_GT(tally.pathScores, 0);
  EXPECT_EQ(TextOf(content::kHexEndBestText), "NEW BEST!");
  EXPECT_EQ(content::HexBestScore("Full3x3"), tally.pathScores);
  EXPECT_EQ(tally.pathScores, first);  // the same seed plays the same game
}

}  // namespace
}  // namespace hextest
