#include "server/service/Backend.h"

#include <httplib.h>

#include <sys/socket.h>

#include <chrono>
#include <random>

#include "server/core/Hmac.h"
#include "server/core/RequestCheck.h"
#include "server/service/Dashboard.h"
#include "server/service/Log.h"

namespace backend {

namespace {

using nlohmann::json;
using nlohmann::ordered_json;

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::mt19937_64& Rng() {
  thread_local std::mt19937_64 rng([] {
    std::random_device rd;
    std::seed_seq seq{rd(), rd(), rd(), rd(), rd(), rd()};
    return std::mt19937_64(seq);
  }());
  return rng;
}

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

std::string Dump(const ordered_json& j) { return j.dump(-1, ' ', false, ordered_json::error_handler_t::replace); }

std::string Str(const json& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}
int64_t Int(const json& j, const char* key) {
  auto it = j.find(key);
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
  if (clientMs < nowMs - 400 * kDay || clientMs > nowMs + kDay) clientMs = nowMs;
  return UtcDay(clientMs);
}

Report ReportOf(const AppConfig& app, const Endpoint& ep, const json& j, std::string_view body, int64_t now) {
  Report r;
  r.app_id = app.id;
  r.kind = ep.name;
  r.user_id = Str(j, "user_id");
  std::string idfv = Str(j, "idfv");
  r.device_key = idfv.empty() ? "user:" + r.user_id : idfv;
  r.order_no = Int(j, "order");
  r.received_at = now;
  r.created_at = Int(j, "creation_date");
  r.session_id = Int(j, "session_id");
  r.type = Str(j, "type");
  r.level = Str(j, "level");
  int64_t when = r.created_at;
  switch (ep.type) {
    case RequestType::PROGRESSION:
      r.try_count = Int(j, "level_try_count");
      r.duration = Num(j, "level_duration");
      break;
    case RequestType::SESSION:
      r.duration = Num(j, "duration");
      if (int64_t start = Int(j, "start_time"); start > 0) when = start;
      break;
    case RequestType::MONITORING: {
      // log_data is JSON text made by the client: an error's message, or a frame-rate average.
      std::string logData = Str(j, "log_data");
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

ordered_json InitAnswer(const AppConfig& app, const WriteResult& w, const std::string& idfv) {
  ordered_json j;
  ordered_json configs = ordered_json::array();
  for (const auto& [k, v] : app.ConfigsFor(w.variant)) configs.push_back({{"key", k}, {"value", v}});
  j["configs"] = std::move(configs);
  j["user_tag"] = app.user_tag;
  j["ab_test_id"] = app.ab_test.empty() || w.variant.empty() ? std::string() : app.ab_test + ":" + w.variant;
  j["update_ab"] = w.newAssignment;
  j["is_debug"] = app.is_debug || app.debug_devices.count(idfv) > 0;
  return j;
}

void Send(httplib::Response& res, const Answer& a) {
  res.status = a.status;
  for (const auto& [k, v] : a.headers) res.set_header(k, v);
  res.set_content(a.body, a.contentType.c_str());
}

// A text the sender chose, fit for one log line: printable ASCII only, and short.
std::string ForLog(std::string_view text) {
  std::string out;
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
  if (!method.empty() && method != "POST") line += ForLog(method) + " ";
  line += ForLog(path.substr(0, path.find('?'))) + ": " + std::to_string(status) + " " + std::string(reason);
  if (app) line += " from app " + app->id;
  Log(LogLevel::Info, line);
}

namespace {

std::string StatusError(int status) {
  switch (status) {
    case 404: return "unknown path";
    case 405: return "method not allowed";
    case 413: return "body over the size limit";
    case 400: return "bad request";
    default: return "error";
  }
}

}  // namespace

Backend::Backend(AppsConfig apps, Store& store, BackendOptions options)
    : apps_(std::move(apps)), store_(store), options_(std::move(options)) {}

Backend::~Backend() { Stop(); }

Answer Backend::HandleReport(std::string_view path, std::string_view appId, std::string_view authorization,
                             std::string_view body, std::string_view origin) {
  Answer a = Decide(path, appId, authorization, body);
  // The browser build reads the answer only with these; other origins get none.
  a.headers = CorsHeaders(apps_.Find(appId), origin);
  return a;
}

Answer Backend::Decide(std::string_view path, std::string_view appId, std::string_view authorization,
                       std::string_view body) {
  Verdict v = CheckRequest(apps_, path, appId, authorization, body);
  if (v.status != 200) {
    LogRefusal("POST", path, v.status, v.error + (v.member.empty() ? "" : " (" + v.member + ")"), v.app);
    return {v.status, ErrorBody(v.error, v.member)};
  }
  const AppConfig& app = *v.app;
  const Endpoint& ep = *v.endpoint;
  int64_t now = NowMs();
  WriteOp op;
  op.report = ReportOf(app, ep, v.json, body, now);
  if (ep.type == RequestType::USER) {
    op.extra = WriteOp::Extra::User;
    op.idfv = Str(v.json, "idfv");
    op.newUserId = NewUserId();
    op.country = app.country_code;
  } else if (ep.type == RequestType::INIT && !app.ab_test.empty()) {
    op.extra = WriteOp::Extra::Init;
    op.abTest = app.ab_test;
    std::uniform_real_distribution<double> u(0.0, 1.0);
    const AbVariant* var = app.VariantAt(u(Rng()));
    op.newVariant = var ? var->name : std::string();
  }
  WriteResult w = store_.Write(std::move(op));
  if (!w.ok) {
    Log(LogLevel::Error, std::string("storing a ") + ep.name + " report failed: " + w.error);
    return {503, ErrorBody("storage unavailable")};
  }
  switch (ep.type) {
    case RequestType::USER: return {200, Dump(UserAnswer(app, w))};
    case RequestType::INIT: return {200, Dump(InitAnswer(app, w, Str(v.json, "idfv")))};
    default: {
      ordered_json j;
      j["ok"] = true;
      if (w.duplicate) j["duplicate"] = true;
      return {200, Dump(j)};
    }
  }
}

bool Backend::Authorized(std::string_view header, std::string_view query) const {
  if (options_.adminToken.empty()) return false;
  std::string_view given = query;
  constexpr std::string_view kBearer = "Bearer ";
  if (header.substr(0, kBearer.size()) == kBearer) given = header.substr(kBearer.size());
  return ConstantTimeEquals(given, options_.adminToken);
}

bool Backend::Bind() {
  server_ = std::make_unique<httplib::Server>();
  auto& s = *server_;
  int threads = options_.threads > 0 ? options_.threads : 1;
  s.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
  s.set_payload_max_length(options_.maxBody);
  s.set_keep_alive_max_count(100000);
  // Answers go out in two writes (head, body); without this the body waits for a delayed ACK.
  s.set_tcp_nodelay(true);
  s.set_read_timeout(10, 0);
  s.set_write_timeout(10, 0);

  auto notAllowed = [](const httplib::Request& req, httplib::Response& res) {
    LogRefusal(req.method, req.path, 405, "method not allowed", nullptr);
    res.set_header("Allow", "POST");
    Send(res, {405, ErrorBody("method not allowed")});
  };
  for (const Endpoint& ep : Endpoints()) {
    std::string path = ep.path;
    s.Post(path, [this, path](const httplib::Request& req, httplib::Response& res) {
      Send(res, HandleReport(path, req.get_header_value("x-app-id"), req.get_header_value("x-authorization"),
                             req.body, req.get_header_value("Origin")));
    });
    s.Options(path, [this, path](const httplib::Request& req, httplib::Response& res) {
      Preflight p = AnswerPreflight(apps_, req.get_header_value("Origin"),
                                    req.get_header_value("Access-Control-Request-Method"));
      if (!p.isPreflight) {
        LogRefusal(req.method, req.path, 405, "method not allowed", nullptr);
        res.set_header("Allow", "POST, OPTIONS");
        Send(res, {405, ErrorBody("method not allowed")});
        return;
      }
      if (p.status != 204) {
        LogRefusal(req.method, req.path, 403, "origin not allowed", nullptr);
        Send(res, {p.status, ErrorBody("origin not allowed")});
        return;
      }
      res.status = p.status;
      for (const auto& [k, v] : p.headers) res.set_header(k, v);
    });
    s.Get(path, notAllowed);
    s.Put(path, notAllowed);
    s.Delete(path, notAllowed);
    s.Patch(path, notAllowed);
  }

  auto guarded = [this](auto figures) {
    return [this, figures](const httplib::Request& req, httplib::Response& res) {
      res.set_header("Cache-Control", "no-store");
      // The page shows texts that clients sent; nothing in it may run or load.
      res.set_header("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'");
      res.set_header("X-Content-Type-Options", "nosniff");
      if (options_.adminToken.empty()) {
        Send(res, {403, ErrorBody("the dashboard is off: start the backend with an admin token")});
        return;
      }
      if (!Authorized(req.get_header_value("Authorization"), req.get_param_value("token"))) {
        LogRefusal(req.method, req.path, 401, "admin token required", nullptr);
        res.set_header("WWW-Authenticate", "Bearer");
        Send(res, {401, ErrorBody("admin token required")});
        return;
      }
      try {
        Send(res, figures(req));
      } catch (const std::exception& e) {
        Log(LogLevel::Error, std::string("dashboard query failed: ") + e.what());
        Send(res, {503, ErrorBody("storage unavailable")});
      }
    };
  };
  auto getOnly = [](const httplib::Request& req, httplib::Response& res) {
    LogRefusal(req.method, req.path, 405, "method not allowed", nullptr);
    res.set_header("Allow", "GET");
    Send(res, {405, ErrorBody("method not allowed")});
  };
  auto appOf = [this](const httplib::Request& req) -> const AppConfig* {
    const AppConfig* app = apps_.Find(req.get_param_value("app"));
    return app ? app : &apps_.apps().front();
  };
  struct Route {
    const char* path;
    std::function<Answer(const httplib::Request&)> figures;
  };
  std::vector<Route> routes = {
      {"/dashboard",
       [this, appOf](const httplib::Request& req) {
         Answer a{200, DashboardHtml(store_, apps_, *appOf(req)), "text/html; charset=utf-8"};
         return a;
       }},
      {"/api/apps", [this](const httplib::Request&) { return Answer{200, Dump(AppsJson(apps_))}; }},
      {"/api/daily",
       [this, appOf](const httplib::Request& req) { return Answer{200, Dump(DailyJson(store_, *appOf(req)))}; }},
      {"/api/funnel",
       [this, appOf](const httplib::Request& req) { return Answer{200, Dump(FunnelJson(store_, *appOf(req)))}; }},
      {"/api/errors",
       [this, appOf](const httplib::Request& req) { return Answer{200, Dump(ErrorsJson(store_, *appOf(req)))}; }},
      {"/api/lowfps",
       [this, appOf](const httplib::Request& req) { return Answer{200, Dump(LowFpsJson(store_, *appOf(req)))}; }},
  };
  for (auto& r : routes) {
    s.Get(r.path, guarded(r.figures));
    s.Post(r.path, getOnly);
    s.Put(r.path, getOnly);
    s.Delete(r.path, getOnly);
    s.Patch(r.path, getOnly);
  }
  s.Get("/health", [this](const httplib::Request&, httplib::Response& res) {
    Send(res, {200, std::string("{\"ok\":true,\"store\":\"") + store_.Kind() + "\"}"});
  });

  // Statuses the router or the body reader set on their own (404, 413) get the same JSON form.
  s.set_error_handler([](const httplib::Request& req, httplib::Response& res) {
    if (res.body.empty()) {
      LogRefusal(req.method, req.path, res.status, StatusError(res.status), nullptr);
      res.set_content(ErrorBody(StatusError(res.status)), "application/json");
    }
  });
  s.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
    Log(LogLevel::Error, "a request handler failed");
    res.status = 500;
    res.set_content(ErrorBody("internal error"), "application/json");
  });

  // The HTTP library listens with a backlog of 5: a burst of new connections would have its SYNs
  // dropped and wait a second or more. The listening socket is noted here and given a deep queue
  // once bound (listen again only changes the backlog).
  int listenFd = -1;
  s.set_socket_options([&listenFd](int fd) {
    httplib::default_socket_options(fd);
    listenFd = fd;
  });
  if (options_.port == 0) {
    port_ = s.bind_to_any_port(options_.host);
  } else if (s.bind_to_port(options_.host, options_.port)) {
    port_ = options_.port;
  } else {
    port_ = -1;
  }
  s.set_socket_options(httplib::default_socket_options);
  if (port_ <= 0) {
    Log(LogLevel::Error, "cannot listen on " + options_.host + ":" + std::to_string(options_.port));
    port_ = 0;
    return false;
  }
  if (listenFd >= 0) ::listen(listenFd, SOMAXCONN);
  return true;
}

void Backend::Serve() {
  if (server_) server_->listen_after_bind();
}

bool Backend::Start() {
  if (!Bind()) return false;
  thread_ = std::thread([this] { Serve(); });
  // A stop that comes before the accept loop runs would be missed; wait until it runs.
  for (int i = 0; i < 5000 && !server_->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return server_->is_running();
}

void Backend::Stop() {
  if (server_) server_->stop();
  if (thread_.joinable()) thread_.join();
}

}  // namespace backend
