/*
 * Searches for level records and boards whose simulated win rates fall inside the bands of a
 * curve, writes them as a set, and checks a set already written. RunGenerate parses the curve,
 * reads the game's content into a Context, then level by level makes batches of candidates, plays
 * them from scratch folders through Simulate and steers the hardness by the results. RunCheck lays
 * a finished set over the game's content and plays it through the same Simulate. Both run
 * ValidateSet and print the achieved curve. The assets path is shared state, so ReadBase records
 * it before anything points it elsewhere.
 */
#include "playtest/Generator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <ostream>
#include <sstream>

#include "content/scenes/AutoPlayer.h"
#include "content/scenes/BoardLayout.h"
#include "content/scenes/GameScene.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/io/Files.h"
#include "engine/io/Resources.h"
#include "engine/platform/DataFolder.h"
#include "level/LevelData.h"
#include "level/LevelDataReader.h"
#include "playtest/Balance.h"
#include "playtest/GameStatics.h"
#include "playtest/Recording.h"
#include "playtest/Workers.h"
#include "shell/GameManager.h"
#include "shell/GameSettings.h"

namespace tools {

namespace {
namespace fs = std::filesystem;
using ojson = nlohmann::ordered_json;
using json = nlohmann::json;
using Randomizer = Main::Scripts::Sort::Randomizer::LevelDataReader;

constexpr double kColumn = 2.9;  // shelf spacing across, as the authored boards have it
constexpr double kRow = 1.9;     // and along the board
// Cells refuses more rows than this, and the searches over sizes in ShelfRange and MakeCandidate
// stop here, so a larger value needs a camera in MakeBoard that shows the extra rows.
constexpr int kMaxRows = 5;
// The ready-made nodes on shelves and holders are built to hold fewer items of one colour than
// this.
constexpr int kMatch = 5;
constexpr int kBatch = 8;  // candidates simulated together

// ---- shapes ------------------------------------------------------------------------------------

struct Cell {
  // Across the board, with 0 in the middle. Row 0 is the one nearest the holders, and MakeBoard
  // turns a row into a distance with kRow.
  double x;
  int row;
  bool offsetRow;  // a row of one or two shelves between rows of three: linked on the diagonal
};

// A row of two sits at -1.45 and 1.45, halfway between the places of a row of three, which is what
// lets such rows interlock. Any width other than 3 or 2 gives a single shelf in the middle.
std::vector<double> RowXs(int width) {
  if (width == 3) return {-kColumn, 0.0, kColumn};
  if (width == 2) return {-kColumn / 2, kColumn / 2};
  return {0.0};
}

// Lists the places of a shape row by row from the front and from left to right within a row; that
// position becomes the shelf's index in the layout and in the links. An empty answer means the
// shape cannot be built at this size, and the callers rely on it to skip sizes.
std::vector<Cell> Cells(const std::string& shape, int rows, int columns) {
  std::vector<Cell> cells;
  auto row = [&](int r, int width, bool offset) {
    for (double x : RowXs(width)) cells.push_back({x, r, offset});
  };
  // The only shape that reads the columns, so it reaches from 2 x 2 = 4 to 5 x 3 = 15 shelves. The
  // others follow from their rows alone.
  if (shape == "grid") {
    if (rows < 2 || rows > kMaxRows || columns < 2 || columns > 3) return {};
    for (int r = 0; r < rows; ++r) row(r, columns, false);
  } else if (shape == "wide") {
    if (rows < 2 || rows > kMaxRows) return {};
    for (int r = 0; r < rows; ++r) row(r, 2, false);
  } else if (shape == "cross") {
    // Single shelves at both ends need at least one full row between them: three rows give 1 + 3 +
    // 1 = 5 shelves, five give 11.
    if (rows < 3 || rows > kMaxRows) return {};
    for (int r = 0; r < rows; ++r) {
      if (r == 0 || r == rows - 1) cells.push_back({0.0, r, false});
      else row(r, 3, false);
    }
  } else if (shape == "ladder") {
    // Even rows carry a rung, so three rows give 3 + 2 + 3 = 8 shelves. In the rows without one
    // the two sides stand 5.8 apart, too far for their triggers to link them.
    if (rows < 2 || rows > kMaxRows) return {};
    for (int r = 0; r < rows; ++r) {
      cells.push_back({-kColumn, r, false});
      if (r % 2 == 0) cells.push_back({0.0, r, false});  // a rung
      cells.push_back({kColumn, r, false});
    }
  } else if (shape == "ring") {
    if (rows < 3 || rows > kMaxRows) return {};
    for (int r = 0; r < rows; ++r) {
      // Full rows close the ring at both ends. The comma joins the two pushes into the one
      // statement that the else covers.
      if (r == 0 || r == rows - 1) row(r, 3, false);
      else cells.push_back({-kColumn, r, false}), cells.push_back({kColumn, r, false});
    }
  } else if (shape == "pyramid") {
    if (rows < 3 || rows > kMaxRows) return {};
    // Full rows at the front, then two, then one at the top.
    for (int r = 0; r < rows; ++r) {
      const int fromTop = rows - 1 - r;
      // Four rows give widths 3, 3, 2, 1. The last two are marked as offset because their shelves
      // stand between the columns of the row in front and would otherwise have no link to it.
      row(r, fromTop == 0 ? 1 : (fromTop == 1 ? 2 : 3), fromTop <= 1);
    }
  } else if (shape == "honeycomb") {
    if (rows < 2 || rows > kMaxRows) return {};
    // Odd rows of two stand in the gaps of the rows of three. Marking only the odd rows is enough,
    // since a link needs just one wide trigger of the pair.
    for (int r = 0; r < rows; ++r) row(r, r % 2 == 0 ? 3 : 2, r % 2 == 1);
  }
  // A name that matches no branch arrives here with no cells, the same answer as a size that does
  // not fit.
  return cells;
}

// The ordered JSON type keeps members in the order they are set, so the written files read the
// same way each time.
ojson Vec(double x, double y, double z) { return ojson::array({x, y, z}); }

// The box is 0.6 high around the shelf's own height, so it spans -0.3 to 0.3 and meets the shelf
// bodies, which lie between -0.2 and 0.
ojson Box(double cx, double cz, double sx, double sz) {
  return ojson{{"center", Vec(cx, 0, cz)}, {"size", Vec(sx, 0.6, sz)}};
}

// ---- layouts' links, as the physics finds them -----------------------------------------------------

struct Aabb {
  double min[3], max[3];
  // Two boxes overlap unless some axis separates them. The comparisons are strict, so boxes that
  // only touch, such as 0 to 1 and 1 to 2, count as overlapping.
  bool Overlaps(const Aabb& o) const {
    for (int i = 0; i < 3; ++i)
      if (max[i] < o.min[i] || o.max[i] < min[i]) return false;
    return true;
  }
};

// The centre is relative to the shelf's place and the size is the full width, hence the halves.
// All three lists need three entries, which Numbers guarantees for those read from JSON.
Aabb MakeAabb(const std::vector<double>& at, const std::vector<double>& center, const std::vector<double>& size) {
  Aabb b{};
  for (int i = 0; i < 3; ++i) {
    b.min[i] = at[i] + center[i] - size[i] / 2;
    b.max[i] = at[i] + center[i] + size[i] / 2;
  }
  return b;
}

// The answer has n entries whatever the JSON holds: missing or non-numeric ones stay 0 and extra
// ones are dropped. With n = 3, [1, "a"] gives 1, 0, 0.
std::vector<double> Numbers(const json& j, std::size_t n) {
  std::vector<double> v(n, 0.0);
  if (j.is_array())
    for (std::size_t i = 0; i < n && i < j.size(); ++i)
      if (j[i].is_number()) v[i] = j[i].get<double>();
  return v;
}

// ---- small helpers -------------------------------------------------------------------------------

std::string Fixed(double v, int digits) {
  // snprintf ends the text within the buffer, so a longer number would be cut rather than run past
  // it.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", digits, v);
  return buf;
}

// Zeros fill up to three digits and longer numbers keep all of theirs: 7 gives "007" and 1000
// gives "1000", so names stay distinct beyond 999.
std::string Pad3(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%03d", n);
  return buf;
}

// Copies what is in one folder into another, over files already there, so trees can be laid on top
// of each other. The names to skip apply to the top level only; an entry of the same name deeper
// down is copied.
bool CopyTree(const fs::path& from, const fs::path& to, const std::set<std::string>& skipTop, std::string& error) {
  std::error_code ec;
  fs::create_directories(to, ec);
  // The error code is part of the loop condition because a failed open or step reports through it
  // instead of throwing.
  for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (skipTop.count(name)) continue;
    fs::copy(it->path(), to / name, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    if (ec) {
      error = "cannot copy \"" + it->path().string() + "\": " + ec.message();
      return false;
    }
  }
  // A failed copy has already returned, so an error left here comes from reading the folder
  // itself.
  if (ec) error = "cannot read \"" + from.string() + "\": " + ec.message();
  return !ec;
}

// Makes the parent folders first so that callers can name files in folders that do not exist yet.
// The result of that step is not looked at; the write alone decides success.
bool WriteFile(const fs::path& path, const std::string& text, std::string& error) {
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  if (!engine::Files::WriteTextAtomic(path.string(), text)) {
    error = "cannot write \"" + path.string() + "\"";
    return false;
  }
  return true;
}

// ---- curve files ---------------------------------------------------------------------------------

bool ReadBand(const json& j, const std::string& where, WinBand& band, double tolerance, std::string& error) {
  auto rate = [&](const json& v, double& out) {
    if (!v.is_number()) {
      error = where + " is not a win rate (a number from 0 to 1)";
      return false;
    }
    out = v.get<double>();
    // The test is written as the negation of the valid range so that a NaN, which fails every
    // comparison, is refused too.
    if (!(out >= 0.0 && out <= 1.0)) {
      error = where + " asks for the win rate " + v.dump() + ", outside 0 to 1";
      return false;
    }
    return true;
  };
  if (j.is_number()) {
    double t = 0;
    if (!rate(j, t)) return false;
    // A single rate is widened by the tolerance and cut to 0 to 1: with 0.1, a rate of 0.95
    // becomes 0.85 to 1. A pair is taken as given, with no tolerance added.
    band = {std::max(0.0, t - tolerance), std::min(1.0, t + tolerance)};
    return true;
  }
  if (j.is_array() && j.size() == 2) {
    // The band may be half filled when this fails, so a caller must not use it after a false
    // answer.
    if (!rate(j[0], band.lo) || !rate(j[1], band.hi)) return false;
    if (band.lo > band.hi) {
      error = where + " has its low end above its high end";
      return false;
    }
    return true;
  }
  error = where + " must be a win rate or a pair [low, high]";
  return false;
}

bool ReadRange(const json& j, const std::string& where, int lo, int hi, int& outLo, int& outHi, std::string& error) {
  if (!j.is_array() || j.size() != 2 || !j[0].is_number_integer() || !j[1].is_number_integer()) {
    error = where + " must be a pair [least, most] of whole numbers";
    return false;
  }
  // The outputs are set before the limits are tested, so they hold the refused values after a
  // failure. Both limits are inclusive.
  outLo = j[0].get<int>();
  outHi = j[1].get<int>();
  if (outLo > outHi || outLo < lo || outHi > hi) {
    error = where + " asks for " + j.dump() + "; the shapes reach " + std::to_string(lo) + " to " + std::to_string(hi);
    return false;
  }
  return true;
}

// "6-30" or 6 -> the levels.
bool ReadLevels(const json& j, const std::string& where, int& first, int& last, std::string& error) {
  if (j.is_number_integer()) {
    first = last = j.get<int>();
  } else if (j.is_string()) {
    const auto list = ParseRecordList(j.get<std::string>());
    // The list must be without holes, as only its ends are passed on: 6-30 spans 25 numbers and
    // must have 25 entries, while 6 and 8 alone span 3 with 2 entries and are refused.
    if (!list || list->back() - list->front() + 1 != static_cast<int>(list->size())) {
      error = where + " \"" + j.get<std::string>() + "\" is not a level or a range like 6-30";
      return false;
    }
    first = list->front();
    last = list->back();
  } else {
    error = where + " must name a level or a range like \"6-30\"";
    return false;
  }
  if (first < 1) {
    error = where + " asks for level " + std::to_string(first) + "; levels count from 1";
    return false;
  }
  return true;
}

}  // namespace

// ---- random numbers ----------------------------------------------------------------------------------

std::uint64_t GenRandom::Next() {
  // These are the steps of SplitMix64: the state advances by a fixed amount and a mixed copy is
  // returned. The unsigned overflow is defined and intended, so one seed gives the same sequence
  // on every platform.
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Keeps the top 53 bits, as many as a double holds exactly, and divides by 2^53. The result can be
// 0 but never reaches 1, which the floor and index calculations in MakeCandidate count on.
double GenRandom::Uniform() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }

// Both ends are included, so -3 to 3 has seven outcomes. When the range holds one value or is
// reversed, lo comes back and no number is drawn, which leaves the sequence where it was.
int GenRandom::Int(int lo, int hi) {
  if (hi <= lo) return lo;
  return lo + static_cast<int>(Next() % static_cast<std::uint64_t>(hi - lo + 1));
}

// ---- shapes ---------------------------------------------------------------------------------------

const std::vector<std::string>& ShapeNames() {
  // MakeCandidate picks a shape by its index, so reordering this list changes what a seed produces
  // for bands without their own shapes. A new name also needs a branch in Cells and a place in
  // ParseCurve's message.
  static const std::vector<std::string> names{"grid", "cross", "ladder", "ring", "wide", "pyramid", "honeycomb"};
  return names;
}

// Answers 0 for an unknown shape or a size it cannot have, which is how the searches over rows and
// columns recognise impossible sizes.
int ShelfCount(const std::string& shape, int rows, int columns) {
  return static_cast<int>(Cells(shape, rows, columns).size());
}

// Tries every size instead of keeping a table, so it follows changes in Cells. A ring gives 8 to
// 12 shelves. An unknown shape leaves the start values, 1000 and 0, a range that contains nothing.
std::pair<int, int> ShelfRange(const std::string& shape) {
  int lo = 1000, hi = 0;
  for (int rows = 1; rows <= kMaxRows; ++rows)
    for (int columns = 2; columns <= 3; ++columns)
      if (int n = ShelfCount(shape, rows, columns); n > 0) lo = std::min(lo, n), hi = std::max(hi, n);
  return {lo, hi};
}

const std::vector<std::string>& BotNames() { return content::BotNames(); }

// The sets are indexed by a shelf's position in the layout and are symmetric: if a lists b, b
// lists a. A layout without shelves gives an empty list.
std::vector<std::set<int>> LinksOfLayout(const json& layout) {
  // A shelf's body is the shelf prefab's box collider; its triggers sit at the shelf's place. Two
  // shelves are linked when a trigger of one overlaps the other's body or one of its triggers.
  const json shelves = layout.value("shelves", json::array());
  const std::size_t n = shelves.size();
  std::vector<Aabb> bodies;
  std::vector<std::vector<Aabb>> triggers(n);
  for (std::size_t i = 0; i < n; ++i) {
    const auto at = Numbers(shelves[i].value("position", json::array()), 3);
    // The body is 2.4 wide and 1.2 deep, with its top at the shelf's own height.
    bodies.push_back(MakeAabb(at, {0.0, -0.1, 0.0}, {2.4, 0.2, 1.2}));
    for (const auto& t : shelves[i].value("triggers", json::array()))
      triggers[i].push_back(MakeAabb(at, Numbers(t.value("center", json::array()), 3), Numbers(t.value("size", json::array()), 3)));
  }
  std::vector<std::set<int>> links(n);
  // Each pair is looked at from both sides, because a trigger of one shelf can reach the other's
  // body without the reverse being true. Either finding links both.
  for (std::size_t a = 0; a < n; ++a)
    for (std::size_t b = 0; b < n; ++b) {
      if (a == b) continue;
      bool linked = false;
      for (const Aabb& t : triggers[a]) {
        if (t.Overlaps(bodies[b])) linked = true;
        // Trigger against trigger is what links the rows: at 1.9 apart, a trigger 2.5 deep reaches
        // 1.25, short of the next body at 1.3 but past the start of the next trigger at 0.65.
        for (const Aabb& u : triggers[b]) linked = linked || t.Overlaps(u);
      }
      if (linked) links[a].insert(static_cast<int>(b)), links[b].insert(static_cast<int>(a));
    }
  return links;
}

// Turns the parameters into a layout in the game's board format plus the links that follow from
// it. The random draws come in a fixed order, first the shelves with nodes, then each shelf's
// capacity and items, so moving a draw changes the boards of existing seeds.
GeneratedBoard MakeBoard(const std::string& name, const BoardParams& p, GenRandom& random) {
  GeneratedBoard board;
  board.name = name;
  board.shape = p.shape;
  std::vector<Cell> cells = Cells(p.shape, p.rows, p.columns);
  const int n = static_cast<int>(cells.size());
  // The farthest shelves lock first, the nearest of them opening first.
  std::vector<int> order(static_cast<std::size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  // In a 3 x 3 grid this gives 7, 6, 8, then 4, 3, 5: last row first, and its middle shelf ahead
  // of the sides. The stable sort keeps left before right when both are equally far from the
  // middle.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    if (cells[a].row != cells[b].row) return cells[a].row > cells[b].row;
    return std::abs(cells[a].x) < std::abs(cells[b].x);
  });
  // At least three shelves stay free and open at the start, so that the first nodes always fit.
  const int locks = std::clamp(p.locks, 0, std::max(0, n - 3));
  // Shelves with nodes come out of what the locks and the three free shelves leave over: nine
  // shelves with two locks allow at most four.
  const int presets = std::clamp(p.presets, 0, std::max(0, n - 3 - locks));
  std::vector<int> lockScore(static_cast<std::size_t>(n), 0);
  // At least 2, so that the range 1 to ceiling - 1 below is never reversed, which std::clamp does
  // not allow. Every lock ends below the ceiling.
  const int ceiling = std::max(2, p.lockCeiling);
  for (int k = 0; k < locks; ++k) {
    // The k-th farthest shelf opens last: its lock is the highest.
    const int shelf = order[static_cast<std::size_t>(k)];
    // Spreads the locks evenly below the ceiling: three locks under a ceiling of 21 get shares of
    // 3/4, 2/4 and 1/4 of 20, so 15, 10 and 5. The lower bound of 1 matters because a score of 0
    // marks an open shelf.
    const double share = static_cast<double>(locks - k) / (locks + 1);
    lockScore[static_cast<std::size_t>(shelf)] = std::clamp(static_cast<int>(std::lround(share * (ceiling - 1))), 1, ceiling - 1);
  }
  std::vector<int> openShelves;
  for (int i = 0; i < n; ++i)
    if (!lockScore[static_cast<std::size_t>(i)]) openShelves.push_back(i);
  std::set<int> withNode;
  // The set swallows repeated draws, so this goes on until enough different shelves are chosen. It
  // ends because the clamp above keeps the number below that of the open shelves.
  while (static_cast<int>(withNode.size()) < presets)
    withNode.insert(openShelves[static_cast<std::size_t>(random.Int(0, static_cast<int>(openShelves.size()) - 1))]);

