/*
 * Records a play session as one JSON object per line and plays it back, checking that the game
 * reaches the same board states. Recorder hooks the engine's Physics stage and its input and focus
 * events, and writes a header, frames, periodic checkpoints and a closing line. ParseRecording
 * refuses text that breaks that order or its digests, and ReadRecording also refuses other
 * content. RunReplay then gives the recording to a Replayer, whose Begin must run before Next,
 * with an engine tick after each Next. Both sides take their state from CaptureBoard, so its field
 * order and text are part of the format.
 */
#include "playtest/Recording.h"

#include "playtest/GameStatics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <istream>
#include <limits>
#include <ostream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "board/Node.h"
#include "board/NodeItem.h"
#include "board/NodeSlot.h"
#include "board/Shelf.h"
#include "board/ShelfManager.h"
#include "content/scenes/GameScene.h"
#include "content/scenes/HexScene.h"
#include "content/ui/ShellScenes.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneQuery.h"
#include "engine/core/Time.h"
#include "engine/io/Files.h"
#include "engine/io/Json.h"
#include "engine/platform/DataFolder.h"
#include "level/BookHolder.h"
#include "level/BookHolderHandler.h"
#include "level/GoalBar.h"
#include "shell/UIManager.h"

namespace tools {

namespace {

namespace sort = Main::Scripts::Sort;
using json = nlohmann::json;

// [width, height] in pixels, each 1 to 16384.
bool ReadScreen(const json& sc, int& width, int& height) {
  // Both sizes are checked before either is stored, so on failure the caller's width and height
  // keep their old values.
  const auto w = sc.is_array() && sc.size() == 2 ? engine::WholeIn(sc[0], 1, 16384) : std::nullopt;
  const auto h = sc.is_array() && sc.size() == 2 ? engine::WholeIn(sc[1], 1, 16384) : std::nullopt;
  if (!w || !h) return false;
  width = static_cast<int>(*w);
  height = static_cast<int>(*h);
  return true;
}

// These two numbers shape every digest below. Changing either makes existing recordings fail their
// prefs, checkpoint and content checks.
constexpr std::uint64_t kFnvBasis = 1469598103934665603ull;
constexpr std::uint64_t kFnvPrime = 1099511628211ull;

// Mixes the bytes into a running hash, so successive calls chain and their order counts. The loop
// variable is unsigned because a byte above 127 in a signed char would be sign-extended and flip
// the upper bits of the hash as well.
void Fnv(std::uint64_t& h, std::string_view bytes) {
  for (unsigned char c : bytes) {
    h ^= c;
    h *= kFnvPrime;
  }
  h ^= 0xff;  // a separator, so that ("ab", "c") and ("a", "bc") differ
  h *= kFnvPrime;
}

std::string Hex(std::uint64_t h) {
  // 16 hex digits and the terminating zero. The padding with zeros gives every digest the same
  // length, and digests are compared as text.
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
  return buf;
}

// The enum value is the index into the text: 1 gives 'R', 2 gives 'B'. The clamp keeps the index
// inside the seven characters, so a value above 6 also reads 'O' and 0 or less reads as a space.
char Letter(sort::NodeItemType t) { return " RBGYPO"[std::clamp(static_cast<int>(t), 0, 6)]; }

// One character per slot in slot order, with '.' for a slot that is missing or holds no item. The
// position in the text is therefore the slot's index, which DescribeDifference uses to name a
// slot.
std::string Slots(const sort::Node* node) {
  std::string s;
  for (const auto& slot : node->nodeSlots) {
    const sort::NodeItem* item = slot ? slot->GetItem() : nullptr;
    s += item ? Letter(item->nodeItemType) : '.';
  }
  return s;
}

// Nine significant digits are enough to tell any two different floats apart, so scores that differ
// slightly also differ in the digest.
std::string FloatText(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
  return buf;
}

// The names stored in input events. KindFromName must stay its exact inverse, since it refuses any
// other name, including the "?" given for a value outside the enum.
const char* KindName(engine::RawInput::Kind k) {
  switch (k) {
    case engine::RawInput::Kind::Key: return "key";
    case engine::RawInput::Kind::Pointer: return "pointer";
    case engine::RawInput::Kind::Position: return "move";
    case engine::RawInput::Kind::Tap: return "tap";
    case engine::RawInput::Kind::Focus: return "focus";
  }
  return "?";
}

std::optional<engine::RawInput::Kind> KindFromName(const std::string& s) {
  if (s == "key") return engine::RawInput::Kind::Key;
  if (s == "pointer") return engine::RawInput::Kind::Pointer;
  if (s == "move") return engine::RawInput::Kind::Position;
  if (s == "tap") return engine::RawInput::Kind::Tap;
  if (s == "focus") return engine::RawInput::Kind::Focus;
  return std::nullopt;
}

// The forms are ["focus", down], ["key", code, down], ["pointer", down, x, y], ["move", x, y] and
// ["tap", x, y]. InputFromJson checks the exact length and order, so the two must change together.
// A move or tap stores no down flag, as its kind decides it on reading.
json InputJson(const engine::RawInput& in) {
  json j = json::array({KindName(in.kind)});
  if (in.kind == engine::RawInput::Kind::Focus) {
    j.push_back(in.down);
  } else if (in.kind == engine::RawInput::Kind::Key) {
    j.push_back(static_cast<int>(in.key));
    j.push_back(in.down);
  } else {
    if (in.kind == engine::RawInput::Kind::Pointer) j.push_back(in.down);
    j.push_back(in.position.x);
    j.push_back(in.position.y);
  }
  return j;
}

// Frame numbers and counts are read as 64-bit values but kept as int, so this bound makes the
// later casts lossless.
constexpr std::int64_t kMaxFrame = std::numeric_limits<int>::max();
constexpr std::int64_t kMaxLevel = 100000;

// Reads what InputJson writes, and answers nothing for a wrong type, an unknown kind, or an
// element too many or too few.
std::optional<engine::RawInput> InputFromJson(const json& j) {
  if (!j.is_array() || j.empty() || !j[0].is_string()) return std::nullopt;
  auto kind = KindFromName(j[0].get<std::string>());
  if (!kind) return std::nullopt;
  engine::RawInput in;
  in.kind = *kind;
  auto number = [&](std::size_t i) { return i < j.size() && j[i].is_number(); };
  auto flag = [&](std::size_t i) { return i < j.size() && j[i].is_boolean(); };
  if (*kind == engine::RawInput::Kind::Focus) {
    if (j.size() != 2 || !flag(1)) return std::nullopt;
    in.down = j[1].get<bool>();
    return in;
  }
  if (*kind == engine::RawInput::Kind::Key) {
    if (j.size() != 3 || !flag(2)) return std::nullopt;
    // The range is checked before the cast, so a damaged file cannot produce a key value at or
    // past Count.
    const auto key = engine::WholeIn(j[1], 1, static_cast<std::int64_t>(engine::KeyCode::Count) - 1);
    if (!key) return std::nullopt;
    in.key = static_cast<engine::KeyCode>(*key);
    in.down = j[2].get<bool>();
    return in;
  }
  // The index of x. A pointer has its flag at 1, so x is at 2 and the whole event has 4 elements;
  // a move or tap has x at 1 and 3 elements.
  std::size_t at = 1;
  if (*kind == engine::RawInput::Kind::Pointer) {
    if (!flag(1)) return std::nullopt;
    in.down = j[1].get<bool>();
    at = 2;
  } else {
    // Not stored in the file: a tap counts as down, a move does not.
    in.down = *kind == engine::RawInput::Kind::Tap;
  }
  if (j.size() != at + 2 || !number(at) || !number(at + 1)) return std::nullopt;
  // Read wide first: a coordinate past the float range would not narrow to one.
  const double x = j[at].get<double>(), y = j[at + 1].get<double>();
  constexpr double kFar = 1e9;  // pixels; far past any screen, well inside a float
  if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > kFar || std::fabs(y) > kFar) return std::nullopt;
  in.position = {static_cast<float>(x), static_cast<float>(y)};
  return in;
}

// These names are written to the header and also hashed by PrefsDigest, so renaming one makes
// older recordings unreadable. ParseRecording compares against the same three words.
const char* PrefKindName(engine::PrefEntry::Kind k) {
  switch (k) {
    case engine::PrefEntry::Kind::Int: return "int";
    case engine::PrefEntry::Kind::Float: return "float";
    case engine::PrefEntry::Kind::Text: return "text";
  }
  return "?";
}

// The fields go out as a list of pairs rather than an object, because this JSON type sorts an
// object's keys and keeps one value per key, while the digest depends on the fields' order.
json CheckpointJson(int frame, const BoardState& state) {
  json fields = json::array();
  for (const auto& [name, value] : state.fields) fields.push_back(json::array({name, value}));
  return json{{"type", "checkpoint"}, {"frame", frame}, {"digest", Hex(state.Digest())}, {"board", fields}};
}

// The plain dump throws on bytes that are not valid UTF-8; here they become replacement
// characters. The indent of -1 keeps the result on one line, which a format read line by line
// needs.
std::string Sanitised(json j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }
}  // namespace

