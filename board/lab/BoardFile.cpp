/*
 * Turns a board's JSON text into a BoardFile and back. ParseBoardFile checks from the outside in
 * and returns at the first problem, with a message and no board. Neighbour names are checked in a
 * second pass, once the names of the shelves are known. Members it does not know do not fail the
 * parse; their names come back beside the board. WriteBoardFile checks nothing itself.
 */
#include "board/lab/BoardFile.h"

#include <cstdint>
#include <set>

#include <nlohmann/json.hpp>

namespace lab {

namespace {
using nlohmann::json;

// Names a shelf in messages, even one that is not an object or has no usable name: index 0 then
// gives "shelf #1", counted from one for the reader.
std::string ShelfLabel(const json& shelf, std::size_t index) {
  if (shelf.is_object() && shelf.contains("name") && shelf["name"].is_string())
    return "shelf \"" + shelf["name"].get<std::string>() + "\"";
  return "shelf #" + std::to_string(index + 1);
}

// Goes by how the number is written: 5 passes, while 5.0 is stored as a floating-point number and
// is refused.
bool IsInt(const json& j) { return j.is_number_integer() || j.is_number_unsigned(); }
}  // namespace

BoardFileResult ParseBoardFile(const std::string& text) {
  json root;
  try {
    root = json::parse(text);
  } catch (const json::exception& e) {
    // Also a number beyond the range of a double (1e400), which the reader reports apart.
    return {std::nullopt, std::string("malformed JSON: ") + e.what()};
  }
  if (!root.is_object()) return {std::nullopt, "malformed board: the file must hold one JSON object"};
  // Collected on the way and handed over only with a board that parsed; an error return drops
  // them.
  std::vector<std::string> passedOver;
  for (const auto& [key, value] : root.items())
    if (key != "matchCount" && key != "shelves") passedOver.push_back("\"" + key + "\"");
  BoardFile board;
  if (root.contains("matchCount")) {
    const json& m = root["matchCount"];
    if (!IsInt(m)) return {std::nullopt, "matchCount must be an integer"};
    if (m.get<long long>() < 1) return {std::nullopt, "matchCount must be at least 1"};
    if (m.get<long long>() > 1000) return {std::nullopt, "matchCount must be at most 1000"};
    // Fits an int, as the value is now known to lie between 1 and 1000.
    board.matchCount = m.get<int>();
  }
  if (!root.contains("shelves") || !root["shelves"].is_array())
    return {std::nullopt, "malformed board: \"shelves\" must be an array"};

  std::set<std::string> names;
  const json& shelves = root["shelves"];
  // Checked before the first shelf is read, so an oversized board is refused whatever its entries
  // hold.
  if (shelves.size() > static_cast<std::size_t>(kMaxShelves))
    return {std::nullopt, "the board has " + std::to_string(shelves.size()) + " shelves; at most " +
                              std::to_string(kMaxShelves) + " are allowed"};
  for (std::size_t i = 0; i < shelves.size(); ++i) {
    const json& s = shelves[i];
    std::string label = ShelfLabel(s, i);
    if (!s.is_object()) return {std::nullopt, label + ": must be an object"};
    for (const auto& [key, value] : s.items())
      if (key != "name" && key != "capacity" && key != "neighbours" && key != "items")
        passedOver.push_back(label + ": \"" + key + "\"");
    // The shelf is a const json, where operator[] on an absent key is undefined behaviour;
    // contains must therefore come first, here and for the members below.
    if (!s.contains("name") || !s["name"].is_string()) return {std::nullopt, label + ": missing name"};
    if (s["name"].get<std::string>().empty()) return {std::nullopt, label + ": empty name"};
    ShelfEntry entry;
    entry.name = s["name"].get<std::string>();
    // The set serves twice: it refuses a repeated name now and answers the neighbour check after
    // the loop.
    if (!names.insert(entry.name).second) return {std::nullopt, label + ": duplicate name"};
    if (!s.contains("capacity") || !IsInt(s["capacity"]))
      return {std::nullopt, label + ": capacity must be an integer"};
    // Compared unsigned first, so that a number beyond the signed range is judged before the
    // conversion below. A capacity of 65 ends here; -1 is stored as signed, skips this test and
    // fails the next one.
    if (s["capacity"].is_number_unsigned() && s["capacity"].get<std::uint64_t>() > static_cast<std::uint64_t>(kMaxCapacity))
      return {std::nullopt, label + ": capacity " + s["capacity"].dump() + " is out of range (1 to 64)"};
    long long cap = s["capacity"].get<long long>();
    if (cap < kMinCapacity || cap > kMaxCapacity)
      return {std::nullopt, label + ": capacity " + s["capacity"].dump() + " is out of range (1 to 64)"};
    entry.capacity = static_cast<int>(cap);
    if (s.contains("neighbours")) {
      if (!s["neighbours"].is_array()) return {std::nullopt, label + ": neighbours must be an array of names"};
      // Only finds repeats; the order of the file is kept in entry.neighbours.
      std::set<std::string> listed;
      for (const json& n : s["neighbours"]) {
        if (!n.is_string()) return {std::nullopt, label + ": neighbours must be an array of names"};
        const std::string name = n.get<std::string>();
        if (name.empty()) return {std::nullopt, label + ": a neighbour has an empty name"};
        if (!listed.insert(name).second)
          return {std::nullopt, label + ": neighbour \"" + name + "\" is listed twice"};
        entry.neighbours.push_back(name);
      }
      // Counted after the entries are read, so a list of 17 names with a repeat is reported for
      // the repeat, not for its length.
      if (entry.neighbours.size() > static_cast<std::size_t>(kMaxNeighbours))
        return {std::nullopt, label + ": " + std::to_string(entry.neighbours.size()) + " neighbours; at most " +
                                  std::to_string(kMaxNeighbours) + " are allowed"};
    }
    if (s.contains("items")) {
      if (!s["items"].is_array()) return {std::nullopt, label + ": items must be an array of colours"};
      std::vector<int> items;
      for (const json& c : s["items"]) {
        // Lets fractions through to the range test, which takes whole numbers alone: 1.5 is then
        // reported as a colour outside 0 to 6, while "red" is refused here.
        if (!c.is_number()) return {std::nullopt, label + ": items must be integers from 0 to 6"};
        // Compared as written: a huge unsigned number must not wrap into the range.
        const bool inRange = (c.is_number_unsigned() && c.get<std::uint64_t>() <= 6) ||
                             (c.is_number_integer() && c.get<long long>() >= 0 && c.get<long long>() <= 6);
        if (!inRange) return {std::nullopt, label + ": colour " + c.dump() + " is outside 0 to 6"};
        items.push_back(static_cast<int>(c.get<long long>()));
      }
      // Zeros count as well, since an entry stands for a slot: [1, 0, 0] needs a capacity of at
      // least 3.
      if (static_cast<int>(items.size()) > entry.capacity)
        return {std::nullopt, label + ": " + std::to_string(items.size()) + " items are more than its capacity " +
                                  std::to_string(entry.capacity)};
      // An empty list still sets the optional, which keeps it apart from a shelf with no items
      // member; WriteBoardFile preserves the difference.
      entry.items = std::move(items);
    }
    board.shelves.push_back(std::move(entry));
  }
  // Needs the full set of names, because a shelf may list one that comes later in the file: S1 can
  // name S3. A shelf's own name is in the set too, so the test for itself has to be separate.
  for (const ShelfEntry& s : board.shelves)
    for (const std::string& n : s.neighbours) {
      if (!names.count(n)) return {std::nullopt, "shelf \"" + s.name + "\": unknown neighbour \"" + n + "\""};
      if (n == s.name) return {std::nullopt, "shelf \"" + s.name + "\": lists itself as a neighbour"};
    }
  return {std::move(board), {}, std::move(passedOver)};
}

// Uses ordered_json so that members come out in the order they are set here, and dump() without an
// indent gives a single line. The neighbours are written even when empty, items only when set.
// dump() throws on a string that is not valid UTF-8, which matters for a board built in code
// rather than parsed.
std::string WriteBoardFile(const BoardFile& board) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  out["matchCount"] = board.matchCount;
  nlohmann::ordered_json shelves = nlohmann::ordered_json::array();
  for (const ShelfEntry& s : board.shelves) {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["name"] = s.name;
    j["capacity"] = s.capacity;
    j["neighbours"] = s.neighbours;
    if (s.items) j["items"] = *s.items;
    shelves.push_back(std::move(j));
  }
  out["shelves"] = std::move(shelves);
  return out.dump();
}