  const int rows = p.rows;
  ojson layout;
  layout["name"] = name;
  // Five rows need the camera a little higher and wider, as the authored five-row board has it.
  layout["camera"] = rows >= 5 ? ojson{{"position", Vec(0, 18.0, -7.95)}, {"rotation", Vec(56, 0, 0)}, {"fieldOfView", 50}}
                               : ojson{{"position", Vec(0, 16.9, -8.35)}, {"rotation", Vec(56, 0, 0)}, {"fieldOfView", 48}};
  // The holders stand in a line in front of row 0, which lies at 0 along the board.
  layout["holders"] = ojson::array({Vec(-2.6, 0, -2.6), Vec(0, 0, -2.6), Vec(2.6, 0, -2.6)});
  ojson shelves = ojson::array();
  for (int i = 0; i < n; ++i) {
    const Cell& c = cells[static_cast<std::size_t>(i)];
    ojson s;
    s["name"] = "Shelf" + std::to_string(i + 1);
    s["position"] = Vec(c.x, 0, kRow * c.row);
    s["capacity"] = random.Int(p.minCapacity, p.maxCapacity);
    // Only locked shelves get these members; HighestLock reads their absence as an open shelf.
    if (int score = lockScore[static_cast<std::size_t>(i)]) s["isLocked"] = true, s["score"] = score;
    if (withNode.count(i)) {
      ojson items = ojson::array();
      std::map<int, int> counts;
      const int size = random.Int(1, 3);
      for (int k = 0; k < size; ++k) {
        // The colour list must not be empty, as the draw is used as an index at once.
        const int colour = p.colours[static_cast<std::size_t>(random.Int(0, static_cast<int>(p.colours.size()) - 1))];
        if (++counts[colour] >= kMatch) break;
        items.push_back(colour);
      }
      // Such a shelf is never locked, since the choice was made among the open ones.
      s["isWithNode"] = true;
      s["itemData"] = items;
    }
    // Across and along the board as every authored shelf; rows of one or two link on the diagonal
    // too, through a wider box along the board.
    s["triggers"] = ojson::array({Box(0, 0, 3.5, 0.4), Box(0, 0, c.offsetRow ? 3.3 : 0.4, 2.5)});
    shelves.push_back(s);
  }
  layout["shelves"] = shelves;
  board.layout = layout;
  // LinksOfLayout takes the plain JSON type, so the layout goes through its text. The links
  // therefore come from the same data that is written to the board file.
  board.links = LinksOfLayout(json::parse(layout.dump()));
  return board;
}

std::string LevelSetDigest(const std::string& assets) {
  return FilesDigest(assets, [](const std::string& f) {
    // The length test asks for at least one character between "boards/" and ".json", which are 12
    // together. Other files in the folder do not change the digest.
    return f == "LevelDataList.json" || f == "SceneLoadSettings.json" || f == "DifficultyData.json" ||
           (f.rfind("boards/", 0) == 0 && f.size() > 12 && f.compare(f.size() - 5, 5, ".json") == 0);
  });
}

// ---- curves -------------------------------------------------------------------------------------------

