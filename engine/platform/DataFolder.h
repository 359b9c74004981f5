#pragma once
// The persistent data folder: where the prefs store and the game's files live, and how a whole file
// reaches it safely. A plain folder on the desktop; in a page, a folder whose contents are kept in
// the browser's storage (IndexedDB) and brought back at the next visit.
#include <string>

namespace engine::platform {

class DataFolder {
 public:
  // The folder used when none is given (--data-dir).
  static std::string DefaultPath();
  // Readies a folder, once per folder in a run: made when missing, and what a run that ended in the
  // middle of a write left behind is removed. Failures surface where files are written.
  static void Prepare(const std::string& path);
  // False when what is written will not outlast this run (a browser that refuses storage): the
  // prefs store then plays on in memory and tells the player, as for a folder it cannot write.
  static bool Lasting();
  // A whole-file write: temporary file, flush, rename; a crash leaves the old file or the new one.
  // False with `error` set when it could not be written (the old file is then untouched).
  static bool WriteFileAtomic(const std::string& path, const std::string& text, std::string& error);
  // Adds `text` at the end of the file (made if absent); with `durable` it is on disk when this
  // returns. False with `error` set; part of `text` may then have been added.
  static bool AppendFile(const std::string& path, const std::string& text, bool durable, std::string& error);
  // Renames, never replacing an existing file; false with errno set otherwise (EEXIST: name taken).
  static bool MoveNoReplace(const std::string& from, const std::string& to);
  // What was written so far is to reach lasting storage now. Called once per prefs write outside a
  // batch, once at the end of each batch, after each whole-file write and each durable append. The desktop's writes are
  // lasting when they return (nothing to do); a page syncs its folder to IndexedDB once here.
  static void SyncNow();
  // A new, empty folder named "<prefix>-XXXXXX" for data that must not outlast the run (a replay's, a
  // balancing run's): in memory where the system has a memory-backed folder and TMPDIR is not set,
  // else under the temporary folder; "" when none could be made.
  static std::string NewScratchFolder(const std::string& prefix);
  // `path` lies in a folder NewScratchFolder made in this process. What is written there is thrown
  // away after the run, so it need not survive a crash of the system: no write there waits for the
  // disk (it still survives the process being killed). Everything else stays durable.
  static bool IsScratch(const std::string& path);
};

}  // namespace engine::platform
