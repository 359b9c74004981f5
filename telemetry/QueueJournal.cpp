#include "telemetry/QueueJournal.h"

#include <charconv>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/io/Files.h"
#include "engine/io/Json.h"
#include "telemetry/models/JsonFields.h"

namespace OrvoSDK {

using DataModels::OrvoRequest;

namespace {

// Dead lines allowed beyond twice the living before the file is rewritten.
constexpr std::size_t kSlack = 256;

// FNV-1a over 8-byte words (a launch checks every line, so a byte at a time would show), the last
// few bytes one by one. It finds a line cut short or changed; it is no defence against tampering.
uint64_t Checksum(std::string_view s) {
  uint64_t h = 1469598103934665603ull;
  std::size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    uint64_t word = 0;
    std::memcpy(&word, s.data() + i, 8);
    h = (h ^ word) * 1099511628211ull;
    h ^= h >> 29;
  }
  for (; i < s.size(); ++i) h = (h ^ static_cast<unsigned char>(s[i])) * 1099511628211ull;
  return h;
}

std::string Hex(uint64_t v) {
  static const char* digits = "0123456789abcdef";
  std::string out(16, '0');
  for (int i = 15; i >= 0; --i, v >>= 4) out[static_cast<std::size_t>(i)] = digits[v & 15u];
  return out;
}

bool ReadNumber(std::string_view& s, uint64_t& out) {
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  if (ec != std::errc() || end == s.data()) return false;
  s.remove_prefix(static_cast<std::size_t>(end - s.data()));
  return true;
}

struct Record {
  char kind = 0;
  uint64_t id = 0;
  std::string_view rest;  // the request's JSON (A), the header's numbers (H)
};

// One line without its end: the checksum, a space, then what it covers.
std::optional<Record> ReadLine(std::string_view line) {
  if (line.size() < 19 || line[16] != ' ' || line[18] != ' ') return std::nullopt;
  std::string_view payload = line.substr(17);
  uint64_t sum = 0;
  auto [end, ec] = std::from_chars(line.data(), line.data() + 16, sum, 16);
  if (ec != std::errc() || end != line.data() + 16 || sum != Checksum(payload)) return std::nullopt;
  Record r;
  r.kind = payload[0];
  std::string_view s = payload.substr(2);
  if (r.kind == 'H') {
    r.rest = s;
    return r;
  }
  if (!ReadNumber(s, r.id)) return std::nullopt;
  if (r.kind == 'A') {
    if (s.size() < 2 || s[0] != ' ') return std::nullopt;
    r.rest = s.substr(1);
  } else if ((r.kind != 'D' && r.kind != 'X') || !s.empty()) {
    return std::nullopt;
  }
  return r;
}

struct Header {
  uint64_t nextId = 1;
  int64_t dropped = 0;
};

std::optional<Header> ReadHeader(std::string_view text, std::size_t& end) {
  end = text.find('\n');
  if (end == std::string_view::npos) return std::nullopt;
  auto r = ReadLine(text.substr(0, end));
  if (!r || r->kind != 'H') return std::nullopt;
  std::string_view s = r->rest;
  uint64_t version = 0, next = 0, dropped = 0;
  if (!ReadNumber(s, version) || version != 1 || s.empty() || s[0] != ' ') return std::nullopt;
  s.remove_prefix(1);
  if (!ReadNumber(s, next) || s.empty() || s[0] != ' ') return std::nullopt;
  s.remove_prefix(1);
  if (!ReadNumber(s, dropped) || !s.empty()) return std::nullopt;
  ++end;
  return Header{next, static_cast<int64_t>(dropped)};
}

// Calls `f(line, complete)` for every line of `text`; only the last can be incomplete (torn).
template <class F>
void ForEachLine(std::string_view text, F f) {
  while (!text.empty()) {
    std::size_t nl = text.find('\n');
    if (nl == std::string_view::npos) {
      f(text, false);
      return;
    }
    f(text.substr(0, nl), true);
    text.remove_prefix(nl + 1);
  }
}

}  // namespace

bool QueueJournal::LooksLikeJournal(const std::string& text) {
  std::size_t end = 0;
  return ReadHeader(text, end).has_value();
}

std::optional<QueueJournal::Contents> QueueJournal::Parse(const std::string& text) {
  std::size_t start = 0;
  auto header = ReadHeader(text, start);
  if (!header) return std::nullopt;
  Contents c;
  c.nextId = header->nextId;
  c.dropped = header->dropped;
  // The requests are read only for the lines still living at the end.
  std::vector<std::pair<uint64_t, std::string_view>> order;
  std::unordered_map<uint64_t, std::size_t> at;
  ForEachLine(std::string_view(text).substr(start), [&](std::string_view line, bool complete) {
    auto r = complete ? ReadLine(line) : std::nullopt;
    if (!r || r->kind == 'H') {
      ++c.damaged;
      return;
    }
    ++c.records;
    if (r->id >= c.nextId) c.nextId = r->id + 1;
    if (r->kind != 'A') {
      if (r->kind == 'X') ++c.dropped;
      if (auto it = at.find(r->id); it != at.end()) {
        order[it->second].second = {};
        at.erase(it);
      }
      return;
    }
    if (at.count(r->id)) {
      ++c.damaged;
      return;
    }
    at[r->id] = order.size();
    order.emplace_back(r->id, r->rest);
  });
  for (const auto& [id, json] : order) {
    if (json.empty()) continue;
    auto parsed = nlohmann::json::parse(json.begin(), json.end(), nullptr, false);
    auto request = parsed.is_discarded() ? engine::JsonResult<OrvoRequest>{std::nullopt, "not JSON"}
                                         : engine::FromJsonValue<OrvoRequest>(parsed);
    if (!request.ok()) {
      ++c.damaged;
      continue;
    }
    c.waiting.push_back(Entry{id, std::move(*request.value)});
  }
  return c;
}