std::optional<Curve> ParseCurve(const std::string& text, int levels, std::string& error) {
  // With exceptions switched off, bad JSON comes back as a discarded value and can be reported as
  // an ordinary error.
  json j = json::parse(text, nullptr, false);
  if (j.is_discarded()) {
    error = "the curve file does not parse as JSON";
    return std::nullopt;
  }
  if (!j.is_object()) {
    error = "the curve file must be a JSON object";
    return std::nullopt;
  }
  Curve curve;
  // Counts that a new Curve may bring along are dropped, so that only bots named by the file or
  // used by a band get to play.
  curve.seeds.clear();
  double tolerance = 0.1;
  if (j.contains("tolerance")) {
    if (!j["tolerance"].is_number() || !(j["tolerance"].get<double>() >= 0 && j["tolerance"].get<double>() <= 1)) {
      error = "\"tolerance\" must be a number from 0 to 1";
      return std::nullopt;
    }
    tolerance = j["tolerance"].get<double>();
  }
  if (j.contains("keep")) {
    // The type is tested before the value is read, because get throws on a value that is not a
    // number. The other members are checked in the same order.
    if (!j["keep"].is_number_integer() || j["keep"].get<int>() < 0) {
      error = "\"keep\" must be a whole number of levels, 0 or more";
      return std::nullopt;
    }
    curve.keep = j["keep"].get<int>();
  }
  if (j.contains("candidates")) {
    if (!j["candidates"].is_number_integer() || j["candidates"].get<int>() < 1 || j["candidates"].get<int>() > 10000) {
      error = "\"candidates\" must be a whole number from 1 to 10000";
      return std::nullopt;
    }
    curve.candidates = j["candidates"].get<int>();
  }
  // A named copy, since items() only refers to the object it walks and a temporary would be gone
  // before the loop body runs.
  const json seeds = j.value("seeds", json::object());
  if (!seeds.is_object()) {
    error = "\"seeds\" must be an object of bot names and run counts";
    return std::nullopt;
  }
  const auto& bots = BotNames();
  for (const auto& [bot, n] : seeds.items()) {
    if (std::find(bots.begin(), bots.end(), bot) == bots.end()) {
      error = "\"seeds\" names the bot \"" + bot + "\", which the balance runner does not know";
      return std::nullopt;
    }
    if (!n.is_number_integer() || n.get<int>() < 1 || n.get<int>() > 10000) {
      error = "\"seeds\" of \"" + bot + "\" must be a whole number from 1 to 10000";
      return std::nullopt;
    }
    // A count given here stands; the defaults further down apply only to bots that have none yet.
    curve.seeds[bot] = n.get<int>();
  }
  if (!j.contains("bands") || !j["bands"].is_array() || j["bands"].empty()) {
    error = "the curve file needs a list \"bands\"";
    return std::nullopt;
  }
  for (std::size_t b = 0; b < j["bands"].size(); ++b) {
    const json& band = j["bands"][b];
    const std::string where = "band " + std::to_string(b + 1);
    if (!band.is_object()) {
      error = where + " is not an object";
      return std::nullopt;
    }
    int first = 0, last = 0;
    // Without the member a null is passed on, which ReadLevels turns away with its message about a
    // level or a range.
    if (!ReadLevels(band.value("levels", json()), where + " \"levels\"", first, last, error)) return std::nullopt;
    // Holds what all levels of the band share; each level gets a copy with its own win rate bands.
    LevelTarget base;
    if (band.contains("shapes")) {
      if (!band["shapes"].is_array() || band["shapes"].empty()) {
        error = where + " \"shapes\" must be a list of shape names";
        return std::nullopt;
      }
      for (const auto& s : band["shapes"]) {
        const auto& names = ShapeNames();
        if (!s.is_string() || std::find(names.begin(), names.end(), s.get<std::string>()) == names.end()) {
          error = where + " asks for the shape " + s.dump() + "; the shapes are grid, cross, ladder, ring, wide, pyramid, honeycomb";
          return std::nullopt;
        }
        // Repeats are not removed, so naming a shape twice makes it twice as likely to be drawn.
        base.shapes.push_back(s.get<std::string>());
      }
    } else {
      base.shapes = ShapeNames();
    }
    int reachLo = 1000, reachHi = 0;
    // Takes the union over the allowed shapes: wide (4 to 10) with ring (8 to 12) gives 4 to 12.
    // One of them may not reach a count inside it; MakeCandidate then takes the nearest size it
    // can have.
    for (const auto& s : base.shapes) reachLo = std::min(reachLo, ShelfRange(s).first), reachHi = std::max(reachHi, ShelfRange(s).second);
    base.minShelves = reachLo;
    base.maxShelves = reachHi;
    if (band.contains("shelves") &&
        !ReadRange(band["shelves"], where + " \"shelves\"", reachLo, reachHi, base.minShelves, base.maxShelves, error))
      return std::nullopt;
    // The limits match MakeCandidate, which starts from three colours and draws from a palette of
    // six.
    if (band.contains("colours") &&
        !ReadRange(band["colours"], where + " \"colours\"", 3, 6, base.minColours, base.maxColours, error))
      return std::nullopt;
    // Per bot: a band for the whole range, or one that moves from "from" to "to" across it.
    std::map<std::string, std::pair<WinBand, WinBand>> ramps;
    for (const auto& bot : bots) {
      if (!band.contains(bot)) continue;
      const json& v = band[bot];
      WinBand from, to;
      if (v.is_object()) {
        if (!v.contains("from") || !v.contains("to")) {
          error = where + " \"" + bot + "\" must be a band, or {\"from\": band, \"to\": band}";
          return std::nullopt;
        }
        if (!ReadBand(v["from"], where + " \"" + bot + "\".from", from, tolerance, error) ||
            !ReadBand(v["to"], where + " \"" + bot + "\".to", to, tolerance, error))
          return std::nullopt;
      } else {
        if (!ReadBand(v, where + " \"" + bot + "\"", from, tolerance, error)) return std::nullopt;
        // A constant band is a ramp with equal ends, so the levels below need only one formula.
        to = from;
      }
      ramps[bot] = {from, to};
      // A bot that a band uses without a count in "seeds" still has to play, or its band could
      // never be met.
      if (!curve.seeds.count(bot)) curve.seeds[bot] = bot == "planner" ? 10 : 16;
    }
    // Catches misspelt members, which would otherwise leave a band silently without the bot or
    // limit its writer meant. A new member has to be added to this list.
    for (const auto& [key, value] : band.items())
      if (key != "levels" && key != "shapes" && key != "shelves" && key != "colours" && key != "breather" &&
          key != "breatherEvery" && std::find(bots.begin(), bots.end(), key) == bots.end()) {
        error = where + " has the unknown member \"" + key + "\" (a bot the balance runner does not know?)";
        return std::nullopt;
      }
    int every = 0;
    std::map<std::string, WinBand> breather;
    if (band.contains("breatherEvery")) {
      // With 1, every level of the band would be a breather and the ramp would never apply.
      if (!band["breatherEvery"].is_number_integer() || band["breatherEvery"].get<int>() < 2) {
        error = where + " \"breatherEvery\" must be a whole number, 2 or more";
        return std::nullopt;
      }
      every = band["breatherEvery"].get<int>();
      if (!band.contains("breather") || !band["breather"].is_object()) {
        error = where + " has \"breatherEvery\" but no \"breather\" bands";
        return std::nullopt;
      }
      for (const auto& [bot, v] : band["breather"].items()) {
        if (std::find(bots.begin(), bots.end(), bot) == bots.end()) {
          error = where + " \"breather\" names the bot \"" + bot + "\", which the balance runner does not know";
          return std::nullopt;
        }
        if (!ReadBand(v, where + " \"breather\".\"" + bot + "\"", breather[bot], tolerance, error)) return std::nullopt;
        if (!curve.seeds.count(bot)) curve.seeds[bot] = bot == "planner" ? 10 : 16;
      }
    }
    for (int level = first; level <= last; ++level) {
      if (level > levels) break;  // a curve may reach past the set
      if (curve.levels.count(level)) {
        error = where + " gives level " + std::to_string(level) + " a band a second time";
        return std::nullopt;
      }
      LevelTarget t = base;
      // Runs from 0 at the first level to 1 at the last: in levels 6 to 10, level 8 is at 0.5. A
      // band of one level stays at 0 and uses the "from" end.
      const double at = last > first ? static_cast<double>(level - first) / (last - first) : 0.0;
      for (const auto& [bot, ramp] : ramps)
        t.bots[bot] = {ramp.first.lo + (ramp.second.lo - ramp.first.lo) * at, ramp.first.hi + (ramp.second.hi - ramp.first.hi) * at};
      // The hard stretch's last level is followed by a breather.
      if (every > 0 && (level - first + 1) % every == 0) {
        t.breather = true;
        // Replaces only the bots that the breather names; the others keep the ramp's band on this
        // level.
        for (const auto& [bot, b] : breather) t.bots[bot] = b;
      }
      curve.levels[level] = t;
    }
  }
  if (curve.seeds.empty()) curve.seeds["greedy"] = 16;
  // RunGenerate looks up each level after the kept ones without a further test, so a gap must be
  // refused here. Kept levels may have a band, which then serves only for comparison in the
  // reports.
  for (int level = curve.keep + 1; level <= levels; ++level)
    if (!curve.levels.count(level)) {
      error = "level " + std::to_string(level) + " has no band in the curve file";
      return std::nullopt;
    }
  return curve;
}

// Builds a curve file and parses it, so the default obeys the same rules as a written one. In a
// set of 22 levels, level 12 lies halfway between the ends and aims for 0.675 to 0.9. The range is
// never shorter than 2-2, which stays valid for a set of one level.
Curve DefaultCurve(int levels) {
  const std::string text = R"({"keep": 1, "bands": [{"levels": "2-)" + std::to_string(std::max(levels, 2)) +
                           R"(", "greedy": {"from": [0.85, 1.0], "to": [0.5, 0.8]}, "breatherEvery": 5,
                                "breather": {"greedy": [0.85, 1.0]}}]})";
  std::string error;
  return ParseCurve(text, levels, error).value_or(Curve{});
}

// ---- the generator ----------------------------------------------------------------------------------

