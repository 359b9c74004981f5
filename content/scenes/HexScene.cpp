/*
 * Builds and runs a hex board scene: a text mask becomes a grid, and around it go the pools,
 * input, search, tray, camera, sounds and panel. Registering only hands over a builder for each
 * mask; the mask is read when that builder runs. During play the small components here watch the
 * same few objects: the score label and the sounds listen to the search's and the animation's
 * actions, while the hint and the end check poll the grid each frame. HexGameEnd closes the game
 * once, stores the score through RecordHexScore and shows the card, and HexSounds takes its
 * HasEnded as the cue for the last sound.
 */
#include "content/scenes/HexScene.h"

#include <cctype>

#include <algorithm>
#include <limits>

#include <nlohmann/json.hpp>

#include "common/GenericObjectPool.h"
#include "content/audio/SoundEffects.h"
#include "content/prefabs/BoardPrefabs.h"
#include "content/prefabs/HexPrefabs.h"
#include "content/ui/ShellScenes.h"
#include "content/ui/UiBuild.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/io/Prefs.h"
#include "engine/io/Resources.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "hexsort/Algorithm.h"
#include "hexsort/GridHandler.h"
#include "hexsort/InputHandler.h"
#include "hexsort/ItemCreator.h"
#include "hexsort/Node.h"
#include "hexsort/NodeAnimationManager.h"
#include "hexsort/NodeHandler.h"
#include "hexsort/NodeTray.h"
#include "shell/GameSounds.h"

namespace content {

// A key missing from the mask file leaves that member at its default instead of throwing; a value
// of the wrong type still throws.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(HexMaskAsset, name, rows)

namespace {
namespace hex = Main::Scripts::CairnSortAlgorithm;
using engine::GameObject;
using engine::ui::AnchorPresets;
using hex::Scripts::Grid::Controller::HexagonalGridMask;

constexpr engine::Color kBackground{0.93f, 0.86f, 0.74f, 1.0f};
constexpr engine::Color kTrayColour{0.74f, 0.64f, 0.54f, 1.0f};

// The played paths' scores, summed, on the panel.
class HexScoreLabel : public engine::Component {
 public:
  engine::Ref<engine::ui::Text> text;
  // Shows the score at once, so the label is right before the first path comes. The sum outlives a
  // disable, but paths selected while the label is off are not added.
  void OnEnable() override {
    _subscriptions.Add(hex::Algorithm::PathSelectedAction, [this](std::shared_ptr<hex::Path> path) {
      if (!path) return;
      // Added when the path is selected, not when its items land, so the number runs ahead of the
      // animation.
      _score += path->GetPathScore();
      Show();
    });
    Show();
  }
  void OnDisable() override { _subscriptions.Clear(); }
  int Score() const { return _score; }

 private:
  void Show() {
    if (text) text->text = "SCORE " + std::to_string(_score);
  }
  int _score = 0;
  engine::Subscriptions _subscriptions;
};

// Every cell taken: nothing can be seated any more.
bool BoardFull() {
  // A missing grid, or one without tiles, is not full; otherwise a scene whose grid is empty would
  // end at its first frame. Each call walks the cells until it meets a free one.
  auto* grid = hex::Scripts::Grid::Controller::GridHandler::Instance();
  if (!grid || grid->GeneratedTiles().empty()) return false;
  for (const auto& cell : grid->GeneratedTiles())
    if (cell && !cell->isFull) return false;
  return true;
}

// The hint under the board says what the next tap does.
class HexHint : public engine::Component {
 public:
  engine::Ref<engine::ui::Text> text;
  engine::Ref<hex::Scripts::Input::InputHandler> input;
  void Update() override {
    if (!text) return;
    // The full board is tested first, since a node may still be held when the last cell is taken
    // and neither tap hint would then be true.
    if (BoardFull()) text->text = "Board full";
    else if (input && input->SelectedNode()) text->text = "Tap a free cell, or the node to put it back";
    else text->text = "Tap a node, then a free cell";
  }
};

// The game ends when every cell is taken and the last placement's search and moves are done (the
// board cannot change any more): input stops, the best score is stored, the tray is put away and
// the card shows both.
class HexGameEnd : public engine::Component {
 public:
  engine::Ref<HexScoreLabel> score;
  engine::Ref<hex::Scripts::Input::InputHandler> input;
  engine::Ref<hex::Algorithm> search;
  engine::Ref<hex::Scripts::Node::Base::NodeAnimationManager> animation;
  engine::Ref<engine::GameObject> card;
  // Put away at the end: its nodes can go nowhere, and the card takes its place.
  engine::Ref<engine::GameObject> tray;
  engine::Ref<engine::ui::Text> scoreText, bestText;
  // Names the record the score is stored under; it may be empty, see BestScoreKey.
  std::string board;

