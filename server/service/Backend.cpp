/*
 * Turns HTTP requests into stored telemetry reports or into dashboard pages. Bind gives the HTTP
 * server its callbacks: CheckHead sees the headers and may answer at once, Handle gets the whole
 * request. A report is checked against its app's settings, made into a WriteOp and handed to the
 * store, whose callback builds the answer from the write's result. Dashboard, login and figure
 * requests go through a work queue instead. The app settings are shared by these paths and
 * referred to by pending write callbacks, so the Backend has to outlive the writes it has queued.
 */
#include "server/service/Backend.h"

#include <chrono>
#include <future>
#include <random>

#include "server/core/Hmac.h"
#include "server/core/Records.h"
#include "server/core/RequestCheck.h"
#include "server/service/Dashboard.h"
#include "server/service/Log.h"

namespace backend {

namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// Wall-clock milliseconds since the Unix epoch, the same scale as the clients' times that DayOf
// compares with it.
int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// One generator per thread, so drawing needs no lock. The lambda seeds it on the thread's first
// call.
std::mt19937_64& Rng() {
  thread_local std::mt19937_64 rng([] {
    std::random_device rd;
    std::seed_seq seq{rd(), rd(), rd(), rd(), rd(), rd()};
    return std::mt19937_64(seq);
  }());
  return rng;
}

// Two 64-bit draws give 32 hex digits, the lowest four bits first: a draw ending in 0x1f starts
// its half with "f1".
std::string NewUserId() {
  static const char* kHex = "0123456789abcdef";
  std::string id(32, '0');
  uint64_t a = Rng()(), b = Rng()();
  for (int i = 0; i < 16; ++i) {
    id[i] = kHex[(a >> (4 * i)) & 15];
    id[16 + i] = kHex[(b >> (4 * i)) & 15];
  }
  return id;
}

// Compact output. Bytes that are not valid UTF-8 become U+FFFD; with the default handler, dump
// would throw on them.
std::string Dump(const ordered_json& j) { return j.dump(-1, ' ', false, ordered_json::error_handler_t::replace); }

// Str, Int and Num treat a missing member and one of the wrong type alike: they give an empty
// string or zero and do not throw. A caller cannot tell a real zero from an absent one.
std::string Str(const json& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}
int64_t Int(const json& j, const char* key) {
  auto it = j.find(key);
  // A fractional number is cut towards zero: 3.7 gives 3.
  return it != j.end() && it->is_number() ? it->get<int64_t>() : 0;
}
double Num(const json& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_number() ? it->get<double>() : 0.0;
}

// The day a record counts for: the client's own time (reports made offline arrive later), unless
// that clock is plainly wrong.
std::string DayOf(int64_t clientMs, int64_t nowMs) {
  constexpr int64_t kDay = 24LL * 3600 * 1000;
  // A missing creation_date reads as 0, which lies far more than 400 days back, so such a record
  // counts for the day it was received. A clock up to one day ahead is still believed.
  if (clientMs < nowMs - 400 * kDay || clientMs > nowMs + kDay) clientMs = nowMs;
  return UtcDay(clientMs);
}

// Flattens a checked request into the row to store. The members shared by the kinds are read
// first, then the switch adds those of one kind; fields that do not apply keep their defaults. The
// body is copied, since the view ends with the request.
Report ReportOf(const AppConfig& app, const Endpoint& ep, const json& j, std::string_view body, int64_t now) {
  Report r;
  r.app_id = app.id;
  r.kind = ep.name;
  r.user_id = Str(j, "user_id");
  std::string idfv = Str(j, "idfv");
  // The prefix marks a key made from the user id, used when the device sent no idfv.
  r.device_key = idfv.empty() ? "user:" + r.user_id : idfv;
  r.order_no = Int(j, "order");
  r.received_at = now;
  r.created_at = Int(j, "creation_date");
  r.session_id = Int(j, "session_id");
  r.type = Str(j, "type");
  r.level = Str(j, "level");
  r.app_version = Str(j, "app_version");
  // The time that decides the day; a session replaces it with its start below.
  int64_t when = r.created_at;
  switch (ep.type) {
    case RequestType::PROGRESSION:
      r.try_count = Int(j, "level_try_count");
      r.duration = Num(j, "level_duration");
      break;
    case RequestType::SESSION:
      r.duration = Num(j, "duration");
      // A session that begins before midnight and is reported after it counts for the day it
      // began. Without a positive start time the creation date stands.
      if (int64_t start = Int(j, "start_time"); start > 0) when = start;
      break;
    case RequestType::MONITORING: {
      // log_data is JSON text made by the client: an error's message, or a frame-rate average.
      std::string logData = Str(j, "log_data");
      // With exceptions off, text that is not JSON gives a discarded value, which is not an
      // object. The branches below then fall back to 0 or to the raw text.
      json inner = json::parse(logData, nullptr, false);
      if (r.type == "low_avg_fps") {
        r.value = inner.is_object() ? Num(inner, "fps") : 0.0;
      } else {
        r.detail = inner.is_object() && inner.contains("log_string") ? Str(inner, "log_string") : logData;
        // A message whose record held an escaped U+0000: the body keeps it whole; the column that
        // groups messages shows it as U+FFFD on either store.
        for (std::size_t at; (at = r.detail.find('\0')) != std::string::npos;) r.detail.replace(at, 1, "\xEF\xBF\xBD");
      }
      break;
    }
    default:
      break;
  }
  r.day = DayOf(when, now);
  r.body = std::string(body);
  return r;
}

// The user id, country and first-open flag come from the write's result and not from the WriteOp,
// so the client is told what the store settled on.
ordered_json UserAnswer(const AppConfig& app, const WriteResult& w) {
  ordered_json j;
  j["user_id"] = w.userId;
  const auto& c = app.compliance;
  j["compliance_content"] = {{"header", c.header},   {"content", c.content}, {"tos_text", c.tos_text},
                             {"pp_text", c.pp_text}, {"tos_url", c.tos_url}, {"pp_url", c.pp_url},
                             {"ok_text", c.ok_text}};
  j["country_code"] = w.country;
  j["is_first_open"] = w.firstOpen;
  return j;
}

// The configuration follows the variant in the write's result, not the one drawn for this request.
ordered_json InitAnswer(const AppConfig& app, const WriteResult& w, const std::string& idfv) {
  ordered_json j;
  ordered_json configs = ordered_json::array();
  for (const auto& [k, v] : app.ConfigsFor(w.variant)) configs.push_back({{"key", k}, {"value", v}});
  j["configs"] = std::move(configs);
  j["user_tag"] = app.user_tag;
  // A test "speed" with variant "b" gives "speed:b". Without a test or a variant the member is
  // still present, but empty.
  j["ab_test_id"] = app.ab_test.empty() || w.variant.empty() ? std::string() : app.ab_test + ":" + w.variant;
  j["update_ab"] = w.newAssignment;
  // Either the whole app is in debug mode or this device is on its list.
  j["is_debug"] = app.is_debug || app.debug_devices.count(idfv) > 0;
  return j;
}

// A text the sender chose, fit for one log line: printable ASCII only, and short.
std::string ForLog(std::string_view text) {
  std::string out;
  // The range test also turns bytes above 0x7f into question marks, whether char is signed or not,
  // and line breaks too, so one request cannot forge a second log line.
  for (char c : text.substr(0, 80)) out += (c >= 0x20 && c < 0x7f) ? c : '?';
  if (text.size() > 80) out += "...";
  return out;
}

}  // namespace