namespace {

struct Candidate {
  int level = 0;
  double d = 0;  // how hard it was made, 0 to 1
  Main::Scripts::Sort::Randomizer::LevelData record;
  GeneratedBoard board;
  std::string dir;                           // its assets for simulation
  std::map<std::string, std::vector<BalanceRun>> runs;  // by bot
  // Answers -1 for a bot that has not played yet, which the scoring functions must tell apart from
  // a rate of 0.
  double Rate(const std::string& bot) const {
    auto it = runs.find(bot);
    if (it == runs.end() || it->second.empty()) return -1;
    int wins = 0;
    for (const auto& r : it->second) wins += r.won ? 1 : 0;
    return static_cast<double>(wins) / static_cast<double>(it->second.size());
  }
};

// What the reports know of a level in the final set. met starts as true and only a search that ran
// out of candidates clears it, so kept and checked levels are judged by their bands alone.
struct LevelOutcome {
  int level = 0;
  bool kept = false, met = true;
  int tried = 0;
  std::string board, shape;
  double d = 0;
  std::map<std::string, std::vector<BalanceRun>> runs;
};

// Everything a run of the generator shares: the game's content it starts from, its scratch folder.
struct Context {
  // The folder the game's own content is read from. It is noted once, as the assets path itself is
  // pointed at other folders during a run.
  std::string baseAssets;
  std::string scratch;
  std::string sceneSettingsName = "SceneLoadSettings";
  ojson sceneSettings;  // the base's, read as written
  std::vector<Main::Scripts::Sort::Randomizer::LevelData> baseRecords;
  std::vector<std::string> tutorialScenes;  // scene names
  int jobs = 0;
  bool progress = true;
  std::ostream* err = nullptr;
  // Counts over all calls of Simulate, so the progress line shows the runs of the whole command.
  std::size_t runsDone = 0;
  std::string stage;
};

std::string SceneOf(const std::string& board) { return content::GameSceneName(board); }
std::string ScenePath(const std::string& scene) { return "Scenes/" + scene + ".scene"; }

// The way back from SceneOf: cuts off the prefix that game scenes carry. A scene without the
// prefix is taken to have the board's name already.
std::string BoardOfScene(const std::string& scene) {
  const std::string prefix = content::GameSceneName("");
  return scene.rfind(prefix, 0) == 0 ? scene.substr(prefix.size()) : scene;
}

// Writes item types and the difficulty as numbers. The members are listed in the order they appear
// in the file.
ojson RecordJson(const Main::Scripts::Sort::Randomizer::LevelData& r) {
  ojson stationary = ojson::array();
  for (const auto& node : r.stationaryData) {
    ojson items = ojson::array();
    for (auto t : node.items) items.push_back(static_cast<int>(t));
    stationary.push_back(ojson{{"items", items}});
  }
  ojson colours = ojson::array();
  for (auto t : r.creatableItemTypes) colours.push_back(static_cast<int>(t));
  // A whole goal is written as an integer, so 24 appears as 24 and not as 24.0.
  ojson goal = std::floor(r.goal) == r.goal ? ojson(static_cast<int>(r.goal)) : ojson(static_cast<double>(r.goal));
  return ojson{{"difficulty", static_cast<int>(r.difficulty)}, {"stationaryData", stationary},
               {"creatableItemTypes", colours},             {"minItemCount", r.minItemCount},
               {"maxItemCount", r.maxItemCount},             {"goal", goal},
               {"levelIndex", r.levelIndex},                 {"isTutorial", r.isTutorial}};
}

// The outer lines are put together by hand so that each level takes one line, which keeps
// differences between two sets readable. The last record goes without a comma, as JSON demands.
std::string LevelListText(const std::vector<Main::Scripts::Sort::Randomizer::LevelData>& records) {
  std::string o = "{\n  \"difficultyDataSo\": \"DifficultyData\",\n  \"data\": {\n    \"levels\": [\n";
  for (std::size_t i = 0; i < records.size(); ++i)
    o += "      " + RecordJson(records[i]).dump() + (i + 1 < records.size() ? ",\n" : "\n");
  return o + "    ]\n  }\n}\n";
}

// Starts from the game's own settings and replaces the two scene lists, so all other members pass
// through unchanged. Replacing a member that exists keeps its place in the ordered object.
std::string SceneSettingsText(const Context& c, const std::vector<std::string>& gameScenes) {
  ojson s = c.sceneSettings;
  ojson tutorials = ojson::array(), games = ojson::array();
  for (const auto& t : c.tutorialScenes) tutorials.push_back(ojson{{"scenePath", ScenePath(t)}});
  for (const auto& g : gameScenes) games.push_back(ojson{{"scenePath", ScenePath(g)}});
  s["tutorialScenes"] = tutorials;
  s["gameSceneList"] = games;
  std::string o = "{\n";
  std::size_t i = 0;
  for (const auto& [key, value] : s.items()) {
    o += "  \"" + key + "\": ";
    if (value.is_array() && !value.empty()) {
      o += "[\n";
      // Lists are written with one entry to a line; everything else stays on its member's line.
      for (std::size_t k = 0; k < value.size(); ++k) o += "    " + value[k].dump() + (k + 1 < value.size() ? ",\n" : "\n");
      o += "  ]";
    } else {
      o += value.dump();
    }
    o += ++i < s.size() ? ",\n" : "\n";
  }
  return o + "}\n";
}

std::string BoardText(const GeneratedBoard& b) { return b.layout.dump(1) + "\n"; }

// An empty path means that no folder could be made.
std::string MakeScratchDir() { return engine::platform::DataFolder::NewScratchFolder("shelfsort-generate"); }

// A scratch folder goes with the run, however the run ends.
struct RemovedAtEnd {
  std::string dir;
  ~RemovedAtEnd() {
    // With an error code the removal does not throw, which matters in a destructor. A file that
    // cannot be deleted is left behind without a message.
    std::error_code ec;
    if (!dir.empty()) fs::remove_all(dir, ec);
  }
};

// Fills the context with the level records, scene settings and tutorial scenes of the game. It has
// to run while the assets path still points at the game's content.
bool ReadBase(Context& c, std::string& error) {
  c.baseAssets = engine::Application::assetsPath();
  auto list = engine::Resources::Load<Main::Scripts::Sort::Randomizer::LevelDataListSoFile>("LevelDataList", &error);
  if (!list) {
    error = "the game's level list does not read: " + error;
    return false;
  }
  c.baseRecords = list->data.levels;
  auto settings = Quarn::Loft::GameSettings::SelectedSceneLoadSettings();
  const std::string file = Quarn::Loft::GameSettings::SceneSettingsFile();
  // The settings must live in a file of their own, because the set brings a replacement for
  // exactly that file. Settings that sit inside GameSettings.json could not be swapped this way.
  if (!settings || file.empty() || file == "GameSettings.json") {
    error = "the game's scene settings do not read from their own asset";
    return false;
  }
  c.sceneSettingsName = fs::path(file).stem().string();
  auto text = engine::Files::ReadText((fs::path(c.baseAssets) / file).string());
  // Parsed into the ordered type so that SceneSettingsText can write the members back in their
  // order. A file that does not read becomes null and fails the object test below.
  ojson parsed = text ? ojson::parse(*text, nullptr, false) : ojson();
  if (parsed.is_discarded() || !parsed.is_object()) {
    error = "the game's scene settings \"" + file + "\" do not parse";
    return false;
  }
  c.sceneSettings = parsed;
  for (const auto& s : settings->tutorialScenes) c.tutorialScenes.push_back(s.Name());
  return true;
}

// A folder holding the game's content with this level list, scenes and boards instead of its own.
bool MakeAssets(const Context& c, const std::string& dir, const std::vector<Main::Scripts::Sort::Randomizer::LevelData>& records,
                const std::vector<std::string>& gameScenes, const std::vector<const GeneratedBoard*>& boards,
                const std::vector<std::string>& copiedBoards, const std::string& boardsFrom, std::string& error) {
  // What the set replaces is left out of the copy. No board of the game can then slip in unless it
  // is named among those to copy.
  if (!CopyTree(c.baseAssets, dir, {"boards", "LevelDataList.json", c.sceneSettingsName + ".json"}, error)) return false;
  if (!WriteFile(fs::path(dir) / "LevelDataList.json", LevelListText(records), error)) return false;
  if (!WriteFile(fs::path(dir) / (c.sceneSettingsName + ".json"), SceneSettingsText(c, gameScenes), error)) return false;
  for (const GeneratedBoard* b : boards)
    if (!WriteFile(fs::path(dir) / "boards" / (b->name + ".json"), BoardText(*b), error)) return false;
  std::error_code ec;
  // copy_file does not create folders, and with no generated boards nothing else has made this
  // one.
  fs::create_directories(fs::path(dir) / "boards", ec);
  for (const auto& name : copiedBoards) {
    fs::copy_file(fs::path(boardsFrom) / "boards" / (name + ".json"), fs::path(dir) / "boards" / (name + ".json"),
                  fs::copy_options::overwrite_existing, ec);
    if (ec) {
      error = "cannot copy the board \"" + name + "\": " + ec.message();
      return false;
    }
  }
  return true;
}

void ShowProgress(Context& c, std::size_t done, std::size_t total) {
  if (!c.progress || !c.err) return;
  const int width = 30;
  // Whole steps of a 30 wide bar: 10 of 40 gives 7. A total of 0 draws it full instead of dividing
  // by zero. done must not exceed total, or the dotted rest would get a negative length.
  const int filled = total ? static_cast<int>(done * width / total) : width;
  *c.err << "\rgenerate [" << std::string(static_cast<std::size_t>(filled), '#')
         << std::string(static_cast<std::size_t>(width - filled), '.') << "] " << c.stage << ", " << c.runsDone
         << " runs   " << std::flush;
}

struct SimJob {
  std::string dir;
  // The level's number within the job's own folder. A candidate is played as the first level after
  // the tutorials there, whatever its number in the set.
  int level = 0;
  std::string bot;
  unsigned seed = 1;
  std::size_t owner = 0;  // which candidate or level it belongs to
};

// Runs every job in worker processes, a share of them in each (PlayRecord starts every run from a
// reset engine, statics and store); answers the runs in job order.
std::optional<std::vector<BalanceRun>> Simulate(Context& c, const std::vector<SimJob>& jobs, std::size_t doneBefore,
                                                std::size_t total, std::string& error) {
  // Sized up front, so each answer can be stored at its job's index in whatever order the workers
  // finish.
  std::vector<BalanceRun> out(jobs.size());
  std::size_t done = 0;
  const bool ok = RunSharesInWorkers(
      jobs.size(), c.jobs, 0,
      [&](std::size_t i) {
        // Jobs in one share may belong to different candidates, so the folder is set before each
        // run.
        engine::Application::SetAssetsPath(jobs[i].dir);
        return RunLine(PlayRecord(jobs[i].level, jobs[i].seed, jobs[i].bot));
      },
      [&](std::size_t i, const std::string& text, const std::string& crash) {
        BalanceRun r;
        r.bot = jobs[i].bot;
        r.seed = jobs[i].seed;
        // A run counts as played only if its line parses and no crash was reported. Otherwise the
        // entry keeps the job's bot and seed and carries the reason, so every job still has
        // exactly one run.
        if (auto parsed = ReadRunLine(text); parsed && crash.empty()) r = *parsed;
        else r.reason = crash.empty() ? "crashed (no answer)" : crash;
        r.record = jobs[i].level;
        out[i] = r;
        ++done;
        ++c.runsDone;
        // Redraws every eighth run and after the last one. The bar stands still during a call, as
        // doneBefore is fixed; the count of runs shows the movement.
        if (done % 8 == 0 || done == jobs.size()) ShowProgress(c, doneBefore, total);
      },
      error);
  if (!ok) return std::nullopt;
  return out;
}

// How far the candidate's win rates lie outside their bands, over the bots it has met so far.
double Distance(const LevelTarget& t, const Candidate& cand) {
  double d = 0;
  for (const auto& [bot, band] : t.bots) {
    const double rate = cand.Rate(bot);
    // A bot that has not played adds nothing, so 0 means no band missed so far. The planner weighs
    // four times: a miss of 0.1 counts as 0.4.
    if (rate >= 0) d += band.Distance(rate) * (bot == "planner" ? 4.0 : 1.0);
  }
  return d;
}

// Distance alone is also 0 for a candidate that nobody has played, so each bot of the target must
// have runs before the band counts as met.
bool MetEveryBot(const LevelTarget& t, const Candidate& cand) {
  for (const auto& [bot, band] : t.bots)
    if (cand.Rate(bot) < 0) return false;
  return Distance(t, cand) == 0;
}

// Positive when the candidate plays too easy for its band, negative when too hard.
double Direction(const LevelTarget& t, const Candidate& cand) {
  double s = 0;
  for (const auto& [bot, band] : t.bots) {
    const double rate = cand.Rate(bot);
    if (rate < 0) continue;
    // The planner winning too often adds nothing here, although Distance counts it, so that case
    // gives the search no push toward harder levels.
    if (rate > band.hi) s += (rate - band.hi) * (bot == "planner" ? 0.0 : 1.0);
    // With greedy 0.1 above its band and the planner 0.1 below its own, the sum is 0.1 - 0.4 =
    // -0.3, and the candidate is treated as too hard.
    if (rate < band.lo) s -= (band.lo - rate) * (bot == "planner" ? 4.0 : 1.0);
  }
  return s;
}

struct Limits {
  int goalFloor = 8;     // above every lock of the board this record also meets past the list's end
  int lockCeiling = 0;   // 0: the record's own goal; else also below this (the next record's goal)
};

// Maps one hardness value to a record and a board: more of it brings more colours, larger nodes, a
// higher goal, fewer shelves and more locks. Random draws blur each step, so two candidates of
// equal hardness still differ.
Candidate MakeCandidate(int level, const LevelTarget& t, double d, const Limits& limits, GenRandom& random) {
  namespace R = Main::Scripts::Sort::Randomizer;
  Candidate cand;
  cand.level = level;
  cand.d = std::clamp(d, 0.0, 1.0);
  // The search may ask for values outside 0 to 1, as it spreads around a guess. The clamped value
  // is used from here on and is also what the steering sees.
  d = cand.d;
  R::LevelData& rec = cand.record;
  rec.levelIndex = level;
  rec.isTutorial = false;
  rec.difficulty = d < 0.3 ? R::Difficulty::Easy : (d < 0.65 ? R::Difficulty::Medium : R::Difficulty::Hard);
  // The random part rounds up or down in proportion: at 0.5 the term is 1.5 plus a number below 1,
  // which gives four or five colours equally often.
  const int colours = std::clamp(3 + static_cast<int>(std::floor(d * 3.0 + random.Uniform())), t.minColours, t.maxColours);
  std::vector<int> palette{1, 2, 3, 4, 5, 6};
  // A full shuffle followed by cutting the list gives each set of colours the same chance. The
  // result is sorted afterwards, so the record lists its colours in ascending order.
  for (int i = 5; i > 0; --i) std::swap(palette[static_cast<std::size_t>(i)], palette[static_cast<std::size_t>(random.Int(0, i))]);
  palette.resize(static_cast<std::size_t>(colours));
  std::sort(palette.begin(), palette.end());
  for (int colour : palette) rec.creatableItemTypes.push_back(static_cast<Main::Scripts::Sort::NodeItemType>(colour));
  rec.minItemCount = 2;
  // The chance of six instead of five rises from 20% at hardness 0 to 80% at hardness 1.
  rec.maxItemCount = random.Uniform() < 0.2 + 0.6 * d ? 6 : 5;
  // Runs from about 16 to 76: hardness 0.5 gives 46 and, with the variation, 43 to 49.
  const int goal = static_cast<int>(std::lround(16.0 + 60.0 * d)) + random.Int(-3, 3);
  // The floor wins over the drawn goal, because this goal must lie above the locks of the board in
  // the level before.
  rec.goal = static_cast<float>(std::max({goal, limits.goalFloor, 8}));
  for (int h = 0; h < Randomizer::HolderCount; ++h) {
    Main::Scripts::Sort::NodeItemData node;
    std::map<int, int> counts;
    // One below the record's maximum at most, so four or five items.
    const int size = random.Int(rec.minItemCount, rec.maxItemCount - 1);
    while (static_cast<int>(node.items.size()) < size) {
      const int colour = palette[static_cast<std::size_t>(random.Int(0, colours - 1))];
      // Draws again when a colour would come to four while another has yet to appear. With three
      // colours and at most five items this always holds a colour to three: once all have appeared
      // beside three alike, the node is full.
      if (counts[colour] + 1 >= kMatch - 1 && counts.size() < palette.size()) continue;  // a holder node holds no near-set
      ++counts[colour];
      node.items.push_back(static_cast<Main::Scripts::Sort::NodeItemType>(colour));
    }
    rec.stationaryData.push_back(node);
  }

  BoardParams p;
  p.shape = t.shapes[static_cast<std::size_t>(random.Int(0, static_cast<int>(t.shapes.size()) - 1))];
  // Harder levels get fewer shelves, from about 14 down to 6, give or take one, within the limits
  // of the band.
  const int wanted = std::clamp(static_cast<int>(std::lround(14.0 - 8.0 * d)) + random.Int(-1, 1), t.minShelves, t.maxShelves);
  int best = -1, bestRows = 0, bestColumns = 3;
  for (int rows = 1; rows <= kMaxRows; ++rows)
    for (int columns = (p.shape == "grid" ? 2 : 3); columns <= 3; ++columns) {
      const int n = ShelfCount(p.shape, rows, columns);
      if (n == 0) continue;
      // A size outside the band's limits costs over 100 and so loses to every size inside them,
      // where the cost is the distance to the wanted count. If none fits, the one closest to the
      // limits wins.
      const int off = n < t.minShelves ? 100 + t.minShelves - n : (n > t.maxShelves ? 100 + n - t.maxShelves : std::abs(n - wanted));
      // Only a strictly better size replaces the best, so the fewest rows win a tie: a ring with
      // 11 wanted has 10 shelves at four rows and 12 at five, and takes four.
      if (best < 0 || off < best) best = off, bestRows = rows, bestColumns = columns;
    }
  p.rows = bestRows;
  p.columns = bestColumns;
  const int n = ShelfCount(p.shape, p.rows, p.columns);
  // Between 5% and 30% of the shelves, rounded at random: 12 shelves at 0.5 give 2.1, so two
  // locks, or three in one case out of ten. MakeBoard lowers the number further if too few shelves
  // would stay open.
  p.locks = std::max(0, static_cast<int>(std::floor(n * (0.05 + 0.25 * d) + random.Uniform())));
  p.presets = (random.Uniform() < 0.35 ? 1 : 0) + (d > 0.6 && random.Uniform() < 0.3 ? 1 : 0);
  p.minCapacity = d > 0.6 ? 5 : 6;
  p.maxCapacity = d < 0.3 ? 7 : 6;
  // This turns the easiest range of 6 to 7 into 7 to 9 and the hardest of 5 to 6 into 6 to 8.
  if (p.shape == "wide") p.minCapacity += 1, p.maxCapacity += 2;
  // MakeBoard keeps every lock below the ceiling, so each lock score is lower than the goal of the
  // level it belongs to.
  p.lockCeiling = static_cast<int>(rec.goal);
  if (limits.lockCeiling > 0) p.lockCeiling = std::min(p.lockCeiling, limits.lockCeiling);
  p.colours = palette;
  // All candidates of a level share this name, which works because each has a folder of its own.
  cand.board = MakeBoard("Level" + Pad3(level), p, random);
  return cand;
}

// Gives 0 for a board without locks. Tutorial locks are left out, and a score on a shelf that is
// not locked does not count.
int HighestLock(const json& layout) {
  int high = 0;
  for (const auto& s : layout.value("shelves", json::array()))
    if (s.value("isLocked", false) && !s.value("isTutorialLock", false)) high = std::max(high, s.value("score", 0));
  return high;
}

// A file that is absent and one that does not parse give the same empty answer.
std::optional<json> ReadBoardFile(const std::string& assets, const std::string& board) {
  auto text = engine::Files::ReadText((fs::path(assets) / "boards" / (board + ".json")).string());
  if (!text) return std::nullopt;
  json j = json::parse(*text, nullptr, false);
  if (j.is_discarded()) return std::nullopt;
  return j;
}

// The set in `assets` through the game's own readers: the level list and its rules, every board,
// and each record against the boards it meets, past the list's end too.
std::vector<std::string> ValidateSet(const std::string& assets) {
  std::vector<std::string> faults;
  // The old path is remembered because the readers take their folder from this shared setting. It
  // goes back at the end, after another reset, so that state from the examined set does not carry
  // over.
  const std::string before = engine::Application::assetsPath();
  engine::Application::SetAssetsPath(assets);
  engine::Engine::Reset();
  ResetGameStatics();
  namespace R = Main::Scripts::Sort::Randomizer;
  auto file = engine::Resources::Load<R::LevelDataListSoFile>("LevelDataList");
  auto difficulty = R::DifficultyDataSo::Shared();
  if (!file) faults.push_back("the level list does not read");
  if (file && difficulty) {
    for (const auto& f : Randomizer::Validate(file->data, *difficulty)) faults.push_back(f);
    auto settings = Quarn::Loft::GameSettings::SelectedSceneLoadSettings();
    // A set, so that a board used by several scenes is loaded and reported once.
    std::set<std::string> boards;
    if (settings)
      for (const auto* list : {&settings->tutorialScenes, &settings->gameSceneList})
        for (const auto& scene : *list) boards.insert(BoardOfScene(scene.Name()));
    for (const auto& board : boards) {
      std::string problem;
      if (!content::LoadBoardLayout(board, &problem)) faults.push_back("board \"" + board + "\": " + problem);
    }
    int cycle = 1;
    if (settings) {
      int plain = 0;
      for (const auto& l : file->data.levels) plain += l.isTutorial ? 0 : 1;
      // Past the end, records and scenes repeat with their own lengths, so the pairings repeat
      // after the least common multiple: 6 plain records and 4 scenes give 12 levels. The lower
      // bound of 1 keeps an empty list from making it 0.
      cycle = std::lcm(std::max(plain, 1), std::max(static_cast<int>(settings->gameSceneList.size()), 1));
    }
    // Checks one full cycle beyond the list, but no more than 100000 levels, as two long lists can
    // have a very large multiple.
    const int last = static_cast<int>(file->data.levels.size()) + std::min(cycle, 100000);
    for (const auto& f : Randomizer::ValidateBoards(file->data, content::BoardLimitsOfLevel, last)) faults.push_back(f);
  }
  engine::Engine::Reset();
  ResetGameStatics();
  engine::Application::SetAssetsPath(before);
  return faults;
}

std::string BandText(const WinBand& b) { return Fixed(b.lo, 2) + "-" + Fixed(b.hi, 2); }

// Unlike Candidate::Rate this gives 0 when there are no runs, so callers first check that the bot
// has played.
double RateOf(const std::vector<BalanceRun>& runs) {
  if (runs.empty()) return 0;
  int wins = 0;
  for (const auto& r : runs) wins += r.won ? 1 : 0;
  return static_cast<double>(wins) / static_cast<double>(runs.size());
}

// The achieved curve against the target, one chart per bot (inline SVG, no script).
std::string CurveHtml(const Curve& curve, const std::vector<LevelOutcome>& outcomes, const std::string& title) {
  // Taken from the runs and not from the targets: a bot that played gets a chart even on levels
  // without a band for it.
  std::set<std::string> bots;
  for (const auto& o : outcomes)
    for (const auto& [bot, runs] : o.runs) bots.insert(bot);
  std::ostringstream h;
  h << "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>shelfsort level curve</title>\n"
       "<style>body{font:14px sans-serif;margin:24px;color:#222}figure{margin:16px 0}figcaption{font-weight:bold}"
       ".band{fill:#9cc3e6}.breather{fill:#a8dca8}.hit{fill:#1f4e8c}.miss{fill:#d03030}.kept{fill:#777}"
       ".axis{stroke:#888}.grid{stroke:#ddd}.tick{font-size:10px}</style></head><body>\n";
  h << "<h1>" << title << "</h1>\n<p>Shaded: the target band of each level (green: a breather); dots: the "
       "simulated win rate (red: outside its band; grey: a kept level).</p>\n";
  const int n = static_cast<int>(outcomes.size());
  // Above 60 levels each one gets 6 pixels instead of 12, so the chart does not grow too wide.
  // Twenty levels make it 36 + 240 + 10 = 286 wide.
  const int step = n > 60 ? 6 : 12, left = 36, top = 10, height = 200;
  const int width = left + step * std::max(n, 1) + 10;
  for (const auto& bot : bots) {
    h << "<figure><figcaption>" << bot << " (" << (curve.seeds.count(bot) ? curve.seeds.at(bot) : 0)
      << " runs per level)</figcaption>\n<svg width=\"" << width << "\" height=\"" << height + 40 << "\" viewBox=\"0 0 "
      << width << " " << height + 40 << "\">\n";
    for (int k = 0; k <= 4; ++k) {
      // SVG counts downwards, so a rate is turned over: 1 lies at 10, 0.75 at 60 and 0 at 210.
      const double y = top + height * (1.0 - k / 4.0);
      h << "<line class=\"grid\" x1=\"" << left << "\" y1=\"" << Fixed(y, 1) << "\" x2=\"" << width - 5 << "\" y2=\""
        << Fixed(y, 1) << "\"/><text class=\"tick\" x=\"2\" y=\"" << Fixed(y + 3, 1) << "\">" << Fixed(k / 4.0, 2)
        << "</text>\n";
    }
    for (int i = 0; i < n; ++i) {
      const LevelOutcome& o = outcomes[static_cast<std::size_t>(i)];
      const double x = left + step * i;
      auto t = curve.levels.find(o.level);
      if (t != curve.levels.end() && t->second.bots.count(bot)) {
        const WinBand b = t->second.bots.at(bot);
        h << "<rect class=\"" << (t->second.breather ? "breather" : "band") << "\" x=\"" << Fixed(x, 1) << "\" y=\""
          << Fixed(top + height * (1 - b.hi), 1) << "\" width=\"" << step - 1 << "\" height=\""
          << Fixed(std::max(1.0, height * (b.hi - b.lo)), 1) << "\"/>\n";
      }
      auto r = o.runs.find(bot);
      if (r == o.runs.end()) continue;
      const double rate = RateOf(r->second);
      // A level without a target for this bot counts as inside, as there is nothing to miss.
      bool inside = t == curve.levels.end() || !t->second.bots.count(bot) || t->second.bots.at(bot).Contains(rate);
      // Being kept decides the colour before the band does, so a kept level is grey even when it
      // lies outside.
      h << "<circle class=\"" << (o.kept ? "kept" : (inside ? "hit" : "miss")) << "\" cx=\"" << Fixed(x + step / 2.0, 1)
        << "\" cy=\"" << Fixed(top + height * (1 - rate), 1) << "\" r=\"" << (step > 6 ? 3 : 2) << "\"><title>level "
        << o.level << ": " << Fixed(rate, 2) << "</title></circle>\n";
      if (o.level % 10 == 0 || n <= 20)
        h << "<text class=\"tick\" x=\"" << Fixed(x, 1) << "\" y=\"" << top + height + 14 << "\">" << o.level << "</text>\n";
    }
    h << "<line class=\"axis\" x1=\"" << left << "\" y1=\"" << top + height << "\" x2=\"" << width - 5 << "\" y2=\""
      << top + height << "\"/>\n</svg></figure>\n";
  }
  h << "<table><tr><th>level</th><th>board</th>";
  for (const auto& bot : bots) h << "<th>" << bot << " target</th><th>" << bot << "</th>";
  h << "<th></th></tr>\n";
  for (const auto& o : outcomes) {
    h << "<tr><td>" << o.level << "</td><td>" << o.board << "</td>";
    auto t = curve.levels.find(o.level);
    for (const auto& bot : bots) {
      h << "<td>" << (t != curve.levels.end() && t->second.bots.count(bot) ? BandText(t->second.bots.at(bot)) : "")
        << "</td><td>" << (o.runs.count(bot) ? Fixed(RateOf(o.runs.at(bot)), 2) : "") << "</td>";
    }
    // Only a search that found no fitting candidate is marked here; a rate outside its band shows
    // as a red dot in the chart.
    h << "<td>" << (o.kept ? "kept" : (o.met ? "" : "MISSED")) << "</td></tr>\n";
  }
  h << "</table>\n</body></html>\n";
  return h.str();
}

// Prints the achieved curve against the target; answers how many levels are outside their band.
int PrintCurve(const Curve& curve, const std::vector<LevelOutcome>& outcomes, std::ostream& out) {
  std::set<std::string> bots;
  for (const auto& o : outcomes)
    for (const auto& [bot, runs] : o.runs) bots.insert(bot);
  out << "level  board        ";
  for (const auto& bot : bots) out << " " << bot << " (target)      ";
  out << "\n";
  int outside = 0;
  for (const auto& o : outcomes) {
    char head[64];
    std::snprintf(head, sizeof head, "%5d  %-12s", o.level, o.board.c_str());
    out << head;
    auto t = curve.levels.find(o.level);
    bool inside = true;
    for (const auto& bot : bots) {
      std::string cell;
      if (o.runs.count(bot)) cell = Fixed(RateOf(o.runs.at(bot)), 2);
      if (t != curve.levels.end() && t->second.bots.count(bot)) {
        cell += " (" + BandText(t->second.bots.at(bot)) + ")";
        // A band for a bot without runs is printed but not judged.
        if (o.runs.count(bot) && !t->second.bots.at(bot).Contains(RateOf(o.runs.at(bot)))) inside = false;
      }
      char buf[64];
      std::snprintf(buf, sizeof buf, " %-22s", cell.c_str());
      out << buf;
    }
    // Kept levels are not counted even if they lie outside, though they are labelled below.
    // RunCheck marks none as kept, so there every level counts.
    if (!o.met || (!o.kept && !inside)) ++outside;
    out << (o.kept ? " kept" : "") << (t != curve.levels.end() && t->second.breather ? " breather" : "")
        << (!o.met ? " MISSED: the nearest candidate of " + std::to_string(o.tried) : (!inside ? " OUTSIDE" : "")) << "\n";
  }
  return outside;
}

// Writes the report three ways: generate.json for later checks, curve.html for reading, and the
// balance runner's own formats.
bool WriteReports(const Curve& curve, const std::vector<LevelOutcome>& outcomes, const std::string& dir,
                  const std::string& contentDigest, const std::string& setDigest, std::string& error) {
  std::set<std::string> bots;
  for (const auto& o : outcomes)
    for (const auto& [bot, runs] : o.runs) bots.insert(bot);
  ojson levels = ojson::array();
  for (const auto& o : outcomes) {
    ojson l{{"level", o.level}, {"board", o.board}, {"shape", o.shape}, {"kept", o.kept}, {"met", o.met},
            {"candidates", o.tried}, {"hardness", std::round(o.d * 1000) / 1000}};
    auto t = curve.levels.find(o.level);
    ojson targets = ojson::object(), rates = ojson::object();
    if (t != curve.levels.end()) {
      // CurveFromReport reads these pairs back when a set is checked without a curve file, so the
      // member names and the format number must stay in step with it.
      for (const auto& [bot, b] : t->second.bots) targets[bot] = ojson::array({b.lo, b.hi});
      l["breather"] = t->second.breather;
    }
    for (const auto& [bot, runs] : o.runs) rates[bot] = RateOf(runs);
    l["targets"] = targets;
    l["winRates"] = rates;
    levels.push_back(l);
  }
  ojson seeds = ojson::object();
  for (const auto& [bot, n] : curve.seeds) seeds[bot] = n;
  ojson report{{"format", 1}, {"levelSet", setDigest}, {"seeds", seeds}, {"levels", levels}};
  if (!WriteFile(fs::path(dir) / "generate.json", report.dump(1) + "\n", error)) return false;
  if (!WriteFile(fs::path(dir) / "curve.html", CurveHtml(curve, outcomes, "Level curve: achieved against target"), error))
    return false;
  // The balance runner's report of the set, the bots side by side.
  BalanceReport b;
  b.game = engine::Application::version;
  b.content = contentDigest;
  b.bots.assign(bots.begin(), bots.end());
  // The balance report has one number for all bots, so it gets the largest of their counts.
  for (const auto& bot : bots) b.seeds = std::max(b.seeds, curve.seeds.count(bot) ? curve.seeds.at(bot) : 0);
  for (const auto& o : outcomes) b.records.push_back(o.level);
  // Groups the runs by bot first and by level within it.
  for (const auto& bot : bots)
    for (const auto& o : outcomes)
      if (o.runs.count(bot))
        for (const auto& r : o.runs.at(bot)) b.runs.push_back(r);
  if (!WriteReport(b, dir, error)) return false;
  return true;
}

// Curve targets from a generation report (for --check without a curve file).
std::optional<Curve> CurveFromReport(const std::string& text, std::string& error) {
  json j = json::parse(text, nullptr, false);
  // The object test comes before value(), which throws on anything that is not an object.
  if (j.is_discarded() || !j.is_object() || j.value("format", 0) != 1 || !j.contains("levels")) {
    error = "not a generation report";
    return std::nullopt;
  }
  Curve c;
  c.seeds.clear();
  const json seeds = j.value("seeds", json::object());
  for (const auto& [bot, n] : seeds.items())
    if (n.is_number_integer()) c.seeds[bot] = n.get<int>();
  for (const auto& l : j["levels"]) {
    if (!l.is_object() || !l.contains("level")) continue;
    LevelTarget t;
    t.breather = l.value("breather", false);
    const json targets = l.value("targets", json::object());
    for (const auto& [bot, b] : targets.items())
      if (b.is_array() && b.size() == 2 && b[0].is_number() && b[1].is_number()) t.bots[bot] = {b[0].get<double>(), b[1].get<double>()};
    c.levels[l["level"].get<int>()] = t;
  }
  return c;
}

std::vector<SimJob> JobsFor(const Curve& curve, const std::string& dir, int level, std::size_t owner, const std::string& bot) {
  std::vector<SimJob> jobs;
  const int n = curve.seeds.count(bot) ? curve.seeds.at(bot) : 0;
  // Seeds always run from 1 to n, so all candidates face the same seeds and their rates can be
  // compared. A bot without a count gets no jobs.
  for (int s = 1; s <= n; ++s) jobs.push_back({dir, level, bot, static_cast<unsigned>(s), owner});
  return jobs;
}

// The bots in the order a candidate meets them: the quick ones first, so that a candidate outside
// one band costs no runs of the slower bots.
std::vector<std::string> Stages(const Curve& curve) {
  std::vector<std::string> order;
  // Only bots with runs to play appear. Any others of the curve follow in the order of their
  // names, after the planner.
  for (const char* bot : {"greedy", "random", "planner"})
    if (curve.seeds.count(bot)) order.push_back(bot);
  for (const auto& [bot, n] : curve.seeds)
    if (std::find(order.begin(), order.end(), bot) == order.end()) order.push_back(bot);
  return order;
}

// Queues all bots at once, for levels that are only measured and where no early drop saves runs.
std::vector<SimJob> JobsForAll(const Curve& curve, const std::string& dir, int level, std::size_t owner) {
  std::vector<SimJob> jobs;
  for (const auto& bot : Stages(curve)) {
    auto more = JobsFor(curve, dir, level, owner, bot);
    jobs.insert(jobs.end(), more.begin(), more.end());
  }
  return jobs;
}

// Jobs and runs match by index, and a job's owner is the index of its candidate.
void TakeRuns(const std::vector<SimJob>& jobs, const std::vector<BalanceRun>& runs, std::vector<Candidate>& cands) {
  for (std::size_t i = 0; i < jobs.size(); ++i) cands[jobs[i].owner].runs[jobs[i].bot].push_back(runs[i]);
}

}  // namespace