  bool HasEnded() const { return _ended; }
  // Tries again each frame until the board is full and at rest; a search or animation that was not
  // set counts as resting.
  void LateUpdate() override {
    if (_ended || !BoardFull()) return;
    if ((search && search->IsSearching()) || (animation && animation->IsPlaying())) return;
    // Set before the rest, so the score is recorded and the card opened only once.
    _ended = true;
    if (input) {
      // A node picked up while the last moves played has nowhere to go: it goes back.
      if (auto* held = input->SelectedNode()) held->OnNodePutBack();
      // Comes after the put-back, because the held node is reached through this selection.
      input->ClearSelectedNodeAndCell();
      input->SetInputType(hex::Scripts::Input::InputHandler::InputType::Cant);
    }
    const int total = score ? score->Score() : 0;
    // Recorded before the texts are set: the record still knows the earlier best, which IsNewBest
    // and the second line need.
    const HexScoreRecord record = RecordHexScore(board, total);
    if (scoreText) scoreText->text = "SCORE " + std::to_string(total);
    if (bestText) bestText->text = record.IsNewBest() ? "NEW BEST!" : "BEST " + std::to_string(record.best);
    if (tray) tray->SetActive(false);
    if (card) card->SetActive(true);
  }

 private:
  bool _ended = false;
};

// The button text for a mask: "Full3x3" becomes "3X3" and "Ring" becomes "RING". The cast to
// unsigned char is needed because toupper is undefined for negative values.
std::string BoardLabel(const std::string& mask) {
  std::string board = mask == "Full3x3" ? "3X3" : mask;
  for (char& c : board) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return board;
}

// Boards without a name share one record, under the prefix followed by "Custom".
std::string BestScoreKey(const std::string& board) { return kHexBestScorePrefix + (board.empty() ? std::string("Custom") : board); }

// The game's effects at the hex board's moments: a node picked up, seated, each item landing (a
// clear's sound when the move makes five of a colour), and the game's end.
class HexSounds : public engine::Component {
 public:
  engine::Ref<Quarn::Loft::Sound::GameSounds> sounds;
  engine::Ref<hex::Scripts::Input::InputHandler> input;
  // Set by BuildHexScene after this component is already active, so LateUpdate has to accept it
  // being null.
  engine::Ref<HexGameEnd> end;

  void OnEnable() override {
    using Quarn::Loft::Sound::GameSounds;
    _subscriptions.Add(hex::Algorithm::AlgorithmStart, [this](hex::Scripts::Node::Base::Node*) { Play(GameSounds::Drop); });
    // Only the match flag goes into the coroutine. The move is a reference owned by the sender and
    // may be gone by the time the wait is over.
    _subscriptions.Add(hex::Scripts::Node::Base::NodeAnimationManager::MoveStartedAction, [this](const hex::SubPath& m) {
      StartCoroutine(Land(m.subPathScore == hex::SubPathScore::MatchPoint));
    });
  }
  void OnDisable() override { _subscriptions.Clear(); }
  void LateUpdate() override {
    if (input) {
      // A pick-up is heard for each node taken in hand, a swap's too.
      hex::Scripts::Node::Base::Node* held = input->SelectedNode();
      // Compares with the node held in the frame before. Letting go stores null, so picking the
      // same node up again is heard as well.
      if (held && !_held.Is(held)) Play(Quarn::Loft::Sound::GameSounds::PickUp);
      _held = held;
    }
    // Plays the win once. If this component updates before HexGameEnd does, the sound comes one
    // frame after the card.
    if (_full || !end || !end->HasEnded()) return;
    _full = true;
    Play(Quarn::Loft::Sound::GameSounds::Win);
  }