void LogRefusal(std::string_view method, std::string_view path, int status, std::string_view reason,
                const AppConfig* app) {
  // What was refused and why; never the body, a query or a signature. The app id is shown only when
  // known, so that the log cannot be filled with text of the sender's choosing.
  std::string line = "refused ";
  // POST is the usual method and goes unnamed. A PUT to /health is logged as "refused PUT /health:
  // 405 method not allowed".
  if (!method.empty() && method != "POST") line += ForLog(method) + " ";
  // Without a question mark, find gives npos and substr keeps the whole path.
  line += ForLog(path.substr(0, path.find('?'))) + ": " + std::to_string(status) + " " + std::string(reason);
  if (app) line += " from app " + app->id;
  Log(LogLevel::Info, line);
}

namespace {

// Texts for requests that the HTTP server itself turns down; Bind's last callback uses them for
// both the log and the answer.
std::string StatusError(int status) {
  switch (status) {
    case 404: return "unknown path";
    case 405: return "method not allowed";
    case 408: return "body too slow";
    case 413: return "body over the size limit";
    case 431: return "head over the size limit";
    case 400: return "bad request";
    default: return "error";
  }
}

}  // namespace

Backend::Backend(AppsConfig apps, Store& store, BackendOptions options)
    : apps_(std::move(apps)), store_(store), options_(std::move(options)) {}