// Answers 2 when the curve, the options or the game's content cannot be used, 1 when the work
// fails, a level misses its band or the set breaks a rule, and 0 otherwise. A set with missed
// levels or broken rules is still written, with its report.
int RunGenerate(const GenerateOptions& o, std::ostream& out, std::ostream& err) {
  Curve curve;
  if (!o.curvePath.empty()) {
    auto text = engine::Files::ReadText(o.curvePath);
    if (!text) {
      err << "shelfsort generate: cannot read the curve file \"" << o.curvePath << "\"\n";
      return 2;
    }
    std::string error;
    auto parsed = ParseCurve(*text, o.levels, error);
    if (!parsed) {
      err << "shelfsort generate: " << o.curvePath << ": " << error << "\n";
      return 2;
    }
    curve = *parsed;
  } else {
    curve = DefaultCurve(o.levels);
  }
  if (o.outDir.empty()) {
    err << "shelfsort generate: --out DIR is required\n";
    return 2;
  }
  Context c;
  c.jobs = o.jobs;
  c.progress = o.progress;
  c.err = &err;
  std::string error;
  if (!ReadBase(c, error)) {
    err << "shelfsort generate: " << error << "\n";
    return 2;
  }
  const int tutorials = static_cast<int>(c.tutorialScenes.size());
  if (curve.keep > static_cast<int>(c.baseRecords.size()) || curve.keep > o.levels) {
    err << "shelfsort generate: the curve keeps " << curve.keep << " levels; the game has " << c.baseRecords.size()
        << " and the set " << o.levels << "\n";
    return 2;
  }
  // The tutorials have to be among the kept levels, because each candidate is played behind the
  // first records of the set, as many as there are tutorial scenes.
  if (curve.keep < tutorials) {
    err << "shelfsort generate: the curve keeps " << curve.keep << " levels, fewer than the " << tutorials
        << " tutorial levels\n";
    return 2;
  }
  c.scratch = MakeScratchDir();
  if (c.scratch.empty()) {
    err << "shelfsort generate: cannot make a scratch folder\n";
    return 1;
  }
  // Created as soon as the folder exists, so each return below removes it.
  const RemovedAtEnd cleanup{c.scratch};

  // The kept levels: records and boards as the game has them.
  std::vector<Main::Scripts::Sort::Randomizer::LevelData> records;
  std::vector<std::string> gameScenes;  // after the tutorials
  std::vector<std::string> keptBoards;
  std::vector<int> highestLock;  // of each level's board
  std::vector<LevelOutcome> outcomes;
  for (int level = 1; level <= curve.keep; ++level) {
    records.push_back(c.baseRecords[static_cast<std::size_t>(level - 1)]);
    const std::string scene = content::SceneForLevel(level);
    const std::string board = BoardOfScene(scene);
    // Tutorial scenes have their own list in the settings and are added from there, so they must
    // not appear among the game scenes too.
    if (level > tutorials) gameScenes.push_back(scene);
    if (std::find(keptBoards.begin(), keptBoards.end(), board) == keptBoards.end()) keptBoards.push_back(board);
    auto layout = ReadBoardFile(c.baseAssets, board);
    if (!layout) {
      err << "shelfsort generate: the game's board \"" << board << "\" does not read\n";
      return 2;
    }
    // Stored for every level in turn, because the goal of the next one is bounded by the last
    // entry.
    highestLock.push_back(HighestLock(*layout));
    LevelOutcome lo;
    lo.level = level;
    lo.kept = true;
    lo.board = board;
    lo.shape = "kept";
    outcomes.push_back(lo);
  }
  // Past the list's end record k meets the board of the level before it, and the first record
  // after the tutorials meets the last board: its goal caps the last board's locks.
  int firstPlainGoal = 0;
  // 0 stands for no plain record yet; when only tutorials are kept, the first generated level
  // fills it in.
  for (const auto& r : records)
    if (!r.isTutorial) {
      firstPlainGoal = static_cast<int>(r.goal);
      break;
    }

  const std::size_t totalLevels = static_cast<std::size_t>(o.levels);
  std::vector<GeneratedBoard> boards;
  // Where the search for the next level starts: the hardness that fitted last. The first one
  // begins on the easy side.
  double estimate = 0.15;
  for (int level = curve.keep + 1; level <= o.levels; ++level) {
    const LevelTarget& target = curve.levels.at(level);
    Limits limits;
    // A highest lock of 20 in the level before means a goal of at least 21 here. That board meets
    // this record once the list has been played through.
    limits.goalFloor = (highestLock.empty() ? 0 : highestLock.back()) + 1;
    if (level == o.levels && firstPlainGoal > 0) limits.lockCeiling = firstPlainGoal;
    // Records before this one in the game's list and this one alone, on a board of its own.
    std::vector<Main::Scripts::Sort::Randomizer::LevelData> prefix(records.begin(), records.begin() + tutorials);
    double spread = 0.2;
    // A breather is looked for a quarter of the scale below the level before it.
    double guess = estimate + (target.breather ? -0.25 : 0.0);
    std::vector<Candidate> tried;
    // One bot plays the candidates `which` in worker processes.
    const auto play = [&](const std::vector<std::size_t>& which, const std::string& bot) {
      std::vector<SimJob> jobs;
      for (std::size_t k : which) {
        auto more = JobsFor(curve, tried[k].dir, tutorials + 1, k, bot);
        jobs.insert(jobs.end(), more.begin(), more.end());
      }
      auto runs = Simulate(c, jobs, static_cast<std::size_t>(level - 1), totalLevels, error);
      if (!runs) {
        err << "\nshelfsort generate: " << error << "\n";
        return false;
      }
      TakeRuns(jobs, *runs, tried);
      return true;
    };
    std::optional<std::size_t> chosen;
    int round = 0;
    while (static_cast<int>(tried.size()) < curve.candidates && !chosen) {
      const int batch = std::min(kBatch, curve.candidates - static_cast<int>(tried.size()));
      const std::size_t from = tried.size();
      for (int i = 0; i < batch; ++i) {
        // Each candidate has its own generator, made from the seed, the level and its index, so
        // its draws do not depend on how many numbers the others used.
        GenRandom random(o.seed * 0x100000001B3ull + static_cast<std::uint64_t>(level) * 7919u + tried.size());
        // Spreads the batch evenly over the guess: around 0.5 with a spread of 0.2, eight
        // candidates run from 0.3 to 0.7. A batch of one takes the guess itself.
        const double d = batch > 1 ? guess + spread * (2.0 * i / (batch - 1) - 1.0) : guess;
        Candidate cand = MakeCandidate(level, target, d, limits, random);
        cand.dir = (fs::path(c.scratch) / ("L" + std::to_string(level) + "-" + std::to_string(tried.size()))).string();
        auto list = prefix;
        list.push_back(cand.record);
        std::vector<std::string> tutorialBoards;
        for (const auto& t : c.tutorialScenes) tutorialBoards.push_back(BoardOfScene(t));
        // The folder has the tutorials and this one level, with its board as the only game scene,
        // so level tutorials + 1 is the candidate.
        if (!MakeAssets(c, cand.dir, list, {SceneOf(cand.board.name)}, {&cand.board}, tutorialBoards, c.baseAssets, error)) {
          err << "\nshelfsort generate: " << error << "\n";
          return 1;
        }
        tried.push_back(std::move(cand));
      }
      c.stage = "level " + std::to_string(level) + "/" + std::to_string(o.levels) + " round " + std::to_string(++round);
      // Bot by bot, each playing only the candidates still within every band met so far.
      std::vector<std::size_t> inside(tried.size() - from);
      std::iota(inside.begin(), inside.end(), from);
      for (const auto& bot : Stages(curve)) {
        if (inside.empty()) break;
        if (!play(inside, bot)) return 1;
        // A candidate that leaves one band is not played by the remaining bots, but keeps the runs
        // it has for the steering below.
        std::erase_if(inside, [&](std::size_t k) { return Distance(target, tried[k]) > 0; });
      }
      for (std::size_t k : inside)
        if (MetEveryBot(target, tried[k])) {
          chosen = k;
          break;
        }
      if (chosen) break;
      // Steer between the hardest candidate that played too easy and the easiest that played too hard.
      std::optional<double> easy, hard;
      double easyBy = 0, hardBy = 0;  // how far the nearest of each missed
      for (const auto& cand : tried) {
        const double dir = Direction(target, cand);
        // Looks at all candidates of the level, not just the last batch. The amount of the miss is
        // kept along with the hardness, as it sets the size of the next step.
        if (dir > 0 && cand.d >= easy.value_or(0.0)) easy = cand.d, easyBy = dir;
        if (dir < 0 && cand.d <= hard.value_or(1.0)) hard = cand.d, hardBy = -dir;
      }
      if (easy && hard) {
        // Too easy at 0.4 and too hard at 0.6 gives a guess of 0.5 with a spread of 0.1. The
        // spread stays between 0.04 and 0.2, so a batch never collapses to one point.
        guess = (*easy + *hard) / 2;
        spread = std::clamp(std::abs(*hard - *easy) / 2, 0.04, 0.2);
      } else if (easy) {
        // Nothing was too hard yet, so the search moves up, further for a larger miss: 0.4 missed
        // by 0.1 goes to 0.4 + 0.1 + 0.08 = 0.58.
        guess = std::min(1.0, *easy + 0.1 + 0.8 * easyBy);
        spread = 0.12;
      } else if (hard) {
        // The miss is capped because the planner's weight of four can push it above 1; one step
        // goes down by 0.5 at most.
        guess = std::max(0.0, *hard - 0.1 - 0.8 * std::min(hardBy, 0.5));
        spread = 0.12;
      } else {
        // No candidate pointed either way, for example when just the planner won too often. The
        // guess stays and the spread narrows, from 0.2 to 0.14 and then 0.098.
        spread = std::max(0.04, spread * 0.7);
      }
    }
    LevelOutcome lo;
    lo.level = level;
    lo.tried = static_cast<int>(tried.size());
    std::size_t pick = 0;
    if (chosen) {
      pick = *chosen;
    } else {
      lo.met = false;
      // Compares over the bots each candidate has met, and the earlier one wins a tie. There is at
      // least one candidate, since ParseCurve refuses a count below 1.
      for (std::size_t k = 1; k < tried.size(); ++k)
        if (Distance(target, tried[k]) < Distance(target, tried[pick])) pick = k;
      // The kept candidate is reported with every bot of the curve.
      for (const auto& bot : Stages(curve))
        if (!tried[pick].runs.count(bot) && !play({pick}, bot)) return 1;
    }
    Candidate& best = tried[pick];
    // A breather does not move the estimate, so the next level picks up from the hardness before
    // it.
    if (!target.breather) estimate = best.d;
    lo.board = best.board.name;
    lo.shape = best.board.shape;
    lo.d = best.d;
    lo.runs = best.runs;
    for (auto& [bot, runs] : lo.runs)
      for (auto& r : runs) r.record = level;  // it played as the level after the tutorials in its own assets
    if (c.progress) {
      std::string rates;
      for (const auto& bot : Stages(curve)) rates += " " + bot + " " + Fixed(best.Rate(bot), 2);
      // The escape code clears the rest of the progress line, which is longer than some of these
      // messages.
      err << "\r\x1b[Klevel " << level << ": " << best.board.name << " (" << best.board.shape << ", "
          << best.board.links.size() << " shelves)" << rates << (lo.met ? "" : " MISSED") << ", " << tried.size()
          << " candidates\n";
    }
    outcomes.push_back(lo);
    // Records, game scenes, locks and outcomes grow together, one entry per level, as the later
    // steps find them by position.
    records.push_back(best.record);
    if (firstPlainGoal == 0) firstPlainGoal = static_cast<int>(best.record.goal);
    gameScenes.push_back(SceneOf(best.board.name));
    highestLock.push_back(HighestLock(json::parse(best.board.layout.dump())));
    boards.push_back(best.board);
    std::error_code ec;
    // The folders go after each level, as each holds a copy of the game's content.
    for (const auto& cand : tried) fs::remove_all(cand.dir, ec);
  }
  if (c.progress) err << "\n";

  // The set, in the game's formats.
  std::vector<const GeneratedBoard*> boardPtrs;
  // Pointers are taken only now that the list is complete; growing it would have moved the boards.
  for (const auto& b : boards) boardPtrs.push_back(&b);
  const fs::path outDir(o.outDir);
  if (!WriteFile(outDir / "LevelDataList.json", LevelListText(records), error) ||
      !WriteFile(outDir / (c.sceneSettingsName + ".json"), SceneSettingsText(c, gameScenes), error)) {
    err << "shelfsort generate: " << error << "\n";
    return 1;
  }
  for (const GeneratedBoard* b : boardPtrs)
    if (!WriteFile(outDir / "boards" / (b->name + ".json"), BoardText(*b), error)) {
      err << "shelfsort generate: " << error << "\n";
      return 1;
    }
  std::error_code ec;
  fs::create_directories(outDir / "boards", ec);
  // When the set is written into the game's own folder, the kept boards are already in place, and
  // copying a file onto itself fails.
  const bool sameFolder = fs::equivalent(outDir, c.baseAssets, ec);
  if (!sameFolder) {
    for (const auto& name : keptBoards) {
      fs::copy_file(fs::path(c.baseAssets) / "boards" / (name + ".json"), outDir / "boards" / (name + ".json"),
                    fs::copy_options::overwrite_existing, ec);
      if (ec) {
        err << "shelfsort generate: cannot copy the board \"" << name << "\": " << ec.message() << "\n";
        return 1;
      }
    }
    fs::copy_file(fs::path(c.baseAssets) / "DifficultyData.json", outDir / "DifficultyData.json",
                  fs::copy_options::overwrite_existing, ec);
  }
  // Read back through the game's readers and rules.
  const std::string check = (fs::path(c.scratch) / "set").string();
  // The written set has only its own files, while the readers need the rest of the content, so a
  // complete folder is put together for validation and for playing the kept levels.
  if (!MakeAssets(c, check, records, gameScenes, boardPtrs, keptBoards, c.baseAssets, error)) {
    err << "shelfsort generate: " << error << "\n";
    return 1;
  }
  const auto faults = ValidateSet(check);
  // The kept levels are simulated too, for the report, in the set as written.
  {
    std::vector<SimJob> jobs;
    for (int level = 1; level <= curve.keep; ++level) {
      // The owner is the position in the outcomes, where the kept levels come first.
      auto more = JobsForAll(curve, check, level, static_cast<std::size_t>(level - 1));
      jobs.insert(jobs.end(), more.begin(), more.end());
    }
    c.stage = "kept levels 1-" + std::to_string(curve.keep);
    auto runs = Simulate(c, jobs, totalLevels, totalLevels, error);
    if (c.progress) err << "\n";
    if (!runs) {
      err << "shelfsort generate: " << error << "\n";
      return 1;
    }
    for (std::size_t i = 0; i < jobs.size(); ++i) outcomes[jobs[i].owner].runs[jobs[i].bot].push_back((*runs)[i]);
  }
  for (const auto& f : faults) err << "shelfsort generate: the written set breaks a content rule: " << f << "\n";
  const std::string reportDir = o.reportDir.empty() ? (outDir / "report").string() : o.reportDir;
  // ContentDigest takes no folder, so the assets path points at the set just for this call.
  engine::Application::SetAssetsPath(check);
  const std::string digest = ContentDigest();
  engine::Application::SetAssetsPath(c.baseAssets);
  if (!WriteReports(curve, outcomes, reportDir, digest, LevelSetDigest(check), error)) {
    err << "shelfsort generate: " << error << "\n";
    return 1;
  }
  const int missed = PrintCurve(curve, outcomes, out);
  out << "generate: " << o.levels << " levels (" << curve.keep << " kept, " << (o.levels - curve.keep)
      << " generated) written to " << o.outDir << "; " << c.runsDone << " runs; report in " << reportDir
      << " (generate.json, curve.html, balance.json/.csv/.html)\n";
  if (missed > 0)
    out << "generate: " << missed << " levels missed their band within " << curve.candidates
        << " candidates each (marked MISSED; the nearest candidate was kept)\n";
  if (!faults.empty()) return 1;
  return missed > 0 ? 1 : 0;
}

