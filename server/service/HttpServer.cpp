/*
 * Serves HTTP/1.1 over Asio and Beast on a small pool of threads that all run one io_context.
 * Accepted sockets become sessions, each on its own strand, which read a head, let the head check
 * refuse it, read the body, hand the request to the handler and write the answer, then go round
 * again or close. The handler may answer from another thread; a count of owed answers lets
 * shutdown wait for them. Listen comes before Start, and Stop ends the server for good.
 */
#include "server/service/HttpServer.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "server/service/Log.h"

namespace backend {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;

// Compares names exactly, and the session stores them in lower case, so ask for "expect", not
// "Expect". With duplicates the first wins. The view points into this request's headers, and an
// absent header looks the same as an empty one.
std::string_view HttpRequest::Header(std::string_view name) const {
  for (const auto& [k, v] : headers)
    if (k == name) return v;
  return {};
}

namespace {

// The value of one hex digit, or -1 for any other character, which Decode uses as its test: 'b'
// gives 98 - 97 + 10 = 11.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Undoes form encoding: "a%2Fb+c" becomes "a/b c", since 2 * 16 + 15 = 47 is '/'. A '%' without
// two hex digits after it is kept as it stands, so "100%" comes back unchanged.
std::string Decode(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '+') {
      out += ' ';
    } else if (s[i] == '%' && i + 2 < s.size() && HexDigit(s[i + 1]) >= 0 && HexDigit(s[i + 2]) >= 0) {
      out += static_cast<char>(HexDigit(s[i + 1]) * 16 + HexDigit(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  // The cast to unsigned char matters: std::tolower is undefined for the negative values a signed
  // char can hold.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

// Splits on '&' and '=' before decoding, so an encoded "%26" inside a value does not end it. The
// first match wins: for "a=1&b=x+y&b=2", "b" gives "x y". A name without '=' and a missing name
// both give an empty string.
std::string HttpRequest::Param(std::string_view name) const {
  std::string_view q = query;
  while (!q.empty()) {
    std::size_t amp = q.find('&');
    std::string_view pair = q.substr(0, amp);
    std::size_t eq = pair.find('=');
    if (Decode(pair.substr(0, eq)) == name) return eq == std::string_view::npos ? "" : Decode(pair.substr(eq + 1));
    if (amp == std::string_view::npos) break;
    q.remove_prefix(amp + 1);
  }
  return {};
}

// State shared by the accept loop, the sessions and the callbacks of the handler. Sessions keep a
// plain reference to it, so it has to outlive them.
struct HttpServer::Impl {
  HttpLimits limits;
  HeadCheck head;
  Handler handler;
  Refusal refusal;
  std::unique_ptr<net::io_context> ioc;
  std::optional<tcp::acceptor> acceptor;
  std::vector<std::thread> threads;
  // Raised and lowered by the constructor and destructor of Session, which may run on different
  // threads.
  std::atomic<std::size_t> open{0};
  // Set under inflightMutex so that Dispatch sees it in step with the count; atomic because other
  // places read it without the lock.
  std::atomic<bool> stopping{false};
  // Requests handed to the handler and not yet answered: the io_context must outlive them.
  std::mutex inflightMutex;
  std::condition_variable inflightDone;
  std::size_t inflight = 0;
  std::chrono::steady_clock::time_point lastFullLog{};
  int port = 0;

  void Accept();
};

namespace {

// One connection. Each pending operation holds a shared_ptr to it, so it lives while something is
// queued or an answer is owed, and goes away by itself after Close once the last of them is done.
class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(tcp::socket socket, HttpServer::Impl& server) : stream_(std::move(socket)), server_(server) {
    ++server_.open;
  }
  ~Session() { --server_.open; }

  // Moves onto the connection's strand before the first read, so that its steps never run on two
  // threads at once.
  void Run() {
    net::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->NextRequest(true); });
  }

 private:
  const HttpLimits& limits() const { return server_.limits; }

  void NextRequest(bool first) {
    if (server_.stopping) return Close();
    // A Beast parser handles a single message, so every request gets a fresh one with its limits
    // set again.
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(limits().maxHead));
    parser_->body_limit(limits().maxBody);
    req_ = HttpRequest{};
    // Bytes already buffered belong to the next, pipelined request, so its head is read at once
    // under the head timeout instead of the idle one.
    if (first || buffer_.size() > 0) return ReadHead();
    // Between keep-alive requests the connection may wait longer than a head may take to arrive.
    stream_.expires_after(limits().idleTimeout);
    stream_.async_read_some(buffer_.prepare(4096), [self = shared_from_this()](beast::error_code ec, std::size_t n) {
      if (ec) return self->Close();
      self->buffer_.commit(n);
      self->ReadHead();
    });
  }

  void ReadHead() {
    stream_.expires_after(limits().headTimeout);
    http::async_read_header(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      self->OnHead(ec);
    });
  }