Backend::~Backend() { Stop(); }

// The report's whole way: checked, then stored; `done` gets the answer once it is committed.
void Backend::Report(std::string_view path, std::string_view appId, std::string_view authorization,
                     std::string_view body, std::string_view origin, std::function<void(Answer)> done) {
  // The browser build reads the answer only with these; other origins get none.
  HeaderList cors = CorsHeaders(apps_.Find(appId), origin);
  // The verdict's app and endpoint pointers are followed only after the status is known to be 200.
  Verdict v = CheckRequest(apps_, path, appId, authorization, body);
  if (v.status != 200) {
    // The app may be null here; LogRefusal then leaves it out.
    LogRefusal("POST", path, v.status, v.error + (v.member.empty() ? "" : " (" + v.member + ")"), v.app);
    // A refusal calls done before Report returns, on the caller's own thread. Callers must be
    // ready for that as well as for a later call from the store.
    return done({v.status, ErrorBody(v.error, v.member), "application/json", std::move(cors)});
  }
  const AppConfig& app = *v.app;
  const Endpoint& ep = *v.endpoint;
  int64_t now = NowMs();
  WriteOp op;
  op.report = ReportOf(app, ep, v.json, body, now);
  if (ep.type == RequestType::USER) {
    op.extra = WriteOp::Extra::User;
    op.idfv = Str(v.json, "idfv");
    // A candidate made for each USER report; UserAnswer sends the id that the write returns.
    op.newUserId = NewUserId();
    // The country comes from the app's settings, not from the request.
    op.country = app.country_code;
  } else if (ep.type == RequestType::INIT && !app.ab_test.empty()) {
    // An INIT report of an app without a test is stored as a plain report, with no variant drawn.
    op.extra = WriteOp::Extra::Init;
    op.abTest = app.ab_test;
    std::uniform_real_distribution<double> u(0.0, 1.0);
    // A draw from 0 up to but not including 1 picks the variant. When VariantAt finds none, the
    // name stays empty, and InitAnswer would then send no test id for it.
    const AbVariant* var = app.VariantAt(u(Rng()));
    op.newVariant = var ? var->name : std::string();
  }
  // Taken out now because the callback outlives the request; it is needed there for the debug
  // list.
  std::string idfv = ep.type == RequestType::INIT ? Str(v.json, "idfv") : std::string();
  // The callback holds the app and the endpoint by reference and owns the rest. None of the string
  // views passed to Report is captured, so they need to stay valid only until it returns.
  store_.WriteAsync(std::move(op), [&app, &ep, idfv = std::move(idfv), cors = std::move(cors),
                                    done = std::move(done)](WriteResult w) mutable {
    if (!w.ok) {
      // A timeout is left out of the error log; the client gets the same 503 either way.
      if (!w.timedOut) Log(LogLevel::Error, std::string("storing a ") + ep.name + " report failed: " + w.error);
      return done({503, ErrorBody("storage unavailable"), "application/json", std::move(cors)});
    }
    Answer a;
    a.headers = std::move(cors);
    switch (ep.type) {
      case RequestType::USER: a.body = Dump(UserAnswer(app, w)); break;
      case RequestType::INIT: a.body = Dump(InitAnswer(app, w, idfv)); break;
      default: {
        ordered_json j;
        j["ok"] = true;
        // A report the store already held still succeeds, as {"ok":true,"duplicate":true}, so a
        // client that repeats itself has no reason to send it again.
        if (w.duplicate) j["duplicate"] = true;
        a.body = Dump(j);
      }
    }
    done(std::move(a));
  });
}