// Measures a set that is already on disk without changing it. Answers 2 when the input cannot be
// used, 1 when playing fails, a level is outside its band or a rule is broken, and 0 otherwise.
int RunCheck(const std::string& dir, const std::string& curvePath, const std::string& reportDir, int jobs,
             bool progress, std::ostream& out, std::ostream& err) {
  Context c;
  c.jobs = jobs;
  c.progress = progress;
  c.err = &err;
  std::string error;
  if (!ReadBase(c, error)) {
    err << "shelfsort generate --check: " << error << "\n";
    return 2;
  }
  auto listText = engine::Files::ReadText((fs::path(dir) / "LevelDataList.json").string());
  auto list = listText ? engine::FromJson<Main::Scripts::Sort::Randomizer::LevelDataListSoFile>(*listText)
                       : engine::JsonResult<Main::Scripts::Sort::Randomizer::LevelDataListSoFile>{};
  if (!list.ok()) {
    err << "shelfsort generate --check: \"" << dir << "\" holds no level list that reads\n";
    return 2;
  }
  const int levels = static_cast<int>(list.value->data.levels.size());
  Curve curve;
  if (!curvePath.empty()) {
    auto text = engine::Files::ReadText(curvePath);
    auto parsed = text ? ParseCurve(*text, levels, error) : std::nullopt;
    // The parser never ran if the file could not be read, so the message is supplied here.
    if (!text) error = "cannot read it";
    if (!parsed) {
      err << "shelfsort generate --check: " << curvePath << ": " << error << "\n";
      return 2;
    }
    curve = *parsed;
  } else {
    // Without a curve file, the targets the set was made for are taken from the report that
    // RunGenerate writes by default into the set's "report" folder.
    const std::string path = (fs::path(reportDir.empty() ? (fs::path(dir) / "report").string() : reportDir) / "generate.json").string();
    auto text = engine::Files::ReadText(path);
    auto parsed = text ? CurveFromReport(*text, error) : std::nullopt;
    if (!parsed) {
      err << "shelfsort generate --check: no curve: give --curve FILE, or keep the generator's report \"" << path << "\"\n";
      return 2;
    }
    curve = *parsed;
  }
  c.scratch = MakeScratchDir();
  const RemovedAtEnd cleanup{c.scratch};
  // The game's content with the set's levels, scenes and boards over it.
  const std::string assets = (fs::path(c.scratch) / "set").string();
  // The game's content comes first and the set goes over it. The game's boards are left out, so a
  // board the set lacks shows up as a fault instead of being filled in from the game.
  if (!CopyTree(c.baseAssets, assets, {"boards"}, error) || !CopyTree(dir, assets, {"report"}, error)) {
    err << "shelfsort generate --check: " << error << "\n";
    return 2;
  }
  const auto faults = ValidateSet(assets);
  for (const auto& f : faults) err << "shelfsort generate --check: the set breaks a content rule: " << f << "\n";
  std::vector<SimJob> sims;
  for (int level = 1; level <= levels; ++level) {
    // Here the levels are played under their real numbers in one shared folder, not one by one as
    // candidates are.
    auto more = JobsForAll(curve, assets, level, static_cast<std::size_t>(level - 1));
    sims.insert(sims.end(), more.begin(), more.end());
  }
  c.stage = "checking " + std::to_string(levels) + " levels";
  // Played as a single step, so the bar stays empty and the count of runs shows the progress.
  auto runs = Simulate(c, sims, 0, 1, error);
  if (progress) err << "\n";
  if (!runs) {
    err << "shelfsort generate --check: " << error << "\n";
    return 1;
  }
  std::vector<LevelOutcome> outcomes(static_cast<std::size_t>(levels));
  // SceneForLevel is given only the level, so the path must point at the set while the boards are
  // looked up, and goes back to the game's content afterwards.
  engine::Application::SetAssetsPath(assets);
  for (int level = 1; level <= levels; ++level) {
    outcomes[static_cast<std::size_t>(level - 1)].level = level;
    outcomes[static_cast<std::size_t>(level - 1)].board = BoardOfScene(content::SceneForLevel(level));
  }
  engine::Application::SetAssetsPath(c.baseAssets);
  for (std::size_t i = 0; i < sims.size(); ++i) outcomes[sims[i].owner].runs[sims[i].bot].push_back((*runs)[i]);
  const int outside = PrintCurve(curve, outcomes, out);
  out << "check: " << levels << " levels, " << outside << " outside their band" << (faults.empty() ? "" : "; the set breaks content rules") << "\n";
  return outside > 0 || !faults.empty() ? 1 : 0;
}

}  // namespace tools
