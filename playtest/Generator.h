#pragma once
// The level generator: level records and board layouts in the game's own formats, searched until the
// bots' simulated win rates meet a designer's curve (`shelfsort generate`), and the check of a set
// against its curve (`shelfsort generate --check`).
#include <cstdint>
#include <iosfwd>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tools {

// A win-rate band, both ends included.
struct WinBand {
  double lo = 0.0, hi = 1.0;
  bool Contains(double rate) const { return rate >= lo - 1e-9 && rate <= hi + 1e-9; }
  // How far a rate lies outside the band (0 inside).
  double Distance(double rate) const { return rate < lo ? lo - rate : (rate > hi ? rate - hi : 0.0); }
};

// What one level of a curve asks for.
struct LevelTarget {
  std::map<std::string, WinBand> bots;  // bot name -> band of its win rate
  bool breather = false;
  std::vector<std::string> shapes;  // families the level's board may come from
  int minShelves = 4, maxShelves = 15;
  int minColours = 3, maxColours = 6;
};

struct Curve {
  std::map<std::string, int> seeds{{"greedy", 16}};  // runs per bot for each candidate
  int candidates = 24;                              // candidates tried per level at most
  int keep = 1;                                     // first levels taken unchanged from the game's content
  std::map<int, LevelTarget> levels;                // by level number, from 1
};

// The families of board shapes and the range of shelf counts each reaches.
const std::vector<std::string>& ShapeNames();
std::pair<int, int> ShelfRange(const std::string& shape);
// The bots the balance runner knows (random, greedy, planner).
const std::vector<std::string>& BotNames();

// Reads a curve for a set of `levels` levels; on failure answers nothing with one line in `error`
// naming the problem (it does not parse, a win rate outside 0 to 1, levels the shapes cannot reach).
std::optional<Curve> ParseCurve(const std::string& text, int levels, std::string& error);
// The curve used without --curve: the tutorial kept, a gentle ramp with breathers.
Curve DefaultCurve(int levels);

// One generated board: its layout as written (board JSON, the game's format) and its neighbour links.
struct GeneratedBoard {
  std::string name, shape;
  nlohmann::ordered_json layout;
  std::vector<std::set<int>> links;  // by shelf index
};

// Deterministic random numbers for the generator (the same on every machine and library).
class GenRandom {
 public:
  explicit GenRandom(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next();
  double Uniform();                 // [0, 1)
  int Int(int lo, int hiInclusive);  // lo when hi < lo
 private:
  std::uint64_t state_;
};

struct BoardParams {
  std::string shape = "grid";
  int rows = 3;
  int columns = 3;       // grid only: 2 or 3
  int locks = 0;         // locked shelves, the farthest first
  int lockCeiling = 20;  // every lock opens below this score
  int presets = 0;       // shelves with a preset node
  int minCapacity = 6, maxCapacity = 7;
  std::vector<int> colours{1, 2, 3};  // for the preset nodes
};
// The board of a family with its parameters (shelf names Shelf1..., neighbour links from its
// trigger boxes, camera framing its rows, the three holders).
GeneratedBoard MakeBoard(const std::string& name, const BoardParams& params, GenRandom& random);
// The shelves of a shape with `rows` rows (0 when the shape has no such size).
int ShelfCount(const std::string& shape, int rows, int columns = 3);
// Which shelves a layout's trigger boxes link, as the game's physics finds them (overlapping boxes).
std::vector<std::set<int>> LinksOfLayout(const nlohmann::json& layout);

// A digest of the level set in an assets folder: its level list, scene settings, difficulty rows and
// boards (what the generator writes), so a report can say which set it describes.
std::string LevelSetDigest(const std::string& assets);

struct GenerateOptions {
  int levels = 120;
  std::uint64_t seed = 1;
  std::string outDir;
  std::string curvePath;  // empty: DefaultCurve
  std::string reportDir;  // empty: <outDir>/report
  int jobs = 0;           // 0: one per core
  bool progress = true;
};

// `shelfsort generate`: 0 when the set is written (and every level met its band), 1 when it is
// written but some levels missed their band (marked), 2 on a usage error or a bad curve.
int RunGenerate(const GenerateOptions& options, std::ostream& out, std::ostream& err);

// `shelfsort generate --check DIR`: re-simulates the set in DIR against its curve (the curve file,
// else the report the generator wrote beside it); 0 when every level is within its band, 1 when one
// left it, 2 on a usage error.
int RunCheck(const std::string& dir, const std::string& curvePath, const std::string& reportDir, int jobs,
             bool progress, std::ostream& out, std::ostream& err);

}  // namespace tools