Answer Backend::HandleReport(std::string_view path, std::string_view appId, std::string_view authorization,
                             std::string_view body, std::string_view origin) {
  std::promise<Answer> promise;
  auto answer = promise.get_future();
  // Capturing the local promise by reference works because get below blocks until the answer has
  // been set. It also means that this thread must not be the one the store needs to finish the
  // write.
  Report(path, appId, authorization, body, origin, [&promise](Answer a) { promise.set_value(std::move(a)); });
  return answer.get();
}

namespace {

constexpr const char* kCookie = "shelfsort_admin";
constexpr int64_t kLoginSeconds = 12 * 3600;

// Two secrets compared in constant time: both sides are hashed (with a key of this process) first,
// so neither their contents nor their lengths show in the time taken.
bool SameSecret(std::string_view given, std::string_view expected) {
  // Made once, on the first comparison, and kept for the life of the process. It is not used for
  // the login cookie, which other instances must be able to check.
  static const std::string key = NewUserId() + NewUserId();
  return ConstantTimeEquals(HmacSha256Hex(key, given), HmacSha256Hex(key, expected));
}

// The login cookie: its expiry and a MAC of it under the admin token. Any instance with the same
// token accepts it (nothing is kept in memory), it reveals nothing of the token, and a new token
// ends every login.
std::string LoginCookieValue(const std::string& token, int64_t expiry) {
  // The expiry is readable in the cookie but covered by the MAC, so changing it makes the value
  // invalid. The fixed prefix keeps this MAC apart from other uses of the same key.
  std::string e = std::to_string(expiry);
  return e + "." + HmacSha256Hex(token, "dashboard-login:" + e);
}

// Walks the semicolon-separated pairs and returns the first value under that exact name, or an
// empty string.
std::string CookieOf(const HttpRequest& req, std::string_view name) {
  std::string_view all = req.Header("cookie");
  while (!all.empty()) {
    std::size_t semi = all.find(';');
    std::string_view part = all.substr(0, semi);
    while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
    // The character after the name must be an equals sign, or a cookie whose name merely starts
    // the same way would match.
    if (part.substr(0, name.size()) == name && part.size() > name.size() && part[name.size()] == '=')
      return std::string(part.substr(name.size() + 1));
    if (semi == std::string_view::npos) break;
    all.remove_prefix(semi + 1);
  }
  return {};
}

// A posted form is encoded like a query string, so it is put in the query of a throwaway request
// and read with the same Param.
std::string FormField(std::string_view body, std::string_view name) {
  HttpRequest form;
  form.query = std::string(body);
  return form.Param(name);
}

}  // namespace

// Accepts either a bearer token or the login cookie. An empty admin token means that nobody is let
// in.
bool Backend::Authorized(const HttpRequest& req) const {
  if (options_.adminToken.empty()) return false;
  // Never from the address: a token there ends up in histories, logs and shared links.
  constexpr std::string_view kBearer = "Bearer ";
  std::string_view header = req.Header("authorization");
  // A bearer header decides alone: when its token is wrong, a valid cookie sent along does not
  // help.
  if (header.substr(0, kBearer.size()) == kBearer) return SameSecret(header.substr(kBearer.size()), options_.adminToken);
  std::string cookie = CookieOf(req, kCookie);
  std::size_t dot = cookie.find('.');
  // The dot must follow one to twelve characters, so the digits read below stay under 10^12 and
  // cannot overflow.
  if (dot == std::string::npos || dot == 0 || dot > 12) return false;
  int64_t expiry = 0;
  for (char c : cookie.substr(0, dot)) {
    if (c < '0' || c > '9') return false;
    expiry = expiry * 10 + (c - '0');
  }
  // Both sides are in seconds; NowMs is divided to match the cookie.
  if (expiry < NowMs() / 1000) return false;
  // The whole cookie is rebuilt from the parsed expiry and compared, so another spelling of the
  // same number, such as one with leading zeros, fails too.
  return SameSecret(cookie, LoginCookieValue(options_.adminToken, expiry));
}