std::string QueueJournal::Path() const { return engine::Files::DataPath(fileName_); }

std::string QueueJournal::Header() const {
  const std::string payload = "H 1 " + std::to_string(nextId_) + " " + std::to_string(dropped_);
  return Hex(Checksum(payload)) + " " + payload + "\n";
}

void QueueJournal::Line(const std::string& payload) {
  pending_ += Hex(Checksum(payload));
  pending_ += ' ';
  pending_ += payload;
  pending_ += '\n';
  ++records_;
}

QueueJournal::Found QueueJournal::Open(std::vector<Entry>& waiting) {
  waiting.clear();
  if (!engine::Files::Exists(Path())) return Found::Nothing;
  auto text = engine::Files::ReadText(Path());
  if (!text) {
    // Not even read: whatever it holds must not be written over.
    engine::Debug::LogError("(Orvo) " + fileName_ + " cannot be read; this run keeps its reports in memory only");
    blocked_ = true;
    return Found::Nothing;
  }
  auto c = Parse(*text);
  if (!c) return Found::OtherFormat;
  nextId_ = c->nextId;
  dropped_ = c->dropped;
  records_ = c->records;
  for (const auto& e : c->waiting) live_.insert(e.id);
  if (c->damaged > 0) {
    // Written whole before the next line goes in, so that nothing is added after a torn line.
    engine::Debug::LogWarning("(Orvo) " + std::to_string(c->damaged) + " damaged line(s) of " + fileName_ +
                              " were left out (a write cut short)");
    rewrite_ = true;
  }
  waiting = std::move(c->waiting);
  return Found::Journal;
}

bool QueueJournal::Migrate(const std::vector<OrvoRequest>& requests, std::vector<uint64_t>& ids) {
  // The new lines go before what is pending, and the file (not a journal) is not read back.
  std::string pending = std::move(pending_);
  pending_.clear();
  ids.clear();
  for (const auto& r : requests) ids.push_back(Add(r));
  pending_ += pending;
  rewrite_ = true;
  return Flush(true);
}

uint64_t QueueJournal::Add(const OrvoRequest& request) {
  const uint64_t id = nextId_++;
  live_.insert(id);
  nlohmann::ordered_json j = request;
  Line("A " + std::to_string(id) + " " + DataModels::detail::Dump(j));
  return id;
}

void QueueJournal::Remove(uint64_t id) {
  if (live_.erase(id) == 0) return;
  Line("D " + std::to_string(id));
}

void QueueJournal::Drop(uint64_t id) {
  ++dropped_;
  live_.erase(id);
  Line("X " + std::to_string(id));
}

bool QueueJournal::Rewrite() {
  // The living A lines, from the file (when it is a journal) and then from what is pending.
  std::string text;
  if (engine::Files::Exists(Path()))
    if (auto file = engine::Files::ReadText(Path()); file && LooksLikeJournal(*file)) {
      std::size_t start = file->find('\n') + 1;
      std::size_t end = file->rfind('\n') + 1;  // a torn last line is left behind
      text.assign(*file, start, end - start);
    }
  text += pending_;
  std::string out = Header();
  std::unordered_set<uint64_t> kept;
  ForEachLine(text, [&](std::string_view line, bool complete) {
    auto r = complete ? ReadLine(line) : std::nullopt;
    if (!r || r->kind != 'A' || !live_.count(r->id) || !kept.insert(r->id).second) return;
    out.append(line);
    out.push_back('\n');
  });
  if (kept.size() < live_.size())
    engine::Debug::LogWarning("(Orvo) " + std::to_string(live_.size() - kept.size()) + " waiting report(s) of " +
                              fileName_ + " could not be found to write again");
  if (!engine::Files::WriteTextAtomic(Path(), out)) {
    rewrite_ = true;
    return false;
  }
  records_ = kept.size();
  pending_.clear();
  rewrite_ = false;
  unsynced_ = false;
  return true;
}

bool QueueJournal::Flush(bool durable) {
  if (blocked_) return false;
  if (rewrite_ || (!pending_.empty() && (records_ > 2 * live_.size() + kSlack || !engine::Files::Exists(Path()))))
    return Rewrite();
  if (pending_.empty() && !(durable && unsynced_)) return true;
  if (!engine::Files::AppendText(Path(), pending_, durable)) {
    // Part of it may be in the file: the next write starts the file over instead.
    rewrite_ = true;
    return false;
  }
  pending_.clear();
  unsynced_ = !durable;
  return true;
}

}  // namespace OrvoSDK
