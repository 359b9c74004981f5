/*
 * Turns a level list given as text or JSON into one that keeps the level rules, or refuses it as a
 * whole. Text is parsed to JSON, JSON to records, and Accept runs Validate on them; a failure at
 * any stage is logged under the source's name and ends in no list. ValidateBoards is a separate
 * check of the records against the boards they are played on, and the reading path does not call
 * it. BuiltInList makes a small list in code, with nothing to load.
 */
#include "level/LevelDataReader.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <utility>

#include "engine/core/Log.h"
#include "engine/io/Json.h"

namespace Main::Scripts::Sort::Randomizer {

namespace {

// A range test, which holds only while the colours are numbered without gaps from Red to Orange.
// The value may come straight from a file and match no enumerator.
bool KnownColour(NodeItemType type) {
  const auto v = static_cast<int>(type);
  return v >= static_cast<int>(NodeItemType::Red) && v <= static_cast<int>(NodeItemType::Orange);
}

std::string RecordName(std::size_t index, const LevelData& level) {
  return "level record " + std::to_string(index) + " (levelIndex " + std::to_string(level.levelIndex) + ")";
}

// The stream drops trailing zeros, so a goal of 30 reads "30" and not the "30.000000" of
// std::to_string.
std::string Number(float value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

// Adds one fault for each broken rule instead of stopping at the first, so a single pass names
// them all. No test may therefore count on an earlier one having passed.
void CheckLevel(std::size_t index, const LevelData& level, const DifficultyDataSo& difficultyData,
                std::vector<std::string>& faults) {
  const std::string name = RecordName(index, level);
  auto fault = [&](const std::string& rule) { faults.push_back(name + ": " + rule); };

  // Written so that NaN fails too.
  if (!(level.goal > 0.0f) || !std::isfinite(level.goal))
    fault("goal must be greater than 0 (goal " + Number(level.goal) + ")");
  if (!difficultyData.FindRow(level.difficulty))
    fault("difficulty " + std::to_string(static_cast<int>(level.difficulty)) + " has no row in the difficulty table");
  if (level.minItemCount > level.maxItemCount)
    fault("minItemCount " + std::to_string(level.minItemCount) + " is above maxItemCount " +
          std::to_string(level.maxItemCount));
  // The count is drawn from [min, max) (min when they are equal): below 1 a node may come empty,
  // and holders refilled with empty nodes never end the level.
  if (level.minItemCount < 1)
    fault("minItemCount " + std::to_string(level.minItemCount) + " is below 1: generated nodes would hold no item");
  // The bound is exclusive, hence the 1 taken off: counts drawn from 2 to 5 give at most 4 items.
  if (level.maxItemCount - 1 > LevelDataReader::MaxNodeItems)
    fault("maxItemCount " + std::to_string(level.maxItemCount) + " allows nodes of more than " +
          std::to_string(LevelDataReader::MaxNodeItems) + " items, more than any shelf holds");
  if (level.creatableItemTypes.empty()) fault("creatableItemTypes is empty: no colour can be generated");
  for (auto type : level.creatableItemTypes)
    if (!KnownColour(type))
      fault("creatableItemTypes holds the unknown colour value " + std::to_string(static_cast<int>(type)));
  // Only too few entries are a fault. Further ones are accepted, since the holders take theirs by
  // index from the front.
  if (level.stationaryData.size() < static_cast<std::size_t>(LevelDataReader::HolderCount))
    fault("stationaryData has " + std::to_string(level.stationaryData.size()) + " entries, fewer than the " +
          std::to_string(LevelDataReader::HolderCount) + " holders");
  for (std::size_t i = 0; i < level.stationaryData.size(); ++i) {
    for (auto type : level.stationaryData[i].items)
      if (!KnownColour(type))
        fault("stationaryData[" + std::to_string(i) + "] holds the unknown colour value " +
              std::to_string(static_cast<int>(type)));
    const auto n = level.stationaryData[i].items.size();
    if (n > static_cast<std::size_t>(LevelDataReader::MaxNodeItems))
      fault("stationaryData[" + std::to_string(i) + "] has " + std::to_string(n) + " items, more than any shelf holds (" +
            std::to_string(LevelDataReader::MaxNodeItems) + ")");
  }
}

}  // namespace

std::vector<std::string> LevelDataReader::Validate(const LevelDataList& list, const DifficultyDataSo& difficultyData) {
  std::vector<std::string> faults;
  // Returns at once, because an empty list has no plain record either and would also be reported
  // as all tutorials.
  if (list.levels.empty()) {
    faults.emplace_back("the level list is empty");
    return faults;
  }
  bool anyPlain = false;
  for (std::size_t i = 0; i < list.levels.size(); ++i) {
    CheckLevel(i, list.levels[i], difficultyData, faults);
    anyPlain = anyPlain || !list.levels[i].isTutorial;
  }
  // Past the list's end the tutorials are dropped; nothing would be left to play.
  if (!anyPlain) faults.emplace_back("every level record is a tutorial");
  return faults;
}

// Goes by level number and not by record, because past the list's end the same record comes up
// again with another number and perhaps another board. Without a board callback or any record
// there is nothing to compare, and the result is empty.
std::vector<std::string> LevelDataReader::ValidateBoards(const LevelDataList& list, const BoardOfLevel& boardOfLevel,
                                                         int lastLevel) {
  std::vector<std::string> faults;
  if (!boardOfLevel || list.levels.empty()) return faults;
  // Past the end the tutorials leave the list and the rest cycle (as the reference manager picks them).
  std::vector<std::size_t> plain;
  for (std::size_t i = 0; i < list.levels.size(); ++i)
    if (!list.levels[i].isTutorial) plain.push_back(i);
  const int n = static_cast<int>(list.levels.size());
  // Each record is checked at least once, even when lastLevel is below the list's size. With
  // tutorials only, the run ends at n, which keeps the modulo below from dividing by zero.
  const int last = std::max(n, plain.empty() ? n : lastLevel);
  for (int number = 1; number <= last; ++number) {
    // With five records of which the first two are tutorials, plain is 2, 3, 4. Level 6 then takes
    // plain[5 % 3], record 4, and level 7 takes plain[6 % 3], record 2.
    const std::size_t i = number <= n ? static_cast<std::size_t>(number - 1)
                                      : plain[static_cast<std::size_t>(number - 1) % plain.size()];
    const LevelData& level = list.levels[i];
    const auto board = boardOfLevel(number);
    // A level whose board is not known is passed over without a fault.
    if (!board) continue;
    const std::string name = RecordName(i, level) + " on level " + std::to_string(number) + "'s board";
    // Becomes the larger of the generated and the first contents: maxItemCount 5 gives 4, and a
    // stationary entry of 6 items raises it to 6.
    std::int32_t largestNode = level.maxItemCount - 1;
    for (std::size_t h = 0; h < level.stationaryData.size(); ++h) {
      const auto size = static_cast<std::int32_t>(level.stationaryData[h].items.size());
      largestNode = std::max(largestNode, size);
      if (size > board->largestShelf)
        faults.push_back(name + ": stationaryData[" + std::to_string(h) + "] has " + std::to_string(size) +
                         " items, more than its largest shelf holds (" + std::to_string(board->largestShelf) + ")");
    }
    if (level.maxItemCount - 1 > board->largestShelf)
      faults.push_back(name + ": maxItemCount " + std::to_string(level.maxItemCount) + " allows nodes of " +
                       std::to_string(level.maxItemCount - 1) + " items, more than its largest shelf holds (" +
                       std::to_string(board->largestShelf) + ")");
    // An empty list of open shelves skips this check; it does not count as a board without room.
    if (!board->openAtStart.empty()) {
      // Each shelf counts once, however large it is: for a node of 4 items, capacities 12, 4 and 3
      // give 2.
      const auto fits = std::count_if(board->openAtStart.begin(), board->openAtStart.end(),
                                      [&](std::int32_t capacity) { return capacity >= largestNode; });
      if (fits < HolderCount)
        faults.push_back(name + ": only " + std::to_string(fits) + " shelves open at the start take a node of " +
                         std::to_string(largestNode) + " items; the first " + std::to_string(HolderCount) +
                         " nodes might not all fit");
    }
    // The score that reaches the goal wins the level at once, so a lock at the goal never opens
    // for play either.
    if (board->highestLock >= level.goal)
      faults.push_back(name + ": a shelf locked until score " + Number(board->highestLock) + " is not below the goal " +
                       Number(level.goal) + " and could never open for play");
  }
  return faults;
}

// One fault in one record refuses the entire list. An accepted list is handed back unchanged.
std::optional<LevelDataList> LevelDataReader::Accept(LevelDataList list, const DifficultyDataSo& difficultyData,
                                                     std::string_view source) {
  const auto faults = Validate(list, difficultyData);
  if (faults.empty()) return list;
  for (const auto& f : faults) engine::Debug::LogError("Level data \"" + std::string(source) + "\" refused: " + f);
  return std::nullopt;
}

std::optional<LevelDataList> LevelDataReader::Read(const nlohmann::json& json, const DifficultyDataSo& difficultyData,
                                                   std::string_view source) {
  auto parsed = engine::FromJsonValue<LevelDataList>(json);
  if (!parsed.ok()) {
    engine::Debug::LogError("Level data \"" + std::string(source) + "\" refused: malformed level list: " +
                            parsed.error);
    return std::nullopt;
  }
  return Accept(std::move(*parsed.value), difficultyData, source);
}

// Text that is not JSON ends here; JSON of the wrong shape is refused by the overload this calls,
// and broken level rules by Accept.
std::optional<LevelDataList> LevelDataReader::Read(const std::string& text, const DifficultyDataSo& difficultyData,
                                                   std::string_view source) {
  auto json = engine::ParseJson(text);
  if (!json.ok()) {
    engine::Debug::LogError("Level data \"" + std::string(source) + "\" refused: malformed JSON: " + json.error);
    return std::nullopt;
  }
  return Read(*json.value, difficultyData, source);
}

// Nothing here runs Validate on this list, so an edit must keep the rules by hand: an entry for
// each holder, a goal above 0, known colours, at least one record that is no tutorial, and a
// difficulty that has a row in the table.
LevelDataList LevelDataReader::BuiltInList() {
  using T = NodeItemType;
  LevelData level;
  level.difficulty = Difficulty::Easy;
  level.stationaryData = {{{T::Red, T::Red, T::Blue}}, {{T::Blue, T::Green}}, {{T::Green, T::Red, T::Red}}};
  level.creatableItemTypes = {T::Red, T::Blue, T::Green, T::Yellow};
  level.minItemCount = 2;
  // Exclusive, so generated nodes hold 2 to 4 items.
  level.maxItemCount = 5;
  level.goal = 30.0f;
  level.levelIndex = 1;
  LevelDataList list;
  list.levels.push_back(std::move(level));
  return list;
}

}  // namespace Main::Scripts::Sort::Randomizer