  // Copies the head out of the parser. The path stays percent-encoded: "/a%20b?x=1" gives path
  // "/a%20b" and query "x=1".
  void TakeHead() {
    const auto& m = parser_->get();
    req_.method = std::string(m.method_string().data(), m.method_string().size());
    std::string_view target(m.target().data(), m.target().size());
    std::size_t q = target.find('?');
    req_.path = std::string(target.substr(0, q));
    if (q != std::string_view::npos) req_.query = std::string(target.substr(q + 1));
    for (const auto& f : m)
      req_.headers.emplace_back(Lower(std::string_view(f.name_string().data(), f.name_string().size())),
                                std::string(f.value().data(), f.value().size()));
  }

  void OnHead(beast::error_code ec) {
    if (ec == http::error::body_limit) {
      // A declared length over the limit: refused before one byte of the body is read.
      TakeHead();
      return Refuse(413);
    }
    if (ec == http::error::header_limit) return Refuse(431);
    // The client has gone, fell silent or the operation was cancelled, so nobody is there to read
    // a refusal.
    if (ec == beast::error::timeout || ec == http::error::end_of_stream || ec == net::error::eof ||
        ec == net::error::connection_reset || ec == net::error::operation_aborted)
      return Close();
    if (ec) return Refuse(400);
    TakeHead();
    if (auto refused = server_.head(req_)) {
      // The body, if any, stays unread: the connection cannot carry another request.
      return Write(std::move(*refused), parser_->is_done() && parser_->get().keep_alive());
    }
    // Already done after the head means the request has no body.
    if (parser_->is_done()) return Dispatch();
    // Such a client holds its body back until it gets the interim reply, so the reply must go out
    // before the body is read.
    if (Lower(req_.Header("expect")) == "100-continue") {
      stream_.expires_after(limits().writeTimeout);
      static const char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
      return net::async_write(stream_, net::buffer(kContinue, sizeof kContinue - 1),
                              [self = shared_from_this()](beast::error_code wec, std::size_t) {
                                if (wec) return self->Close();
                                self->ReadBody();
                              });
    }
    ReadBody();
  }

  void ReadBody() {
    // One deadline for the whole body, not one per chunk received.
    stream_.expires_after(limits().bodyTimeout);
    http::async_read(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      // Over the limit is known the moment the bytes passing it arrive, chunked or not.
      if (ec == http::error::body_limit) return self->Refuse(413);
      if (ec == beast::error::timeout) {
        // The deadline has closed the socket already: the refusal is logged, not sent.
        self->server_.refusal(self->req_, 408);
        return self->Close();
      }
      if (ec == http::error::end_of_stream || ec == net::error::eof || ec == net::error::connection_reset ||
          ec == net::error::operation_aborted)
        return self->Close();
      if (ec) return self->Refuse(400);
      self->Dispatch();
    });
  }