// The limits, the default and the colour range are typed into this text by hand. A change to
// kMaxShelves, kMaxNeighbours or the capacity bounds has to be repeated here, and for the capacity
// also in the "1 to 64" messages of ParseBoardFile.
const char* BoardFileHelp() {
  return R"(Board file (JSON):
  {
    "matchCount": 5,
    "shelves": [
      {"name": "S1", "capacity": 6, "neighbours": ["S2", "S3"], "items": [1, 1, 2, 0, 0, 0]},
      {"name": "S2", "capacity": 5, "neighbours": ["S1"], "items": [2, 2]},
      {"name": "S3", "capacity": 4, "neighbours": ["S1"]}
    ]
  }
  matchCount   optional, default 5, at least 1: items of one colour in one node that clear
  name         unique per shelf, not empty; at most 200 shelves
  capacity     1 to 64: the node on the shelf gets that many slots
  neighbours   names of other shelves, each once, at most 16, in order (the relation need not be
               symmetric)
  items        optional: the node on the shelf, slot by slot, as colours
               0 empty, 1 Red, 2 Blue, 3 Green, 4 Yellow, 5 Purple, 6 Orange;
               slots past the listed ones are empty; a shelf without items holds no node
A member not listed here (a misspelt "neighbors") is read past with a warning on standard error.
Nodes are registered in shelf order; a node's neighbours are the nodes on its listed neighbour
shelves, in the listed order. An invalid file or command line gets one line on standard error and
exit code 2; a play cut short by --seconds says so on standard error and exits with 3.
)";
}

}  // namespace lab
