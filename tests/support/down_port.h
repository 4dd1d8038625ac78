#pragma once
// A port nothing listens on (a server that is down) for as long as this
// lives: bound without listening, so connections to it are refused and
// neither another test's server nor an outgoing connection can take it in
// the meantime. A server that comes up later binds beside it (the HTTP
// server sets SO_REUSEPORT, as this does).
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

namespace test {

class DownPort {
 public:
  DownPort() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    const int yes = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEPORT, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
      throw std::runtime_error("no port to keep down");
    port_ = ntohs(addr.sin_port);
  }
  ~DownPort() { ::close(fd_); }
  DownPort(const DownPort&) = delete;
  DownPort& operator=(const DownPort&) = delete;
  int port() const { return port_; }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  int fd_ = -1;
  int port_ = 0;
};

}  // namespace test