// Names and values are both hashed in order, so a field that is renamed, moved, added or dropped
// changes the digest just as a changed value does.
std::uint64_t BoardState::Digest() const {
  std::uint64_t h = kFnvBasis;
  for (const auto& [name, value] : fields) {
    Fnv(h, name);
    Fnv(h, value);
  }
  return h;
}

// Describes the running game as named texts, in a fixed order: scene, level, score, state,
// shelves, holders. Adding, renaming or reordering a field makes a replay of an older recording
// differ at its first checkpoint. Without a ShelfManager or BookHolderHandler their fields are
// left out rather than written as empty.
BoardState CaptureBoard() {
  BoardState s;
  auto add = [&](std::string name, std::string value) { s.fields.emplace_back(std::move(name), std::move(value)); };
  const engine::Scene* scene = engine::SceneManager::GetActiveScene();
  add("scene", scene ? scene->name() : "");
  add("level", std::to_string(engine::PlayerPrefs::GetInt("CurrentLevel", 1)));
  add("score", FloatText(sort::Goal::GoalBar::CurrentGoal));
  auto* ui = Quarn::Loft::UI::UIManager::Instance();
  // Won is asked before failed, so a UI that reports both counts as won.
  add("state", !ui ? "none" : ui->HasWon() ? "won" : ui->IsContinueOrFailed() ? "failed" : "playing");
  if (auto* m = engine::FindObjectOfType<sort::Shelf::ShelfManager>()) {
    for (const auto& ref : m->Shelves()) {
      const sort::Shelf::Shelf* shelf = ref.Get();
      if (!shelf) continue;
      std::string v;
      // The lock is tested first: a locked shelf shows its score, as in "locked 20", and any node
      // on it is not described.
      if (shelf->isLocked) v = "locked " + std::to_string(shelf->score);
      else if (const sort::Node* n = shelf->ShelfNode()) v = Slots(n);
      else v = "empty";
      add("shelf " + shelf->gameObject()->name, v);
    }
  }
  if (auto* holders = sort::BookHolder::BookHolderHandler::Instance()) {
    for (int i = 0; i < 3; ++i) {
      // The handler counts holders from 0, the field names from 1. A missing holder and one
      // without a node both read "empty".
      const auto* h = holders->GetBookHolder(i);
      const sort::Node* n = h ? h->GetNode() : nullptr;
      add("holder " + std::to_string(i + 1), n ? Slots(n) : "empty");
    }
  }
  return s;
}

