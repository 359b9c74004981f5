#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The prefs store: integers, floats and texts by key, kept in SQLite ("prefs.sqlite3") in the
// persistent data directory. A write is durable when it returns. Nothing stored is ever thrown away:
// - a damaged file (or one that is not a store) is renamed "prefs.sqlite3.corrupt-YYYYMMDD-HHMMSS"
//   (UTC; with its -wal and -shm files) and a fresh store is started with every value still known;
// - a file that can be read but not written is read, and the run keeps its values in memory;
// - a directory that cannot be written leaves the run in memory.
// Each logs once (error, or a warning for the read-only file) and leaves a notice for the player.
// Log lines are raised only once the store is whole again, so a log handler may write a pref.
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
  // A Batch left by an exception undoes its own writes, in memory and on disk (an inner one only
  // its own; the outer goes on), and logs a warning: a half-made win or purchase is never kept.
  class Batch {
   public:
    Batch();
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    int uncaught_;  // exceptions in flight when it began
  };

  // One line for the player when the store could not keep their progress as it was; "" otherwise.
  static constexpr const char* kNoticeDamaged = "Save data was damaged: a new save was started.";
  static constexpr const char* kNoticeNotSaved = "Progress can't be saved on this device right now.";
  static std::string Notice_();
  // The player has seen the notice.
  static void DismissNotice_();
  // Every line logged in this run about the store's condition (damaged, unwritable, full), for a
  // run whose log is not shown (a headless bot run prints them at its end).
  static std::vector<std::string> Problems_();

  // Closes the store; the next call opens it again under the current data directory.
  static void Close_();
  static bool InMemory_();
};

}  // namespace engine
