/*
 * Binds a loopback socket in the constructor, then lets one background thread accept a single
 * connection, gather its bytes until the request is complete, and send a fixed reply. The bytes
 * pass to the caller without a lock: joining the thread is what makes them readable.
 */
#include "support/RawHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

#include "support/TelemetryServer.h"

namespace testsupport {

RawHttpServer::RawHttpServer() {
  TelemetryServer::KeepToLoopback();
  fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // On failure the port stays 0 and no thread starts; the destructor still closes a socket that
  // was opened.
  if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd_, 1) != 0) return;
  socklen_t len = sizeof addr;
  ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  thread_ = std::thread([this] { Serve(); });
}

RawHttpServer::~RawHttpServer() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (fd_ >= 0) ::close(fd_);
}

std::string RawHttpServer::Request() {
  // A second call finds nothing left to join and returns the same bytes.
  if (thread_.joinable()) thread_.join();
  return request_;
}

void RawHttpServer::Serve() {
  pollfd p{fd_, POLLIN, 0};
  for (int i = 0; i < 50 && !stop_; ++i)  // at most 5 s
    if (::poll(&p, 1, 100) > 0) break;
  if (!(p.revents & POLLIN)) return;
  int c = ::accept(fd_, nullptr, nullptr);
  if (c < 0) return;
  char buf[4096];
  for (int i = 0; i < 50 && !stop_; ++i) {
    pollfd q{c, POLLIN, 0};
    if (::poll(&q, 1, 100) <= 0) continue;
    ssize_t n = ::read(c, buf, sizeof buf);
    if (n <= 0) break;
    request_.append(buf, static_cast<std::size_t>(n));
    auto end = request_.find("\r\n\r\n");
    if (end == std::string::npos) continue;
    auto at = request_.find("Content-Length: ");
    std::size_t length = at == std::string::npos ? 0 : std::strtoul(request_.c_str() + at + 16, nullptr, 10);
    // The 4 is the blank line's "\r\n\r\n": headers ending at offset 120 with a length of 30 need
    // 154 bytes.
    if (request_.size() >= end + 4 + length) break;
  }
  const char reply[] = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
  (void)!::write(c, reply, sizeof reply - 1);
  ::close(c);
}

}  // namespace testsupport