// Walks both states by position and describes only the first difference; equal states give an
// empty text. Once names differ at one position the later pairs no longer correspond, so it stops
// there.
std::string DescribeDifference(const BoardState& recorded, const BoardState& replayed) {
  const std::size_t n = std::max(recorded.fields.size(), replayed.fields.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (i >= recorded.fields.size()) return replayed.fields[i].first + ": not in the recording";
    if (i >= replayed.fields.size()) return recorded.fields[i].first + ": missing in the replay";
    const auto& [rn, rv] = recorded.fields[i];
    const auto& [pn, pv] = replayed.fields[i];
    if (rn != pn) return "expected " + rn + ", found " + pn;
    if (rv == pv) continue;
    std::string where = rn;
    // A node's slots on both sides: name the first slot that differs.
    const bool slots = rn.rfind("shelf ", 0) == 0 || rn.rfind("holder ", 0) == 0;
    // Slots are compared only when both texts are plain slot texts. "locked 20" is ruled out by
    // its space, and "empty" by name, since it could be as long as a node with five slots. For
    // example "RRB.." against "RRG.." gives "slot 2", counted from 0.
    if (slots && rv.size() == pv.size() && rv.find(' ') == std::string::npos && rv != "empty" && pv != "empty") {
      for (std::size_t k = 0; k < rv.size(); ++k)
        if (rv[k] != pv[k]) {
          where += " slot " + std::to_string(k);
          break;
        }
    }
    return where + ": recorded \"" + rv + "\", replayed \"" + pv + "\"";
  }
  return "";
}

