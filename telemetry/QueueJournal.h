#pragma once
// The persisted request queue as an append-only journal in the data directory: one line per
// record, each carrying a checksum of itself.
//
//   <16 hex digits> H 1 <next id> <dropped>        first line, written only with the whole file
//   <16 hex digits> A <id> <request JSON>          a report joined the queue
//   <16 hex digits> D <id>                         it was delivered
//   <16 hex digits> X <id>                         it was dropped (counted)
//
// A report costs one line when it is made and one when it leaves, whatever the queue holds. Lines
// gather in memory and go to the file in one append when the owner flushes (at a frame's end); the
// file is rewritten whole (atomically) only to create it, to migrate the older single
// JSON document, after a torn or unreadable line, and when the lines pass twice the living (plus a
// margin), which spreads to O(1) per line. Reading drops a torn or unreadable line, and a report whose D or X line
// reached the file never comes back.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "telemetry/models/OrvoRequest.h"

namespace OrvoSDK {

class QueueJournal {
 public:
  struct Entry {
    uint64_t id = 0;
    DataModels::OrvoRequest request;
  };
  // What a journal's text holds.
  struct Contents {
    std::vector<Entry> waiting;  // in the order they joined
    uint64_t nextId = 1;
    int64_t dropped = 0;
    std::size_t records = 0;   // lines after the header
    std::size_t damaged = 0;   // torn or unreadable lines left out
  };

  explicit QueueJournal(std::string fileName) : fileName_(std::move(fileName)) {}

  // Nothing: no file, or one that is not a journal (the older format, or not readable at all).
  static std::optional<Contents> Parse(const std::string& text);
  // True when `text` begins as a journal does (used to tell it from the older format).
  static bool LooksLikeJournal(const std::string& text);

  // Reads the file once and takes over from it. A file in another format is left for the caller
  // (`Migrate` replaces it).
  enum class Found { Nothing, Journal, OtherFormat };
  Found Open(std::vector<Entry>& waiting);
  // Replaces the file with a journal holding `requests` (given ids in order) and what is pending.
  bool Migrate(const std::vector<DataModels::OrvoRequest>& requests, std::vector<uint64_t>& ids);

  uint64_t Add(const DataModels::OrvoRequest& request);  // the new report's id
  void Remove(uint64_t id);                               // delivered
  void Drop(uint64_t id);                                 // dropped; 0 counts one never written here
  // Writes what is pending; with `durable`, also what earlier writes left unsynced. False when the
  // file could not be written: what is pending stays and goes with the next flush.
  bool Flush(bool durable);

  // Nothing to write and nothing to wait for.
  bool Idle() const { return pending_.empty() && !unsynced_ && !rewrite_; }
  int64_t Dropped() const { return dropped_; }

 private:
  std::string Path() const;
  std::string Header() const;
  void Line(const std::string& payload);
  bool Rewrite();
  std::string fileName_;
  std::unordered_set<uint64_t> live_;
  std::string pending_;      // lines not yet in the file
  uint64_t nextId_ = 1;
  int64_t dropped_ = 0;
  std::size_t records_ = 0;  // lines in the file after the header, and pending
  bool unsynced_ = false;
  bool rewrite_ = false;     // the file must be written whole before anything is added to it
  bool blocked_ = false;     // the file could not be read, so it is never written
};

}  // namespace OrvoSDK