namespace {

// What every dashboard answer carries: it shows texts that clients sent; nothing in it may run or
// load, and nothing of it is kept by a cache.
Answer Guarded(Answer a) {
  a.headers.emplace_back("Cache-Control", "no-store");
  a.headers.emplace_back("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'");
  a.headers.emplace_back("X-Content-Type-Options", "nosniff");
  a.headers.emplace_back("X-Frame-Options", "DENY");
  return a;
}

Answer Refused(int status, std::string_view error, HeaderList headers = {}) {
  return {status, ErrorBody(error), "application/json", std::move(headers)};
}

// Splits a path such as /api/daily.csv into the name "daily" and the CSV flag. CheckHead passes
// null for both outputs because it needs just the yes or no.
bool IsFigurePath(std::string_view path, std::string* name, bool* csv) {
  constexpr std::string_view kApi = "/api/";
  if (path.substr(0, kApi.size()) != kApi) return false;
  std::string n(path.substr(kApi.size()));
  bool isCsv = n.size() > 4 && n.substr(n.size() - 4) == ".csv";
  if (isCsv) n.resize(n.size() - 4);
  const auto& names = FigureNames();
  // The list of apps is not a figure table, so it has no CSV form.
  if (std::find(names.begin(), names.end(), n) == names.end() && !(n == "apps" && !isCsv)) return false;
  if (name) *name = n;
  if (csv) *csv = isCsv;
  return true;
}

}  // namespace

// Decides from the head alone. An empty optional lets the request go on to Handle; an answer ends
// it here. Report paths come first, then /health, then the paths that need the admin token.
std::optional<Answer> Backend::CheckHead(const HttpRequest& req) {
  if (const Endpoint* ep = FindEndpoint(req.path)) {
    if (req.method == "OPTIONS") {
      // A browser sends OPTIONS before a cross-origin POST with custom headers. An OPTIONS request
      // that is no such preflight is treated as a wrong method.
      Preflight p = AnswerPreflight(apps_, req.Header("origin"), req.Header("access-control-request-method"));
      if (!p.isPreflight) {
        LogRefusal(req.method, req.path, 405, "method not allowed", nullptr);
        return Refused(405, "method not allowed", {{"Allow", "POST, OPTIONS"}});
      }
      if (p.status != 204) {
        LogRefusal(req.method, req.path, 403, "origin not allowed", nullptr);
        return Refused(p.status, "origin not allowed");
      }
      return Answer{p.status, "", "text/plain", std::move(p.headers)};
    }
    if (req.method != "POST") {
      LogRefusal(req.method, req.path, 405, "method not allowed", nullptr);
      return Refused(405, "method not allowed", {{"Allow", "POST, OPTIONS"}});
    }
    // An unknown app's body is never read: the answer is the same whatever it holds.
    std::string_view appId = req.Header("x-app-id");
    const AppConfig* app = apps_.Find(appId);
    if (!app) {
      const char* why = appId.empty() ? "missing x-app-id" : "unknown app";
      LogRefusal(req.method, ep->path, 401, why, nullptr);
      return Refused(401, why);
    }
    // Here the header only has to be present. Report hands its value to CheckRequest together with
    // the body, which has not arrived yet.
    if (req.Header("x-authorization").empty()) {
      LogRefusal(req.method, ep->path, 401, "missing x-authorization", app);
      // The app is known by now, so its CORS headers go along and a page from an allowed origin
      // can read the reason.
      return Refused(401, "missing x-authorization", CorsHeaders(app, req.Header("origin")));
    }
    return std::nullopt;
  }
  if (req.path == "/health") {
    if (req.method == "GET") return std::nullopt;
    LogRefusal(req.method, req.path, 405, "method not allowed", nullptr);
    return Refused(405, "method not allowed", {{"Allow", "GET"}});
  }
  const bool login = req.path == "/login", logout = req.path == "/logout";
  if (!login && !logout && req.path != "/dashboard" && !IsFigurePath(req.path, nullptr, nullptr)) {
    LogRefusal(req.method, req.path, 404, "unknown path", nullptr);
    return Refused(404, "unknown path");
  }
  const char* allowed = login ? "GET, POST" : logout ? "POST" : "GET";
  // GET is allowed everywhere here except /logout, and POST only on /login and /logout.
  if (!(req.method == "GET" && !logout) && !(req.method == "POST" && (login || logout))) {
    LogRefusal(req.method, req.path, 405, "method not allowed", nullptr);
    return Guarded(Refused(405, "method not allowed", {{"Allow", allowed}}));
  }
  // This must come before Login can run: with an empty token configured, an empty form field would
  // compare equal to it.
  if (options_.adminToken.empty())
    return Guarded(Refused(403, "the dashboard is off: start the backend with an admin token"));
  // These two must work without a login, or nobody could log in.
  if (login || logout) return std::nullopt;
  if (!Authorized(req)) {
    LogRefusal(req.method, req.path, 401, "admin token required", nullptr);
    // A browser gets the login form with its 401; callers of the figures get JSON.
    if (req.path == "/dashboard")
      return Guarded(Answer{401, LoginHtml(""), "text/html; charset=utf-8", {{"WWW-Authenticate", "Bearer"}}});
    return Guarded(Refused(401, "admin token required", {{"WWW-Authenticate", "Bearer"}}));
  }
  return std::nullopt;
}