// Covers every regular file under the assets folder, so changing, adding, removing or renaming any
// of them makes earlier recordings refused by ReadRecording.
std::string ContentDigest() {
  return FilesDigest(engine::Application::assetsPath(), [](const std::string&) { return true; });
}

// Hashes the relative path and text of each file that `keep` accepts; `keep` receives the relative
// path with forward slashes. Errors go to an error code, so a folder that cannot be opened gives
// the digest of no files instead of an exception.
std::string FilesDigest(const std::string& folder, const std::function<bool(const std::string&)>& keep) {
  namespace fs = std::filesystem;
  std::vector<std::string> files;
  std::error_code ec;
  const fs::path root = folder;
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec)) files.push_back(fs::relative(it->path(), root, ec).generic_string());
  // Directory iteration has no guaranteed order, so without the sort the same files could give
  // different digests on two machines.
  std::sort(files.begin(), files.end());
  std::uint64_t h = kFnvBasis;
  for (const auto& f : files) {
    if (!keep(f)) continue;
    Fnv(h, f);
    Fnv(h, engine::Files::ReadText((root / f).string()).value_or(""));
  }
  return Hex(h);
}

// The order of the entries counts, so the header must list the prefs in the order they were
// hashed. The kind is included so that an int "1" and a text "1" differ.
std::string PrefsDigest(const std::vector<engine::PrefEntry>& prefs) {
  std::uint64_t h = kFnvBasis;
  for (const auto& p : prefs) {
    Fnv(h, p.key);
    Fnv(h, PrefKindName(p.kind));
    Fnv(h, p.text);
  }
  return Hex(h);
}