  void Dispatch() {
    keepAlive_ = parser_->get().keep_alive();
    req_.body = std::move(parser_->get().body());
    {
      // The check and the increment share the lock under which Stop sets the flag: either Stop
      // waits for this request, or the request is never handed over.
      std::lock_guard<std::mutex> lock(server_.inflightMutex);
      if (server_.stopping) return Close();
      ++server_.inflight;
    }
    // The answer may come from another thread, after this function returns. Once it is posted the
    // callback lets go of the connection, so nothing of the event loop is touched from outside it
    // after the count of owed answers drops.
    auto slot = std::make_shared<std::shared_ptr<Session>>(shared_from_this());
    // Bound separately because the callback gives up its session before it lowers the count.
    HttpServer::Impl& server = server_;
    server_.handler(std::move(req_), [slot, &server](Answer a) {
      {
        std::shared_ptr<Session> self = std::move(*slot);
        // A second call finds the slot empty and returns before the decrement, so each request is
        // counted down once.
        if (!self) return;  // answered already
        auto executor = self->stream_.get_executor();
        net::post(executor, [self = std::move(self), a = std::move(a)]() mutable { self->Write(std::move(a), self->keepAlive_); });
      }  // the executor's copy goes here, while the event loop surely exists
      std::lock_guard<std::mutex> lock(server.inflightMutex);
      if (--server.inflight == 0) server.inflightDone.notify_all();
    });
  }

  void Refuse(int status) { Write(server_.refusal(req_, status), false); }

  void Write(Answer a, bool keepAlive) {
    keepAlive = keepAlive && !server_.stopping;
    res_ = {};
    res_.version(11);
    res_.result(static_cast<unsigned>(a.status));
    res_.set(http::field::content_type, a.contentType);
    for (const auto& [k, v] : a.headers) res_.set(k, v);
    res_.body() = std::move(a.body);
    res_.keep_alive(keepAlive);
    // Sets the length header from the body, so it must follow the body assignment.
    res_.prepare_payload();
    stream_.expires_after(limits().writeTimeout);
    http::async_write(stream_, res_, [self = shared_from_this(), keepAlive](beast::error_code ec, std::size_t) {
      if (ec) return self->Close();
      if (keepAlive) return self->NextRequest(false);
      self->Linger();
    });
  }

  // A refused body may still be on its way: the answer is sent, the sending side closed, and what
  // arrives is read and dropped (bounded in bytes and time) so the closing does not reset the
  // connection before the client has read the answer.
  void Linger() {
    beast::error_code ec;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
    if (ec) return Close();
    // Set once and not renewed by Drain, so two seconds bound the whole wait however steadily the
    // client sends.
    stream_.expires_after(std::chrono::seconds(2));
    drain_.resize(16384);  // only a closing connection holds it
    Drain();
  }
  void Drain() {
    stream_.async_read_some(net::buffer(drain_), [self = shared_from_this()](beast::error_code ec, std::size_t n) {
      self->drained_ += n;
      // Stops past 4 * 1024 * 1024 = 4194304 bytes; one read adds at most 16384, so the overshoot
      // is small.
      if (ec || self->drained_ > 4 * 1024 * 1024) return self->Close();
      self->Drain();
    });
  }

  void Close() {
    beast::error_code ec;
    stream_.socket().shutdown(tcp::socket::shutdown_both, ec);
    stream_.close();
  }

  beast::tcp_stream stream_;
  HttpServer::Impl& server_;
  // May hold bytes beyond the current request, so it is kept, not cleared, from one request to the
  // next.
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  // A member because the asynchronous write refers to it until it completes.
  http::response<http::string_body> res_;
  HttpRequest req_;
  bool keepAlive_ = false;
  std::vector<char> drain_;
  std::size_t drained_ = 0;
};

}  // namespace

// Takes one connection and then calls itself again. Only one accept or retry timer is pending at a
// time, so lastFullLog needs no lock.
void HttpServer::Impl::Accept() {
  acceptor->async_accept(net::make_strand(*ioc), [this](beast::error_code ec, tcp::socket socket) {
    if (stopping || !acceptor->is_open()) return;
    if (ec) {
      // Out of descriptors, most likely: wait a moment rather than spin.
      auto timer = std::make_shared<net::steady_timer>(*ioc, std::chrono::milliseconds(50));
      // The handler holds the timer itself; without that the timer would be destroyed on return
      // and the wait cancelled.
      timer->async_wait([this, timer](beast::error_code) {
        if (!stopping) Accept();
      });
      return;
    }
    if (open >= limits.maxConnections) {
      beast::error_code ignored;
      socket.close(ignored);
      auto now = std::chrono::steady_clock::now();
      if (now - lastFullLog > std::chrono::seconds(1)) {
        lastFullLog = now;
        Log(LogLevel::Warning, "connection limit reached (" + std::to_string(limits.maxConnections) +
                                   "): new connections are closed");
      }
    } else {
      socket.set_option(tcp::no_delay(true), ec);
      std::make_shared<Session>(std::move(socket), *this)->Run();
    }
    Accept();
  });
}