 private:
  // Waits as long as a move takes, so the sound falls on the landing and not on the start. Every
  // move gets the softer landing sound, and a match adds the clear on top.
  engine::Routine Land(bool match) {
    co_await engine::WaitForSeconds(hex::Scripts::Node::Base::NodeAnimationManager::MoveDuration);
    Play(Quarn::Loft::Sound::GameSounds::BookLand, 0.6f);
    if (match) Play(Quarn::Loft::Sound::GameSounds::Clear);
  }
  void Play(const char* effect, float volume = 1.0f) {
    if (sounds) sounds->PlayEffect(effect, volume);
  }
  engine::Ref<hex::Scripts::Node::Base::Node> _held;
  // Set once the win has been played, so that it does not repeat in every later frame.
  bool _full = false;
  engine::Subscriptions _subscriptions;
};

struct HexPanel {
  HexGameEnd* end = nullptr;
};

// The end card: the score, the best one, PLAY AGAIN (the same board afresh) and the ways on.
engine::GameObject* BuildEndCard(engine::Transform* root, HexGameEnd& end, const std::string& board,
                                 const std::string& nextMask) {
  using namespace content::ui;
  auto* screen = UiObject(kHexEndCard, root, AnchorPresets::StretchAll, {0, 0}, {0, 0}, false);
  // A lighter cover than the shelf game's result screens, and the card low, over the tray: the
  // finished board stays in view above it. The cover takes the pointer, so nothing under it is tapped.
  AddImage(screen, engine::Color{0.06f, 0.05f, 0.09f, 0.4f});
  auto* card = UiObject("Card", screen->transform(), AnchorPresets::BottomCenter, {0, 30}, {600, 390});
  AddImage(card, palette::card);
  AddText(UiObject("Title", card->transform(), AnchorPresets::TopCenter, {0, -14}, {560, 70}), "BOARD FULL", 48,
          palette::gold);
  end.scoreText = AddText(UiObject(kHexEndScoreText, card->transform(), AnchorPresets::TopCenter, {0, -84}, {560, 60}),
                          "SCORE 0", 48, palette::cream);
  end.bestText = AddText(UiObject(kHexEndBestText, card->transform(), AnchorPresets::TopCenter, {0, -144}, {560, 44}),
                         "BEST 0", 34, palette::green);
  auto* again = MakeButton(kHexPlayAgainButton, card->transform(), AnchorPresets::BottomCenter, {0, 100}, {420, 90},
                           palette::green, "PLAY AGAIN", 44);
  // The name is captured by value, since the button outlives this function. An unnamed board has
  // no mask scene to load, so the active scene is loaded again by its own name.
  again->onClick.Add([board] {
    if (!board.empty()) engine::SceneManager::LoadScene(HexSceneName(board));
    else if (auto* scene = engine::SceneManager::GetActiveScene()) engine::SceneManager::LoadScene(scene->name());
  });
  auto* back = MakeButton(kHexEndBackButton, card->transform(), AnchorPresets::BottomCenter, {-135, 22}, {250, 66},
                          palette::grey, "LEVELS", 32);
  back->onClick.Add([] { engine::SceneManager::LoadScene(content::ui::kLevelSelectScene); });
  auto* next = MakeButton(kHexEndNextButton, card->transform(), AnchorPresets::BottomCenter, {135, 22}, {250, 66},
                          palette::grey, "NEXT: " + BoardLabel(nextMask), 28);
  next->onClick.Add([nextMask] { engine::SceneManager::LoadScene(HexSceneName(nextMask)); });
  return screen;
}

// Needs the input, search and animation to exist already, as the hint and the end check keep
// references to them. The tray is not known here; the caller adds it to the returned end
// component.
HexPanel BuildPanel(const std::string& board, const std::string& nextMask,
                    hex::Scripts::Input::InputHandler* input, hex::Algorithm* search,
                    hex::Scripts::Node::Base::NodeAnimationManager* animation) {
  using namespace content::ui;
  auto* root = CanvasObject(kHexCanvas, 0);
  auto* title = UiObject("Title", root->transform(), AnchorPresets::TopCenter, {0, -60}, {680, 80});
  AddText(title, "HEX SORT", 48, palette::ink);
  auto* score = UiObject(kHexScoreText, root->transform(), AnchorPresets::TopCenter, {0, -140}, {680, 60});
  auto* scoreText = AddText(score, "SCORE 0", 40, palette::ink);
  auto* scoreLabel = score->AddComponentWith<HexScoreLabel>([&](HexScoreLabel& l) { l.text = scoreText; });
  auto* hint = UiObject("Hint", root->transform(), AnchorPresets::BottomCenter, {0, 60}, {680, 50});
  auto* hintText = AddText(hint, "Tap a node, then a free cell", 30, palette::grey);
  hint->AddComponentWith<HexHint>([&](HexHint& h) {
    h.text = hintText;
    h.input = input;
  });
  auto* back = MakeButton("BackButton", root->transform(), AnchorPresets::TopLeft, {24, -25}, {110, 60}, palette::panel,
                          "BACK", 28);
  back->onClick.Add([] { engine::SceneManager::LoadScene(content::ui::kLevelSelectScene); });
  // The other boards, in turn; the button names the one it leads to.
  auto* next = MakeButton("NextBoardButton", root->transform(), AnchorPresets::TopRight, {-24, -25}, {200, 60},
                          palette::panel, "NEXT: " + BoardLabel(nextMask), 26);
  next->onClick.Add([nextMask] { engine::SceneManager::LoadScene(HexSceneName(nextMask)); });
  HexPanel panel;
  panel.end = root->AddComponentWith<HexGameEnd>([&](HexGameEnd& e) {
    e.score = scoreLabel;
    e.input = input;
    e.search = search;
    e.animation = animation;
    e.board = board;
  });
  // Comes after the end component is made, because building the card fills that component's text
  // references.
  panel.end->card = BuildEndCard(root->transform(), *panel.end, board, nextMask);
  // Turned on last, when the labels, the hint and the end check have their references.
  root->SetActive(true);
  return panel;
}

}  // namespace

// A board never played reads as 0. A negative stored value is reported and read as 0 too, but
// stays in the prefs until a higher score replaces it.
int HexBestScore(const std::string& board) {
  const std::string key = BestScoreKey(board);
  const int best = engine::PlayerPrefs::GetInt(key, 0);
  if (best >= 0) return best;
  engine::Debug::LogWarning("Hex best score \"" + key + "\" holds " + std::to_string(best) +
                            ", which no game scores; it reads as 0");
  return 0;
}

// Writes only a score above the best. With 120 stored, 150 gives previous 120 and best 150; 120 or
// less leaves both at 120 and the prefs untouched. A first game of 0 points therefore stores
// nothing.
HexScoreRecord RecordHexScore(const std::string& board, int score) {
  HexScoreRecord record;
  record.previous = record.best = HexBestScore(board);
  if (score <= record.best) return record;
  engine::PlayerPrefs::SetInt(BestScoreKey(board), score);
  record.best = score;
  return record;
}

// The order is the round the NEXT buttons take, and the first name is the fallback when
// BuildHexScene gets no next mask.
const std::vector<std::string>& HexMaskNames() {
  static const std::vector<std::string> names{"Large", "Full3x3", "Ring"};
  return names;
}

// Registering and loading both go through here, so the two names cannot drift apart.
std::string HexSceneName(const std::string& mask) { return "HexScene_" + mask; }

// Turns rows of '#' (cell) and '.' (gap) into a mask, or gives nullopt with the reason in error,
// worded to follow the mask's name in a log line. On success error is left as it was. The rows
// "#.#" and "###" give a mask 3 wide and 2 high with five cells.
std::optional<HexagonalGridMask> ParseHexMask(const HexMaskAsset& asset, std::string& error) {
  if (asset.rows.empty()) {
    error = "it has no rows";
    return std::nullopt;
  }
  // The first row sets the width for the others; front() may be called only because empty rows
  // were refused above.
  const std::size_t columns = asset.rows.front().size();
  if (columns < 2) {
    error = "it needs at least two columns";
    return std::nullopt;
  }
  // Checked before the mask is made, so an oversized file never sets its size; it also keeps the
  // casts to int32 below in range.
  if (columns > 64 || asset.rows.size() > 64) {
    error = "it is larger than 64 by 64";
    return std::nullopt;
  }
  HexagonalGridMask mask(static_cast<std::int32_t>(columns), static_cast<std::int32_t>(asset.rows.size()));
  for (std::size_t r = 0; r < asset.rows.size(); ++r) {
    const std::string& row = asset.rows[r];
    if (row.size() != columns) {
      // Counted from 1 for whoever edits the file, while r counts from 0.
      error = "row " + std::to_string(r + 1) + " is not as long as the first";
      return std::nullopt;
    }
    for (std::size_t c = 0; c < columns; ++c) {
      if (row[c] != '#' && row[c] != '.') {
        error = "row " + std::to_string(r + 1) + " holds a character other than '#' and '.'";
        return std::nullopt;
      }
      // Column first, then row. Gaps are written too, so the outcome does not hang on what the
      // constructor fills in.
      mask.Set(static_cast<std::int32_t>(c), static_cast<std::int32_t>(r), row[c] == '#');
    }
  }
  // Gaps alone pass the checks above, but would leave a board on which nothing can be seated.
  if (mask.CountSet() == 0) {
    error = "it has no cell";
    return std::nullopt;
  }
  return mask;
}

// Always returns a mask that can be played: an unreadable or refused file is logged, and the
// default mask takes its place.
HexagonalGridMask LoadHexMask(const std::string& name) {
  auto asset = engine::Resources::Load<HexMaskAsset>("hexmasks/" + name);
  if (!asset) {
    engine::Debug::LogError("Hex mask \"" + name + "\" could not be read; the full 3 x 3 board is used");
    return HexagonalGridMask();
  }
  std::string error;
  auto mask = ParseHexMask(*asset, error);
  if (!mask) {
    engine::Debug::LogError("Hex mask \"" + name + "\" refused: " + error + "; the full 3 x 3 board is used");
    return HexagonalGridMask();
  }
  return *mask;
}

// The order matters: prefabs are registered before anything looks them up, the services are on
// before the board, and the grid is generated before the tray and camera are placed by its cells.
// The panel comes last because it needs the input, search and animation.
void BuildHexScene(const HexagonalGridMask& mask, bool withTray, const std::string& nextMask, const std::string& boardName) {
  RegisterHexPrefabs();
  content::ui::EnsurePersistentManagers();

  // Created switched off, like the board, tray and camera below, and turned on once its components
  // are added and set.
  auto* services = GameObject::Create("HexServices", nullptr, false);
  services->AddComponentWith<hex::Utilities::GenericObjectPool>([](hex::Utilities::GenericObjectPool& pool) {
    pool.objectPools = HexObjectPools();
    pool.scriptPools = HexScriptPools();
  });
  services->AddComponent<ItemPaletteFollower>();  // the hex board's items are the same books
  services->AddComponent<hex::Scripts::Item::Controller::ItemCreator>();
  services->AddComponent<hex::Scripts::Node::Controller::NodeHandler>();
  services->SetActive(true);

  auto* board = GameObject::Create(kHexBoardRoot, nullptr, false);
  auto* grid = board->AddComponentWith<hex::Scripts::Grid::Controller::GridHandler>(
      [&](hex::Scripts::Grid::Controller::GridHandler& g) {
        g.hexagonalGrid = mask;
        g.tile = engine::PrefabComponent<hex::Scripts::Grid::Base::GridCell>(kHexTilePrefab);
      });
  auto* search = board->AddComponent<hex::Algorithm>();
  // Moving items clear the ones they pass with a little room to spare.
  auto* animation = board->AddComponentWith<hex::Scripts::Node::Base::NodeAnimationManager>(
      [](hex::Scripts::Node::Base::NodeAnimationManager& a) { a.liftHeight = kHexItemHeight + 0.05f; });
  auto* input = board->AddComponentWith<hex::Scripts::Input::InputHandler>([](hex::Scripts::Input::InputHandler& h) {
    // Nodes, cells and the tray mat have a layer each, so a tap can be tested against one kind at
    // a time.
    h.nodeMask = engine::LayerMask::Bit(kHexNodeLayer);
    h.cellMask = engine::LayerMask::Bit(kHexCellLayer);
    h.homeMask = engine::LayerMask::Bit(kHexTrayLayer);
    h.rayDistance = 100.0f;
  });
  board->SetActive(true);
  // Fills GeneratedTiles, which the framing below reads.
  grid->GenerateHexagonalGrid();

  RegisterSoundEffects();
  auto* audio = GameObject::Create("HexSounds", nullptr, false);
  auto* sounds = audio->AddComponent<Quarn::Loft::Sound::GameSounds>();
  auto* hexSounds = audio->AddComponentWith<HexSounds>([&](HexSounds& h) {
    h.sounds = sounds;
    h.input = input;
  });
  audio->SetActive(true);

  // Frame the board as generated, with the tray under its nearest row.
  glm::vec3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
  for (const auto& cell : grid->GeneratedTiles()) {
    lo = glm::min(lo, cell->transform()->position());
    hi = glm::max(hi, cell->transform()->position());
  }
  // Without cells the bounds would keep their extreme start values and throw the tray and camera
  // far off, so they fall back to the origin.
  if (grid->GeneratedTiles().empty()) lo = hi = glm::vec3(0.0f);
  // The camera looks towards +z, so the smallest z is the row nearest the player and the tray goes
  // in front of it.
  const float trayZ = lo.z - 1.35f;
  const float midX = (lo.x + hi.x) * 0.5f;

  auto* tray = GameObject::Create(kHexTrayName, nullptr, false);
  tray->transform()->SetPosition({midX, 0.0f, trayZ});
  auto* mat = GameObject::Create("TrayMat", tray->transform());
  // Lays the upright quad flat. The collider turns with it, so its thin 0.02 side ends up
  // vertical.
  mat->transform()->SetLocalEulerAngles({90.0f, 0.0f, 0.0f});
  auto* q = mat->AddComponent<engine::QuadRenderer>();
  q->size = {4.2f, 1.2f};
  q->SetSharedMaterial(engine::Material::Create("HexTray", kTrayColour));
  // A tap on the tray puts a held node back where it waits.
  mat->layer = kHexTrayLayer;
  auto* home = mat->AddComponent<engine::BoxCollider>();
  home->size = {4.2f, 1.2f, 0.02f};
  std::vector<engine::Ref<engine::Transform>> places;
  // Puts the places at x -1.35, 0 and 1.35 from the tray's middle, which leaves 0.75 of the 4.2
  // wide mat beyond each outer one. They are made even without withTray, but then no NodeTray uses
  // them.
  for (int k = 0; k < 3; ++k) {
    auto* place = GameObject::Create("TrayPlace" + std::to_string(k + 1), tray->transform());
    place->transform()->SetLocalPosition({-1.35f + 1.35f * static_cast<float>(k), 0.0f, 0.0f});
    places.emplace_back(place->transform());
  }
  if (withTray)
    tray->AddComponentWith<hex::Scripts::Node::Controller::NodeTray>([&](hex::Scripts::Node::Controller::NodeTray& t) {
    t.places = places;
    t.nodeTemplate = engine::PrefabComponent<hex::Scripts::Node::Base::Node>(kHexNodePrefab);
  });
  tray->SetActive(true);

  // The camera looks down at the middle of board and tray, far enough back for the widest row.
  const glm::vec3 focus(midX, 0.0f, (trayZ + hi.z) * 0.5f - 0.4f);
  // The bounds run between cell centres, so 1.4 is added for the tiles' own extent and a margin.
  // The minimum of 4.6 keeps the 4.2 wide tray mat in view under a narrow board.
  const float width = std::max(hi.x - lo.x + 1.4f, 4.6f);
  const float depth = hi.z - trayZ + 2.0f;
  // The framing assumes a 720 by 1280 portrait view; a narrower one would cut off the sides, as
  // the field of view is vertical.
  constexpr float kFov = 50.0f, kPitch = 58.0f, kAspect = 720.0f / 1280.0f;
  const float halfV = std::tan(glm::radians(kFov * 0.5f));
  // The distance at which half the width and half the depth both fit their half angles, plus 1 to
  // spare. For width 4.6 and depth 5 that is the larger of 2.3 / 0.262 = 8.77 and 2.5 / 0.466 =
  // 5.36, so 9.77.
  const float distance = std::max(width * 0.5f / (halfV * kAspect), depth * 0.5f / halfV) + 1.0f;
  auto* camGo = GameObject::Create("Main Camera", nullptr, false);
  camGo->tag = "MainCamera";
  const float pitch = glm::radians(kPitch);
  // Steps back from the focus against the view direction, so the 58 degree pitch set next points
  // straight at it. At distance 9.77 the camera stands about 8.3 up and 5.2 back; changing only
  // one of the two lines would move the board off centre.
  camGo->transform()->SetPosition(focus + glm::vec3(0.0f, std::sin(pitch), -std::cos(pitch)) * distance);
  camGo->transform()->SetEulerAngles({kPitch, 0.0f, 0.0f});
  auto* cam = camGo->AddComponent<engine::Camera>();
  cam->fieldOfView = kFov;
  cam->backgroundColor = kBackground;
  camGo->SetActive(true);

  HexPanel panel = BuildPanel(boardName, nextMask.empty() ? HexMaskNames().front() : nextMask, input, search, animation);
  // Filled in late because the end component is made with the panel, after the sounds and the
  // tray.
  hexSounds->end = panel.end;
  panel.end->tray = tray;
}

void RegisterHexScenes() {
  for (const std::string& mask : HexMaskNames())
    engine::SceneManager::RegisterScene(HexSceneName(mask), [mask] {
      const auto& names = HexMaskNames();
      // The mask comes from this same list, so it is found. The remainder closes the round: "Ring"
      // at 2 gives 3 % 3 = 0, which is "Large".
      const auto at = std::find(names.begin(), names.end(), mask) - names.begin();
      BuildHexScene(LoadHexMask(mask), true, names[static_cast<std::size_t>(at + 1) % names.size()], mask);
    });
}

}  // namespace content