Answer Backend::Login(const HttpRequest& req) {
  const char* html = "text/html; charset=utf-8";
  // Logging out replaces the cookie with an empty one; Max-Age=0 makes the browser drop it. The
  // path has to match the one set at login.
  if (req.path == "/logout")
    return Answer{303, "", "text/plain", {{"Location", "/login"}, {"Set-Cookie", std::string(kCookie) +
                                                                                  "=; HttpOnly; SameSite=Strict; Path=/; Max-Age=0"}}};
  if (req.method == "GET") return Answer{200, LoginHtml(""), html};
  if (!SameSecret(FormField(req.body, "token"), options_.adminToken)) {
    LogRefusal(req.method, req.path, 401, "wrong admin token", nullptr);
    return Answer{401, LoginHtml("That is not the admin token."), html};
  }
  // Seconds since the epoch: a login at 1000000 lasts until 1043200.
  int64_t expiry = NowMs() / 1000 + kLoginSeconds;
  std::string cookie = std::string(kCookie) + "=" + LoginCookieValue(options_.adminToken, expiry) +
                       "; HttpOnly; SameSite=Strict; Path=/; Max-Age=" + std::to_string(kLoginSeconds);
  // Behind a balancer that ends TLS, the browser must send it back over TLS only.
  if (req.Header("x-forwarded-proto") == "https") cookie += "; Secure";
  // Status 303 has the browser fetch the dashboard with GET, so a reload does not post the token
  // again.
  return Answer{303, "", "text/plain", {{"Location", "/dashboard"}, {"Set-Cookie", cookie}}};
}

