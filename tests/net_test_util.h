// Helpers shared by the socket tests: loopback sockets made directly with
// the system calls (the independent side of every exchange), descriptor
// counting, captured standard output and a signal that interrupts calls.
#ifndef TAVO_TESTS_NET_TEST_UTIL_H
#define TAVO_TESTS_NET_TEST_UTIL_H

#include <gtest/gtest.h>
#ifndef _WIN32
#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "test_util.h"

namespace net_test {

using tavo_test::closeSocket;
using tavo_test::openFds;

// The tests make sockets of their own before any object of the library
// starts the socket support.
inline const tavo_test::SocketSupport kSocketSupport;

#if TAVO_TEST_WINDOWS
inline bool fdIsOpen(int fd) {
  int type = 0;
  int len = sizeof type;
  return fd >= 0 &&
         getsockopt(static_cast<SOCKET>(fd), SOL_SOCKET, SO_TYPE, reinterpret_cast<char*>(&type), &len) == 0;
}
#else
inline bool fdIsOpen(int fd) { return fd >= 0 && fcntl(fd, F_GETFD) != -1; }
#endif

inline sockaddr_in loopback(int port) {
  sockaddr_in sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sin_family = AF_INET;
  sa.sin_port = htons(static_cast<uint16_t>(port));
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return sa;
}

inline int localPort(int fd) {
  sockaddr_in sa;
  socklen_t len = sizeof sa;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0) return -1;
  return ntohs(sa.sin_port);
}

// Sets both socket-level time-outs of `fd` so no test call blocks for long.
inline void boundCalls(int fd, int ms = 5000) {
#if TAVO_TEST_WINDOWS
  DWORD tv = static_cast<DWORD>(ms);
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&tv), sizeof tv);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&tv), sizeof tv);
#else
  timeval tv{ms / 1000, (ms % 1000) * 1000};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
#endif
}

// A socket of `type` bound to 127.0.0.1 on a free port (listening when it
// is a stream socket); its port in *port.
inline int boundSocket(int type, int* port) {
  int fd = socket(AF_INET, type, 0);
  if (fd < 0) std::abort();
  sockaddr_in sa = loopback(0);
  if (bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) std::abort();
  if (type == SOCK_STREAM && listen(fd, 16) != 0) std::abort();
  boundCalls(fd);
  *port = localPort(fd);
  return fd;
}

// A port on 127.0.0.1 that no TCP or UDP socket holds (bound and released
// again). TCP and UDP ports are separate: a port free for UDP can be the
// local end of another test's TCP connection, so both are tried. The TCP
// probe has no SO_REUSEADDR, so a port left in TIME_WAIT is passed over too.
inline int freePort() {
  for (int attempt = 0; attempt < 100; ++attempt) {
    int port = 0;
    const int tcp = boundSocket(SOCK_STREAM, &port);
    const int udp = static_cast<int>(socket(AF_INET, SOCK_DGRAM, 0));
    if (udp < 0) std::abort();
    sockaddr_in sa = loopback(port);
    const bool freeForUdp = bind(udp, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
    closeSocket(udp);
    closeSocket(tcp);
    if (freeForUdp) return port;
  }
  std::abort();
}

// A stream socket connected to 127.0.0.1:port, with bounded calls.
inline int connectTo(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in sa = loopback(port);
  if (connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
    closeSocket(fd);
    return -1;
  }
  boundCalls(fd);
  return fd;
}

// Whether `fd` has something to read (or has ended) within `ms`
// milliseconds.
inline bool readableWithin(int fd, int ms) {
#if TAVO_TEST_WINDOWS
  WSAPOLLFD p{static_cast<SOCKET>(fd), POLLIN, 0};
  return WSAPoll(&p, 1, ms) == 1;
#else
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, ms) == 1;
#endif
}

// Accepts one connection within `ms` milliseconds, or -1.
inline int acceptWithin(int lfd, int ms = 5000) {
  if (!readableWithin(lfd, ms)) return -1;
  int fd = accept(lfd, nullptr, nullptr);
  if (fd >= 0) boundCalls(fd);
  return fd;
}

// Standard output written while the object lives (printf included).
class CaptureStdout {
 public:
  CaptureStdout() {
    std::fflush(stdout);
    testing::internal::CaptureStdout();
  }
  ~CaptureStdout() {
    if (!taken_) take();
  }
  std::string take() {
    std::fflush(stdout);
    taken_ = true;
    return testing::internal::GetCapturedStdout();
  }

 private:
  bool taken_ = false;
};

#if !TAVO_TEST_WINDOWS
// Installs a SIGUSR1 handler without SA_RESTART, so the signal interrupts
// blocking calls with EINTR; restores the old one at the end.
class InterruptingSignal {
 public:
  InterruptingSignal() {
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = [](int) {};
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;
    sigaction(SIGUSR1, &sa, &old_);
  }
  ~InterruptingSignal() { sigaction(SIGUSR1, &old_, nullptr); }
  static void send(pthread_t t) { pthread_kill(t, SIGUSR1); }

 private:
  struct sigaction old_;
};

