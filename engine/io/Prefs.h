#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The prefs store: integers, floats and texts by key, kept in SQLite ("prefs.sqlite3") in the
// persistent data directory. A write is durable when it returns. If the directory cannot be written,
// the store logs an error once and keeps working in memory for the rest of the run.
// One stored value as text (floats written so that they read back exactly).
struct PrefEntry {
  enum class Kind { Int, Float, Text };
  std::string key;
  Kind kind = Kind::Int;
  std::string text;
};

class PlayerPrefs {
 public:
  static int GetInt(std::string_view key, int defaultValue = 0);
  static void SetInt(std::string_view key, int value);
  static float GetFloat(std::string_view key, float defaultValue = 0.0f);
  static void SetFloat(std::string_view key, float value);
  static std::string GetString(std::string_view key, std::string_view defaultValue = "");
  static void SetString(std::string_view key, std::string_view value);
  static bool HasKey(std::string_view key);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();
  // Every stored value, by key order (to carry a player's state into a replay).
  static std::vector<PrefEntry> All();
  // Stores an entry of All(); false when its text does not read as its kind.
  static bool Set(const PrefEntry& entry);
  // Nothing to do: every write is already durable. Kept for callers written for engines that buffer.
  static void Save() {}

  // Writes that belong together (a win: the level counters and the reward) commit as one: every
  // write made while a Batch lives becomes durable when the outermost Batch ends, all or nothing.
  class Batch {
   public:
    Batch();
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;
  };

  // Closes the store; the next call opens it again under the current data directory.
  static void Close_();
  static bool InMemory_();
};

}  // namespace engine
