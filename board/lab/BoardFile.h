#pragma once
// The designers' board file: shelves with names, capacities, neighbour lists and optional node
// contents, read and written as JSON.
#include <optional>
#include <string>
#include <vector>

namespace lab {

struct ShelfEntry {
  std::string name;
  int capacity = 0;
  std::vector<std::string> neighbours;
  std::optional<std::vector<int>> items;  // the node on the shelf, slot by slot; 0 is an empty slot
};

struct BoardFile {
  int matchCount = 5;
  std::vector<ShelfEntry> shelves;
};

struct BoardFileResult {
  std::optional<BoardFile> board;
  std::string error;  // one line naming the shelf and the problem
  // Members the format does not have, read past ("shelf \"S3\": \"neighbors\""): a misspelt name
  // plays its default, so the designer is told.
  std::vector<std::string> passedOver;
};

constexpr int kMinCapacity = 1;
constexpr int kMaxCapacity = 64;
// Far beyond any board the game shows, and small enough that a search pass ends in reasonable time.
constexpr int kMaxShelves = 200;
constexpr int kMaxNeighbours = 16;

BoardFileResult ParseBoardFile(const std::string& text);
std::string WriteBoardFile(const BoardFile& board);
// The format, for --help.
const char* BoardFileHelp();

}  // namespace lab
