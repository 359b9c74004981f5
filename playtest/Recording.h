#pragma once
// Record and replay of a session. A recording is a JSON-lines file: a header (format, game
// version, seed, starting level, digests of the content assets and of the starting prefs, and the
// prefs themselves), then one line per frame (its time step and the raw input calls made before
// it), and every kCheckpointEvery frames a checkpoint of the board model, and a closing line with the
// counts of frames and checkpoints (without it the recording is incomplete). A replay feeds the same
// steps and input to a fresh game with the same seed and prefs and compares every checkpoint.
#include <cstdint>
#include <fstream>
#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Input.h"
#include "engine/io/Prefs.h"

namespace tools {

inline constexpr int kRecordingFormat = 1;
inline constexpr int kCheckpointEvery = 60;

// The model at one moment, as named fields in a fixed order ("shelf Shelf_2" -> "RRB.."), so that
// a difference can be named.
struct BoardState {
  std::vector<std::pair<std::string, std::string>> fields;
  std::uint64_t Digest() const;
};
BoardState CaptureBoard();
// The first difference between a recorded and a replayed state, in words; empty when equal.
std::string DescribeDifference(const BoardState& recorded, const BoardState& replayed);

// Digests (hex) of every file under the assets folder, and of a set of prefs.
std::string ContentDigest();
// Of the files under `folder` that `keep` takes (by their path inside it, with "/").
std::string FilesDigest(const std::string& folder, const std::function<bool(const std::string&)>& keep);
std::string PrefsDigest(const std::vector<engine::PrefEntry>& prefs);

struct RecordingHeader {
  int format = kRecordingFormat;
  std::string game;
  unsigned seed = 1;
  int level = 1;
  int screenWidth = 720, screenHeight = 1280;
  std::string content;
  std::string prefsDigest;
  std::vector<engine::PrefEntry> prefs;
};

struct RecordedFrame {
  int frame = 0;
  float dt = 0.0f;
  int screenWidth = 0, screenHeight = 0;  // 0: the screen as it was; else the size it became
  std::vector<engine::RawInput> input;
};

struct Recording {
  RecordingHeader header;
  std::vector<RecordedFrame> frames;
  std::map<int, BoardState> checkpoints;  // by frame
};

// Reads a recording; on failure answers nothing and sets `error` to one line saying why.
std::optional<Recording> ReadRecording(const std::string& path, std::string& error);
// The lines of a recording, checked, without the check of its content digest against this game's
// (`name` goes into the error).
std::optional<Recording> ParseRecording(std::istream& in, const std::string& name, std::string& error);

// Writes the session as it is played: attach before the game starts (so the header's prefs are the
// starting ones), detach (or destroy) when it ends.
class Recorder {
 public:
  Recorder() = default;
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;
  ~Recorder() { Stop(); }

  // False, with `error` set, when the file cannot be written.
  bool Start(const std::string& path, unsigned seed, std::string& error);
  void Stop();
  bool Recording() const { return stage_ != 0; }
  int FramesWritten() const { return frames_; }

 private:
  void OnFrame();
  std::ofstream out_;
  std::string path_;
  std::vector<engine::RawInput> pending_;
  engine::EventToken inputToken_ = 0, focusToken_ = 0;
  int stage_ = 0;
  int frames_ = 0;
  int screenWidth_ = 0, screenHeight_ = 0;  // the size the last written pixels were read on
  int checkpoints_ = 0;
};

// Drives a fresh game from a recording, frame by frame, checking each checkpoint.
class Replayer {
 public:
  explicit Replayer(Recording recording) : rec_(std::move(recording)) {}
  Replayer(const Replayer&) = delete;
  Replayer& operator=(const Replayer&) = delete;
  ~Replayer();

  // Restores the starting prefs (into the current data directory), seeds the generator and starts
  // the game as a launch does.
  void Begin();
  // Feeds the next frame's input and answers its time step; false when the recording has ended or
  // a checkpoint differed.
  bool Next(float& dt);
  int FramesPlayed() const { return played_; }
  int TotalFrames() const { return static_cast<int>(rec_.frames.size()); }
  const RecordingHeader& Header() const { return rec_.header; }
  // The screen the session was played on from its first frame: the header's, or the size the
  // window took as it opened.
  std::pair<int, int> FirstScreen() const;
  bool Mismatched() const { return !mismatch_.empty(); }
  const std::string& Mismatch() const { return mismatch_; }

 private:
  void OnFrame();
  Recording rec_;
  std::size_t next_ = 0;
  int played_ = 0;
  int stage_ = 0;
  std::string mismatch_;
};

// Runs the frames of a replay (a window at the recorded pace, say); answers an exit code.
using ReplayDriver = std::function<int(Replayer&)>;
// `--replay FILE`: exit 0 "replay matched, N frames", 1 naming the first differing checkpoint, 2
// when the recording is refused. Frames run headless unless a driver is given.
int RunReplay(const std::string& path, std::ostream& out, std::ostream& err, const ReplayDriver& drive = {});

// Every scene registered (the level boards, the shell's, the hex boards).
void RegisterScenes();
// How a launch starts the game: every scene registered, then the splash (shared by main and replay).
void StartGame();

}  // namespace tools