// While it lives, this process can open no new descriptor (the limit is
// lowered to the highest one open and the gaps below it are filled): a real
// EMFILE for socket().
class NoNewDescriptors {
 public:
  NoNewDescriptors() {
    getrlimit(RLIMIT_NOFILE, &old_);
    int highest = 0;
    DIR* d = opendir("/proc/self/fd");
    while (const dirent* e = readdir(d)) {
      int fd = std::atoi(e->d_name);
      if (fd > highest) highest = fd;
    }
    closedir(d);
    rlimit low = old_;
    low.rlim_cur = static_cast<rlim_t>(highest) + 1;
    setrlimit(RLIMIT_NOFILE, &low);
    for (int fd; (fd = dup(0)) >= 0;) fillers_[count_++] = fd;
  }
  ~NoNewDescriptors() {
    while (count_ > 0) close(fillers_[--count_]);
    setrlimit(RLIMIT_NOFILE, &old_);
  }

 private:
  rlimit old_;
  int fillers_[1024];
  int count_ = 0;
};

#endif  // !TAVO_TEST_WINDOWS

#if TAVO_TEST_WINDOWS
// While it lives, this process can make no new socket: Windows Sockets is
// ended for it (every start-up of the process, the library's included, is
// matched by a clean-up until the system says it is not started), and
// started again as often at the end.  A real WSANOTINITIALISED for
// socket().  The process's sockets must all be closed before.
class NoNewSockets {
 public:
  NoNewSockets() {
    while (WSACleanup() == 0) ++ended_;
  }
  ~NoNewSockets() {
    WSADATA d;
    for (; ended_ > 0; --ended_) WSAStartup(MAKEWORD(2, 2), &d);
  }
  NoNewSockets(const NoNewSockets&) = delete;
  NoNewSockets& operator=(const NoNewSockets&) = delete;

 private:
  int ended_ = 0;
};
#else
// While it lives, this process can make no new socket (no new descriptor).
using NoNewSockets = NoNewDescriptors;
#endif

// The error number of the last failed socket call of this thread.
#if TAVO_TEST_WINDOWS
inline int lastSocketError() { return WSAGetLastError(); }
#else
inline int lastSocketError() { return errno; }
#endif

// An int-valued socket option of `fd` (-1 when it cannot be read).
inline int intOption(int fd, int level, int opt) {
  int v = 0;
  socklen_t len = sizeof v;
  if (getsockopt(fd, level, opt, reinterpret_cast<char*>(&v), &len) != 0) return -1;
  return v;
}

// A relay that the test owns between its clients and a server on
// 127.0.0.1:`target`: clients connect to port(), and each connection is
// relayed both ways by threads of its own.  cut() ends it as a server that
// dies mid-session would end it: every relayed connection is closed and
// nothing listens on the port any more, so new connections are refused.
// open() listens on the same port again.
class TcpProxy {
 public:
  explicit TcpProxy(int target) : target_(target) {}
  ~TcpProxy() { cut(); }
  TcpProxy(const TcpProxy&) = delete;
  TcpProxy& operator=(const TcpProxy&) = delete;

  int port() const { return port_; }

  // Listens on the proxy's port (a free one the first time); false when it
  // cannot.
  bool open() {
    if (listener_ >= 0) return true;
    const int fd = static_cast<int>(socket(AF_INET, SOCK_STREAM, 0));
    if (fd < 0) return false;
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&one), sizeof one);
    sockaddr_in sa = loopback(port_);
    if (bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || listen(fd, 16) != 0) {
      closeSocket(fd);
      return false;
    }
    port_ = localPort(fd);
    listener_ = fd;
    stop_ = false;
    acceptor_ = std::thread([this] { acceptAll(); });
    return true;
  }

  // Closes the listener and every relayed connection, once the threads
  // that accept and relay have seen that they are to stop (each looks
  // every 50 ms).
  void cut() {
    if (listener_ < 0) return;
    stop_ = true;
    acceptor_.join();
    for (std::thread& t : relays_) t.join();
    relays_.clear();
    closeSocket(listener_);
    listener_ = -1;
    for (int fd : open_) closeSocket(fd);
    open_.clear();
  }

 private:
  void acceptAll() {
    while (!stop_) {
      const int client = acceptWithin(listener_, 50);
      if (client < 0) continue;
      const int server = connectTo(target_);
      open_.push_back(client);
      if (server < 0) {
        shutdown(client, 2);
        continue;
      }
      open_.push_back(server);
      relays_.emplace_back([this, client, server] { relay(client, server); });
      relays_.emplace_back([this, client, server] { relay(server, client); });
    }
  }
  // Copies what `from` receives to `to` until `from` ends or the proxy is
  // cut; then ends `to`'s sending side, as the peer did.
  void relay(int from, int to) {
    char buf[16384];
    while (!stop_) {
      if (!readableWithin(from, 50)) continue;
      const int n = static_cast<int>(recv(from, buf, sizeof buf, 0));
      if (n <= 0) break;
      if (send(to, buf, n, 0) != n) break;
    }
    shutdown(to, 1);
  }

  const int target_;
  int port_ = 0;
  int listener_ = -1;
  std::atomic<bool> stop_{false};
  std::thread acceptor_;
  std::vector<int> open_;  // (the acceptor's alone until it has ended)
  std::vector<std::thread> relays_;
};

// Escapes `text` for the regular expressions of EXPECT_DEATH.
inline std::string literal(const std::string& text) {
  std::string r;
  for (char c : text) {
    if (std::strchr("\\^$.|?*+()[]{}", c) != nullptr) r += '\\';
    r += c;
  }
  return r;
}

}  // namespace net_test

#endif  // TAVO_TESTS_NET_TEST_UTIL_H