HttpServer::HttpServer(HttpLimits limits, HeadCheck head, Handler handler, Refusal refusal)
    : impl_(std::make_unique<Impl>()) {
  impl_->limits = limits;
  impl_->head = std::move(head);
  impl_->handler = std::move(handler);
  impl_->refusal = std::move(refusal);
  impl_->ioc = std::make_unique<net::io_context>(std::max(1, limits.threads));
}

HttpServer::~HttpServer() { Stop(); }

// Takes a literal address, not a host name. Each step runs only if the one before succeeded, and a
// failure drops the acceptor, which makes a later Start do nothing.
bool HttpServer::Listen(const std::string& host, int port, std::string& error) {
  beast::error_code ec;
  auto address = net::ip::make_address(host, ec);
  if (ec) {
    error = "not an IP address: " + host;
    return false;
  }
  tcp::endpoint ep(address, static_cast<unsigned short>(port));
  impl_->acceptor.emplace(*impl_->ioc);
  impl_->acceptor->open(ep.protocol(), ec);
  if (!ec) impl_->acceptor->set_option(net::socket_base::reuse_address(true), ec);
  if (!ec) impl_->acceptor->bind(ep, ec);
  if (!ec) impl_->acceptor->listen(net::socket_base::max_listen_connections, ec);
  if (ec) {
    error = "cannot listen on " + host + ":" + std::to_string(port) + ": " + ec.message();
    impl_->acceptor.reset();
    return false;
  }
  // Read back from the socket, because for port 0 the system picks the number.
  impl_->port = impl_->acceptor->local_endpoint().port();
  return true;
}

int HttpServer::port() const { return impl_->port; }

void HttpServer::Start() {
  if (!impl_->acceptor || !impl_->threads.empty()) return;
  // Queued before the threads start: run() returns at once when the io_context has no work.
  impl_->Accept();
  for (int i = 0; i < std::max(1, impl_->limits.threads); ++i) impl_->threads.emplace_back([this] { impl_->ioc->run(); });
}

// Refuses new requests, waits up to ten seconds for owed answers, then stops and joins the
// threads. Must not be called from one of those threads, which would have to join itself. A second
// call finds no io_context and returns, so the destructor may follow an explicit Stop.
void HttpServer::Stop() {
  if (!impl_ || !impl_->ioc) return;
  {
    std::lock_guard<std::mutex> lock(impl_->inflightMutex);
    impl_->stopping = true;
  }
  if (impl_->acceptor) {
    net::post(*impl_->ioc, [this] {
      beast::error_code ec;
      impl_->acceptor->close(ec);
    });
  }
  bool settled = true;
  if (!impl_->threads.empty()) {
    std::unique_lock<std::mutex> lock(impl_->inflightMutex);
    settled = impl_->inflightDone.wait_for(lock, std::chrono::seconds(10), [this] { return impl_->inflight == 0; });
  }
  impl_->ioc->stop();
  for (auto& t : impl_->threads) t.join();
  impl_->threads.clear();
  // The acceptor refers to the io_context and so has to go first.
  impl_->acceptor.reset();
  if (!settled) {
    // An answer still owed (the store hangs): its callback will run later and must find the event
    // loop's memory in place, so it is left allocated.
    Log(LogLevel::Error, "stopping with answers still owed; they are dropped");
    (void)impl_->ioc.release();
    return;
  }
  // Destroys the handlers still queued and with them their sessions, whose destructors lower
  // impl_->open, so impl_ must still exist here.
  impl_->ioc.reset();
}

std::size_t HttpServer::OpenConnections() const { return impl_->open; }
const HttpLimits& HttpServer::limits() const { return impl_->limits; }

}  // namespace backend