// Runs on the queue's threads, for requests CheckHead let through. Login and the app list are
// answered first, as they need neither an app nor a range.
Answer Backend::FiguresAnswer(const HttpRequest& req) {
  if (req.path == "/login" || req.path == "/logout") return Login(req);
  if (req.path == "/api/apps") return Answer{200, Dump(AppsJson(apps_))};
  std::string appId = req.Param("app");
  // No app named means the first one configured, so the list must not be empty. A name that is
  // given but unknown is refused, not replaced.
  const AppConfig* app = appId.empty() ? &apps_.apps().front() : apps_.Find(appId);
  // The same refusal as a page for the dashboard and as JSON for the figures.
  auto refuse = [&](const std::string& error) {
    if (req.path == "/dashboard") return Answer{400, DashboardErrorHtml(error), "text/html; charset=utf-8"};
    return Refused(400, error);
  };
  if (!app) return refuse("unknown app");
  std::string error;
  auto range = ParseRange(store_, *app, req.Param("from"), req.Param("to"), error);
  if (!range) return refuse(error);
  // Today is taken once, so all tables of a page agree on which cohorts are old enough.
  FigureQuery q{store_, *app, *range, DayNumber(UtcDay(NowMs()))};
  if (req.path == "/dashboard") return Answer{200, DashboardHtml(q, apps_), "text/html; charset=utf-8"};
  std::string name;
  bool csv = false;
  IsFigurePath(req.path, &name, &csv);
  // Following the optional relies on CheckHead having admitted only names from FigureNames, and on
  // the app list having been answered above.
  FigureTable t = *Figures(name, q);
  if (!csv) return Answer{200, Dump(TableJson(t))};
  return Answer{200, TableCsv(t), "text/csv; charset=utf-8",
                {{"Content-Disposition", "attachment; filename=\"" + app->id + "-" + name + "-" + DayText(range->from) +
                                             "-" + DayText(range->to) + ".csv\""}}};
}

// Reports and health are answered from the calling thread; a report's answer may follow later from
// the store.
void Backend::Handle(HttpRequest&& req, HttpServer::Respond respond) {
  if (FindEndpoint(req.path)) {
    std::string path = req.path;
    Report(path, req.Header("x-app-id"), req.Header("x-authorization"), req.body, req.Header("origin"),
           std::move(respond));
    return;
  }
  if (req.path == "/health")
    return respond(Answer{200, std::string("{\"ok\":true,\"store\":\"") + store_.Kind() + "\"}"});
  // The figures are read from the database: on the dashboard's own threads, never the ones that
  // serve the connections.
  figures_.Post([this, req = std::move(req), respond = std::move(respond)] {
    // A failed query becomes a 503 here, so the exception does not leave the task and the client
    // still gets an answer.
    try {
      respond(Guarded(FiguresAnswer(req)));
    } catch (const std::exception& e) {
      Log(LogLevel::Error, std::string("dashboard query failed: ") + e.what());
      respond(Guarded(Refused(503, "storage unavailable")));
    }
  });
}

// Copies the limits, builds the server around the callbacks and opens the port. The callbacks hold
// this pointer, so the Backend must stay where it is while the server exists.
bool Backend::Bind() {
  HttpLimits limits;
  limits.threads = std::max(1, options_.threads);
  limits.maxBody = options_.maxBody;
  limits.maxConnections = options_.maxConnections;
  limits.headTimeout = options_.headTimeout;
  limits.bodyTimeout = options_.bodyTimeout;
  limits.idleTimeout = options_.idleTimeout;
  server_ = std::make_unique<HttpServer>(
      limits, [this](const HttpRequest& req) { return CheckHead(req); },
      [this](HttpRequest&& req, HttpServer::Respond respond) { Handle(std::move(req), std::move(respond)); },
      [](const HttpRequest& head, int status) {
        LogRefusal(head.method, head.path.empty() ? "?" : head.path, status, StatusError(status), nullptr);
        return Refused(status, StatusError(status));
      });
  std::string error;
  if (!server_->Listen(options_.host, options_.port, error)) {
    Log(LogLevel::Error, error);
    // Dropping the server lets a later Start try to bind again.
    server_.reset();
    port_ = 0;
    return false;
  }
  // Asked of the server, since the option may be 0 for any free port.
  port_ = server_->port();
  return true;
}

bool Backend::Start() {
  // A caller may call Bind first to learn the port, and Start then keeps that server.
  if (!server_ && !Bind()) return false;
  server_->Start();
  return true;
}

void Backend::Stop() {
  // The server stops first: it is what feeds the queue, and answers in progress may still need the
  // queue's threads. The destructor calls this again after an explicit Stop.
  if (server_) server_->Stop();
  figures_.Stop();
}

std::size_t Backend::OpenConnections() const { return server_ ? server_->OpenConnections() : 0; }

}  // namespace backend
