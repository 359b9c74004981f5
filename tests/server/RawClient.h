#pragma once
// A client on a bare socket, for what an HTTP library will not send: a head alone, a body that never
// ends, a connection that idles or trickles. Every wait is bounded.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace servertest {

class RawConnection {
 public:
  explicit RawConnection(int port) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd_ >= 0 && connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      close(fd_);
      fd_ = -1;
    }
    int one = 1;
    if (fd_ >= 0) setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  }
  ~RawConnection() {
    if (fd_ >= 0) close(fd_);
  }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  bool ok() const { return fd_ >= 0; }

  // Sends everything, or as much as the socket takes within `ms`; false once the peer is gone.
  bool Send(const std::string& data, int ms = 5000) {
    std::size_t at = 0;
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (at < data.size()) {
      pollfd p{fd_, POLLOUT, 0};
      if (poll(&p, 1, 50) <= 0) {
        if (std::chrono::steady_clock::now() > until) return false;
        continue;
      }
      ssize_t n = send(fd_, data.data() + at, data.size() - at, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) continue;
      if (n <= 0) return false;
      at += static_cast<std::size_t>(n);
    }
    return true;
  }

  // Bytes the server sent so far, waiting up to `ms` for the first of them.
  std::string Receive(int ms) {
    std::string out;
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0) return out;
    char buf[65536];
    ssize_t n = recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
    if (n > 0) out.assign(buf, static_cast<std::size_t>(n));
    if (n == 0) closed_ = true;
    return out;
  }

  // One whole answer (head and Content-Length body) within `ms`; its status, 0 for none.
  int ReadAnswer(int ms, std::string* body = nullptr) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
      auto head = in_.find("\r\n\r\n");
      if (head != std::string::npos) {
        std::size_t len = 0;
        std::string lower = in_.substr(0, head);
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        auto cl = lower.find("content-length:");
        if (cl != std::string::npos) len = std::strtoul(lower.c_str() + cl + 15, nullptr, 10);
        if (in_.size() >= head + 4 + len) {
          int status = std::atoi(in_.c_str() + 9);
          if (body) *body = in_.substr(head + 4, len);
          in_.erase(0, head + 4 + len);
          return status;
        }
      }
      int left = static_cast<int>(
          std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count());
      std::string got = Receive(std::max(1, left));
      if (got.empty() && closed_) return 0;
      in_ += got;
    }
    return 0;
  }

  // True when the server closes the connection within `ms` (what it sends before is dropped).
  bool ClosedWithin(int ms) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (bool first = true; !closed_ && (first || std::chrono::steady_clock::now() < until); first = false) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, ms > 0 ? 20 : 0) <= 0) continue;
      char buf[65536];
      ssize_t n = recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) closed_ = true;
    }
    return closed_;
  }

 private:
  int fd_ = -1;
  bool closed_ = false;
  std::string in_;
};

// A test that holds a thousand connections needs their descriptors on both ends.
inline bool RaiseFileLimit(rlim_t want) {
  rlimit r{};
  if (getrlimit(RLIMIT_NOFILE, &r) != 0) return false;
  if (r.rlim_cur >= want) return true;
  r.rlim_cur = std::min(want, r.rlim_max);
  if (r.rlim_cur < want && geteuid() == 0) r.rlim_cur = r.rlim_max = want;
  return setrlimit(RLIMIT_NOFILE, &r) == 0 && r.rlim_cur >= want;
}

// A signed request's head; the body follows separately.
inline std::string Head(const std::string& path, const std::string& appId, const std::string& signature,
                        const std::string& lengthOrChunked, bool close = false) {
  std::string h = "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n";
  if (!appId.empty()) h += "x-app-id: " + appId + "\r\n";
  if (!signature.empty()) h += "x-authorization: " + signature + "\r\n";
  h += lengthOrChunked == "chunked" ? "Transfer-Encoding: chunked\r\n" : "Content-Length: " + lengthOrChunked + "\r\n";
  if (close) h += "Connection: close\r\n";
  return h + "\r\n";
}

inline std::string Chunk(const std::string& data) {
  char size[32];
  std::snprintf(size, sizeof size, "%zx\r\n", data.size());
  return size + data + "\r\n";
}

}  // namespace servertest