// Reads the whole stream in one pass as a small state machine: a header, then checkpoints and
// frames, then one closing line. The first broken rule ends it with `error` set, and no partial
// recording is returned.
std::optional<Recording> ParseRecording(std::istream& in, const std::string& name, std::string& error) {
  Recording rec;
  std::string line;
  int lineNo = 0;
  bool haveHeader = false, ended = false;
  // Answers nullopt, which converts to the function's own result, so each check can set the
  // message and leave in one statement.
  auto fail = [&](const std::string& why) {
    error = name + " line " + std::to_string(lineNo) + ": " + why;
    return std::nullopt;
  };
  while (std::getline(in, line)) {
    ++lineNo;
    // Blank lines are skipped but already counted, so the line numbers in messages match the file.
    if (line.empty()) continue;
    // With exceptions off, text that does not parse comes back as a discarded value, tested on the
    // next line.
    json j = json::parse(line, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return fail("not a JSON object");
    // Recorder writes frame lines without a type to keep them short, so after the header a missing
    // type means a frame. Before it, a missing type ends in the message about the header.
    const auto type = engine::TextMember(j, "type", haveHeader ? "frame" : "");
    if (!type) return fail("the line's type is not a text");
    if (ended) return fail("a line after the closing line");
    if (!haveHeader) {
      if (*type != "header") return fail("the first line is not a recording header");
      // The version is settled before the other members, so a recording in another format is
      // reported as that and not as lacking some member.
      if (!j.contains("format") || !j["format"].is_number_integer()) return fail("the header has no format version");
      const auto format = engine::WholeIn(j["format"], std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
      if (!format) return fail("the header's format version is out of range");
      rec.header.format = static_cast<int>(*format);
      if (rec.header.format != kRecordingFormat)
        return fail("format version " + std::to_string(rec.header.format) + ", this game reads version " +
                    std::to_string(kRecordingFormat));
      if (!j.contains("seed") || !j.contains("content") || !j["content"].is_string() || !j.contains("prefs") ||
          !j["prefs"].is_array())
        return fail("the header lacks its seed, content digest or prefs");
      // A seed that is there but wrong (-1, a text) is named as such, not as missing.
      const auto seed = engine::WholeIn(j["seed"], 0, 0xffffffffll);
      if (!seed) return fail("the seed is not a whole number from 0 to 4294967295");
      rec.header.seed = static_cast<unsigned>(*seed);
      const auto game = engine::TextMember(j, "game", "");
      const auto prefsDigest = engine::TextMember(j, "prefsDigest", "");
      if (!game || !prefsDigest) return fail("the header's game version or prefs digest is not a text");
      rec.header.game = *game;
      rec.header.prefsDigest = *prefsDigest;
      if (j.contains("level")) {
        const auto level = engine::WholeIn(j["level"], 1, kMaxLevel);
        if (!level) return fail("the header's level is not a whole number from 1 to " + std::to_string(kMaxLevel));
        rec.header.level = static_cast<int>(*level);
      }
      rec.header.content = j["content"].get<std::string>();
      if (j.contains("screen") && !ReadScreen(j["screen"], rec.header.screenWidth, rec.header.screenHeight))
        return fail("the screen size is not two sizes in pixels");
      for (const auto& p : j["prefs"]) {
        if (!p.is_array() || p.size() != 3 || !p[0].is_string() || !p[1].is_string() || !p[2].is_string())
          return fail("a starting pref is not [key, kind, text]");
        // Starts as an int and is corrected below; any name but the three known ones is refused.
        engine::PrefEntry e{p[0].get<std::string>(), engine::PrefEntry::Kind::Int, p[2].get<std::string>()};
        const auto kind = p[1].get<std::string>();
        if (kind == "float") e.kind = engine::PrefEntry::Kind::Float;
        else if (kind == "text") e.kind = engine::PrefEntry::Kind::Text;
        else if (kind != "int") return fail("a starting pref has the unknown kind \"" + kind + "\"");
        rec.header.prefs.push_back(std::move(e));
      }
      // Computed again from the entries as read, so an edited or damaged pref is caught before a
      // replay starts from it.
      if (PrefsDigest(rec.header.prefs) != rec.header.prefsDigest) return fail("the starting prefs do not match their digest");
      haveHeader = true;
      continue;
    }
    if (*type == "checkpoint") {
      const auto frame = engine::WholeMember(j, "frame", 1, kMaxFrame);
      if (!frame || !j.contains("board") || !j["board"].is_array()) return fail("a checkpoint lacks its frame or board");
      // Written before the line of its frame, every kCheckpointEvery frames.
      if (*frame % kCheckpointEvery != 0 || *frame != static_cast<std::int64_t>(rec.frames.size()) + 1)
        return fail("a checkpoint at frame " + std::to_string(*frame) + " out of its place");
      BoardState st;
      for (const auto& f : j["board"]) {
        if (!f.is_array() || f.size() != 2 || !f[0].is_string() || !f[1].is_string())
          return fail("a checkpoint field is not [name, value]");
        st.fields.emplace_back(f[0].get<std::string>(), f[1].get<std::string>());
      }
      const auto digest = engine::TextMember(j, "digest", "");
      // Checked against the fields just read, so a damaged checkpoint is reported here instead of
      // appearing later as a replay that differs.
      if (!digest || *digest != Hex(st.Digest())) return fail("a checkpoint does not match its digest");
      rec.checkpoints[static_cast<int>(*frame)] = std::move(st);
    } else if (*type == "frame") {
      const auto number = engine::WholeMember(j, "f", 1, kMaxFrame);
      if (!number || !j.contains("dt") || !j["dt"].is_number()) return fail("a frame lacks its number or time step");
      RecordedFrame f;
      f.frame = static_cast<int>(*number);
      // Numbers run from 1 without gaps, so frame n sits at index n - 1. Replayer walks the list
      // by index and looks checkpoints up by number, and relies on this.
      if (f.frame != static_cast<int>(rec.frames.size()) + 1) return fail("frames are not numbered in order");
      const double dt = j["dt"].get<double>();
      // Tested as a double, before narrowing to float.
      if (!std::isfinite(dt) || dt < 0.0 || dt > 10.0) return fail("a time step out of range");
      f.dt = static_cast<float>(dt);
      if (j.contains("screen") && !ReadScreen(j["screen"], f.screenWidth, f.screenHeight))
        return fail("frame " + std::to_string(f.frame) + "'s screen size is not two sizes in pixels");
      if (j.contains("in")) {
        if (!j["in"].is_array()) return fail("a frame's input is not a list");
        for (const auto& e : j["in"]) {
          auto raw = InputFromJson(e);
          if (!raw) return fail("an input event that does not read: " + Sanitised(e));
          f.input.push_back(*raw);
        }
      }
      // True when this frame's number is a multiple of the interval. With an interval of 60, 59
      // frames are stored when frame 60 arrives, 59 % 60 is 59, and checkpoint 60 must already be
      // there.
      if (rec.frames.size() % kCheckpointEvery == kCheckpointEvery - 1 &&
          !rec.checkpoints.count(static_cast<int>(rec.frames.size()) + 1))
        return fail("frame " + std::to_string(f.frame) + " has no checkpoint before it");
      rec.frames.push_back(std::move(f));
    } else if (*type == "end") {
      const auto frames = engine::WholeMember(j, "frames", 0, kMaxFrame);
      const auto checkpoints = engine::WholeMember(j, "checkpoints", 0, kMaxFrame);
      if (!frames || !checkpoints) return fail("the closing line lacks its frame or checkpoint count");
      // The counts must match what was read and also each other, by whole division: 130 frames at
      // an interval of 60 need 2 checkpoints.
      if (*frames != static_cast<std::int64_t>(rec.frames.size()) ||
          *checkpoints != static_cast<std::int64_t>(rec.checkpoints.size()) || *checkpoints != *frames / kCheckpointEvery)
        return fail("the closing line counts " + std::to_string(*frames) + " frames and " + std::to_string(*checkpoints) +
                    " checkpoints, the recording holds " + std::to_string(rec.frames.size()) + " and " +
                    std::to_string(rec.checkpoints.size()));
      ended = true;
    } else {
      return fail("unknown line type " + Sanitised(*type));
    }
  }
  if (!haveHeader) {
    // No line to point at: the file holds nothing (or blank lines only).
    error = name + " is empty: no recording header";
    return std::nullopt;
  }
  // Reached when every line was good but the closing one never came.
  if (!ended) {
    error = name + ": incomplete recording (no closing line after " + std::to_string(lineNo) +
            " lines: the session did not end cleanly, or the file was cut)";
    return std::nullopt;
  }
  return rec;
}

std::optional<Recording> ReadRecording(const std::string& path, std::string& error) {
  std::error_code ec;
  // On some systems a directory opens as a stream and fails only when read, which would be
  // reported as an empty recording.
  if (std::filesystem::is_directory(path, ec)) {
    error = "\"" + path + "\" is a directory, not a recording";
    return std::nullopt;
  }
  std::ifstream in(path);
  if (!in) {
    error = "cannot read \"" + path + "\"";
    return std::nullopt;
  }
  auto rec = ParseRecording(in, path, error);
  if (!rec) return std::nullopt;
  // Compared after parsing, since the expected digest is in the header. Other assets could change
  // the play itself, so such a recording is refused rather than replayed.
  if (ContentDigest() != rec->header.content) {
    error = path + ": recorded with other content (assets digest " + rec->header.content + ", this game has " +
            ContentDigest() + ")";
    return std::nullopt;
  }
  return rec;
}

// Begins a recording, first finishing one that is still running so that it gets its closing line.
// If the file does not open, no hooks are added and stage_ stays 0, so a later Stop does nothing.
bool Recorder::Start(const std::string& path, unsigned seed, std::string& error) {
  Stop();
  out_.open(path, std::ios::trunc);
  path_ = path;
  if (!out_) {
    error = "cannot write the recording \"" + path + "\"";
    return false;
  }
  // Taken once, at the start: Replayer::Begin puts back exactly these entries, and the digest
  // covers the same list.
  const auto prefs = engine::PlayerPrefs::All();
  json p = json::array();
  for (const auto& e : prefs) p.push_back(json::array({e.key, PrefKindName(e.kind), e.text}));
  json header{{"type", "header"},
              {"format", kRecordingFormat},
              {"game", engine::Application::version},
              {"seed", seed},
              {"level", engine::PlayerPrefs::GetInt("CurrentLevel", 1)},
              {"screen", {engine::Screen::width, engine::Screen::height}},
              {"content", ContentDigest()},
              {"prefsDigest", PrefsDigest(prefs)},
              {"prefs", p}};
  out_ << Sanitised(header) << '\n';
  frames_ = checkpoints_ = 0;
  screenWidth_ = engine::Screen::width;
  screenHeight_ = engine::Screen::height;
  // Events arrive between frames, so they are gathered here until OnFrame writes them into the
  // next frame's line.
  inputToken_ = engine::Input::rawInputReceived.Add([this](const engine::RawInput& in) { pending_.push_back(in); });
  // Focus changes come from the application rather than the input system; stored as input events,
  // they keep their place among the others.
  focusToken_ = engine::Application::focusChanged.Add([this](bool focused) {
    pending_.push_back({engine::RawInput::Kind::Focus, engine::KeyCode::None, focused, {}});
  });
  // The callbacks hold `this`, so the Recorder must stay at the same address until Stop removes
  // them. A nonzero stage_ also marks that a recording is running.
  stage_ = engine::Engine::AddStage(engine::FrameStage::Physics, [this] { OnFrame(); });
  return true;
}

// May be called repeatedly: with stage_ at 0 it returns at once, so the closing line is written
// once per recording. The hooks go first, so no frame can follow that line.
void Recorder::Stop() {
  if (!stage_) return;
  engine::Engine::RemoveStage(stage_);
  engine::Input::rawInputReceived.Remove(inputToken_);
  engine::Application::focusChanged.Remove(focusToken_);
  stage_ = 0;
  // The closing line: a recording without it (the session was killed, the file cut) is refused.
  out_ << json{{"type", "end"}, {"frames", frames_}, {"checkpoints", checkpoints_}}.dump() << '\n';
  // Pushes out buffered text so that a full disk shows in the stream's state before the test
  // below. That state stays failed once set, so an earlier failed write is noticed here too.
  out_.flush();
  if (!out_)
    engine::Debug::LogError("Recorder: the recording \"" + path_ +
                            "\" could not be written whole (the disk is full, or a file-size limit was reached); "
                            "a replay will refuse it as incomplete");
  out_.close();
}

// Runs early in each frame: the input made since the last frame went into this frame, and the
// state seen here is the one the last frame left.
void Recorder::OnFrame() {
  // Counted first, so frames are numbered from 1 as ParseRecording expects.
  ++frames_;
  // The checkpoint goes out before the line of its own frame; ParseRecording refuses it anywhere
  // else.
  if (frames_ % kCheckpointEvery == 0) {
    out_ << Sanitised(CheckpointJson(frames_, CaptureBoard())) << '\n';
    ++checkpoints_;
  }
  // The float step widens to a double without loss and narrows back to the same value, so the
  // replay ticks with the same step.
  json f{{"f", frames_}, {"dt", engine::Time::unscaledDeltaTime}};
  // The pointer's pixels mean something only on the screen they were read on: a window that
  // opened at another size than the header's, or was resized, says so in the frame it happened.
  if (engine::Screen::width != screenWidth_ || engine::Screen::height != screenHeight_) {
    screenWidth_ = engine::Screen::width;
    screenHeight_ = engine::Screen::height;
    f["screen"] = {screenWidth_, screenHeight_};
  }
  if (!pending_.empty()) {
    // The events keep the order they arrived in, and the replay applies them in that order. A
    // frame without input has no "in" member.
    json in = json::array();
    for (const auto& e : pending_) in.push_back(InputJson(e));
    f["in"] = std::move(in);
    pending_.clear();
  }
  out_ << f.dump() << '\n';
}

// The stage callback holds `this`; left registered, it would run on a destroyed object at the next
// tick.
Replayer::~Replayer() {
  if (stage_) engine::Engine::RemoveStage(stage_);
}

void RegisterScenes() {
  content::RegisterGameScenes();
  content::ui::RegisterShellScenes();
  content::RegisterHexScenes();
}

void StartGame() {
  RegisterScenes();
  content::ui::StartGame();
}

// Puts the game into the recorded starting state. StartGame comes last, so that whatever it reads
// finds the recorded screen, prefs and seed, and the stage is in place before the first tick.
void Replayer::Begin() {
  ResetGameStatics();
  engine::Screen::width = rec_.header.screenWidth;
  engine::Screen::height = rec_.header.screenHeight;
  // Clears the whole store so that no pref outside the header affects the replay. RunReplay points
  // the data path at a scratch folder before this runs.
  engine::PlayerPrefs::DeleteAll();
  for (const auto& p : rec_.header.prefs) engine::PlayerPrefs::Set(p);
  engine::Random::InitState(rec_.header.seed);
  stage_ = engine::Engine::AddStage(engine::FrameStage::Physics, [this] { OnFrame(); });
  StartGame();
}

// The size for the first frame. If the header says 800x600 but frame 1 carries 1280x720, the
// answer is 1280x720; a width of 0 means the frame recorded no change.
std::pair<int, int> Replayer::FirstScreen() const {
  if (!rec_.frames.empty() && rec_.frames.front().screenWidth > 0)
    return {rec_.frames.front().screenWidth, rec_.frames.front().screenHeight};
  return {rec_.header.screenWidth, rec_.header.screenHeight};
}

// Prepares one frame and hands back its time step; the caller must then tick the engine with it.
// Answers false at the end or after a mismatch, leaving dt untouched.
bool Replayer::Next(float& dt) {
  if (Mismatched() || next_ >= rec_.frames.size()) return false;
  const RecordedFrame& f = rec_.frames[next_++];
  // The size is set before the input is applied, because the recorded positions are pixels of that
  // screen.
  if (f.screenWidth > 0) {
    engine::Screen::width = f.screenWidth;
    engine::Screen::height = f.screenHeight;
  }
  for (const auto& in : f.input) engine::Input::Apply(in);
  dt = f.dt;
  return true;
}

// Runs in the same stage as Recorder::OnFrame, so a checkpoint is compared at the point in the
// frame where it was taken.
void Replayer::OnFrame() {
  ++played_;
  // Frames still count after a mismatch, but only the first is kept, since later ones may merely
  // follow from it.
  if (Mismatched()) return;
  auto it = rec_.checkpoints.find(played_);
  if (it == rec_.checkpoints.end()) return;
  const BoardState now = CaptureBoard();
  // The digests decide; the field-by-field description is built only when they differ.
  if (now.Digest() == it->second.Digest()) return;
  mismatch_ = "frame " + std::to_string(played_) + ": " + DescribeDifference(it->second, now);
}

// Returns 0 for a match, 1 for a difference or when no scratch folder can be made, and 2 for a
// refused recording. A driver's own nonzero code is passed through, with no line about the match.
// Without a driver the frames are ticked here as fast as they run.
int RunReplay(const std::string& path, std::ostream& out, std::ostream& err, const ReplayDriver& drive) {
  std::string error;
  auto rec = ReadRecording(path, error);
  if (!rec) {
    err << "shelfsort: recording refused: " << error << "\n";
    return 2;
  }
  // A data directory of its own, so that a replay never touches the player's store.
  const std::string dir = engine::platform::DataFolder::NewScratchFolder("shelfsort-replay");
  if (dir.empty()) {
    err << "shelfsort: cannot make a folder for the replay's data\n";
    return 1;
  }
  const std::string previous = engine::Application::persistentDataPath();
  engine::Application::SetPersistentDataPath(dir);
  int code = 0;
  {
    Replayer replay(std::move(*rec));
    replay.Begin();
    if (drive) {
      code = drive(replay);
    } else {
      // Next sets up the screen and input, then Tick runs the frame, in which OnFrame does the
      // comparison.
      float dt = 0.0f;
      while (replay.Next(dt)) engine::Engine::Tick(dt);
    }
    if (code == 0 && replay.Mismatched()) {
      out << "replay differs at " << replay.Mismatch() << "\n";
      code = 1;
    } else if (code == 0) {
      out << "replay matched, " << replay.FramesPlayed() << " frames\n";
    }
  }
  // The Replayer is already gone here, so its stage is removed before the engine resets. The reset
  // still runs on the scratch folder; only then is the earlier path restored and the folder
  // deleted.
  engine::Engine::Reset();
  engine::Application::SetPersistentDataPath(previous);
  std::error_code ec;
  // The error code is ignored on purpose of the result: failing to delete the folder neither
  // throws nor changes the returned code.
  std::filesystem::remove_all(dir, ec);
  return code;
}

}  // namespace tools
