// Tests of tCTcp over real loopback sockets (127.0.0.1, free ports).  The
// other side of each exchange is made with the system calls directly.  The
// same tests run on POSIX systems and on Windows; where the platforms
// differ on purpose (the error numbers, what the connect with a time-out
// watches), each says what its platform does.
#include "tCTcp/tCTcp.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <netdb.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/net_test_util.h"
#ifdef _WIN32
#include <afunix.h>

#include "win32_internal.h"
#endif

using namespace net_test;

namespace {

// The platform's numbers for the errors the tests expect.
#if TAVO_TEST_WINDOWS
constexpr int kIsConnected = WSAEISCONN;
constexpr int kRefused = WSAECONNREFUSED;
constexpr int kTimedOut = WSAETIMEDOUT;
constexpr int kInProgress = WSAEWOULDBLOCK;  // what a non-blocking connect leaves
constexpr int kRecvTimedOut = WSAETIMEDOUT;
#else
constexpr int kIsConnected = EISCONN;
constexpr int kRefused = ECONNREFUSED;
constexpr int kTimedOut = ETIMEDOUT;
constexpr int kInProgress = EINPROGRESS;
constexpr int kRecvTimedOut = EAGAIN;
#endif

// GBK bytes of the Chinese messages.
const std::string kGbkNoPeer =  // 获取对方主机名出错！\n
    "\xBB\xF1\xC8\xA1\xB6\xD4\xB7\xBD\xD6\xF7\xBB\xFA\xC3\xFB\xB3\xF6\xB4\xED\xA3\xA1\n";
const std::string kGbkNoHostName = "\xBB\xF1\xC8\xA1\xD6\xF7\xBB\xFA\xC3\xFB\xB3\xF6\xB4\xED\n";
const std::string kGbkNoHostAddr = "\xBB\xF1\xC8\xA1\xD6\xF7\xBB\xFA\xB5\xD8\xD6\xB7\xB3\xF6\xB4\xED\n";

std::string fmt(const char* f, int v) {
  char b[64];
  std::snprintf(b, sizeof b, f, v);
  return b;
}

// The message of a connect whose time ran out, the wait having begun with
// the error `reason`.  Windows prints what select left in the thread's last
// error instead, which is not that reason; only the message's form is
// checked there.
void expectTimeOutMessage(const std::string& text, int reason) {
#if TAVO_TEST_WINDOWS
  (void)reason;
  EXPECT_EQ(text.rfind("time out:", 0), 0u) << text;
  ASSERT_GE(text.size(), 12u) << text;
  EXPECT_EQ(text.substr(text.size() - 3), "!\r\n");
  EXPECT_EQ(text.substr(9, text.size() - 12).find_first_not_of("0123456789"), std::string::npos) << text;
#else
  EXPECT_EQ(text, fmt("time out:%d!\r\n", reason));
#endif
}

// A socket-level time-out in milliseconds (Windows Sockets keeps it so).
int timeoutMs(int fd, int opt) {
#if TAVO_TEST_WINDOWS
  return intOption(fd, SOL_SOCKET, opt);
#else
  timeval tv{};
  socklen_t len = sizeof tv;
  if (getsockopt(fd, SOL_SOCKET, opt, &tv, &len) != 0) return -1;
  return static_cast<int>(tv.tv_sec * 1000 + tv.tv_usec / 1000);
#endif
}

// Whether the connected socket `fd`, with nothing to read, is in
// non-blocking mode.  Windows Sockets cannot be asked: a receive tells,
// failing at once with WSAEWOULDBLOCK or waiting for its (shortened)
// time-out.
bool isNonBlocking(int fd) {
#if TAVO_TEST_WINDOWS
  const int saved = timeoutMs(fd, SO_RCVTIMEO);
  DWORD shortWait = 200;
  setsockopt(static_cast<SOCKET>(fd), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&shortWait),
             sizeof shortWait);
  char c;
  const int r = recv(static_cast<SOCKET>(fd), &c, 1, MSG_PEEK);
  const bool bWouldBlock = r < 0 && WSAGetLastError() == WSAEWOULDBLOCK;
  DWORD old = static_cast<DWORD>(saved);
  setsockopt(static_cast<SOCKET>(fd), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&old),
             sizeof old);
  return bWouldBlock;
#else
  return (fcntl(fd, F_GETFL) & O_NONBLOCK) != 0;
#endif
}

// An object holding a client socket connected to a raw listener, and the
// raw accepted end.
struct Pair {
  int lfd = -1, port = 0, peer = -1;
  tCTcp client;
  Pair() {
    lfd = boundSocket(SOCK_STREAM, &port);
    EXPECT_EQ(client.Open(), 1);
    EXPECT_EQ(client.Connect("127.0.0.1", port, 0), 1);
    peer = acceptWithin(lfd);
    EXPECT_GE(peer, 0);
  }
  ~Pair() {
    if (peer >= 0) closeSocket(peer);
    closeSocket(lfd);
  }
};

}  // namespace

// ---- Statics, life cycle, options -------------------------------------------

TEST(tCTcpStatics, ValuesAndTransfersReadTheVariable) {
  EXPECT_EQ(tCTcp::SOCK_ERROR, -100);
  EXPECT_EQ(tCTcp::SOCK_TIMEOUT, -101);
  tCTcp t;
  ASSERT_EQ(t.Open(), 1);  // open, never connected: every send fails
  char b = 'x';
  EXPECT_EQ(t.Send(&b, 1, 0), -100);
  tCTcp::SOCK_ERROR = -7;
  EXPECT_EQ(t.Send(&b, 1, 0), -7);
  {
    CaptureStdout out;
    EXPECT_EQ(t.Sendn(&b, 1, 0), -7);
    EXPECT_EQ(out.take(), "send failed! \n");
  }
  tCTcp::SOCK_ERROR = -100;
}

TEST(tCTcpLifecycle, OpenCloseAndDescriptors) {
  const int before = openFds();
  {
    tCTcp t;
    EXPECT_EQ(t.GetHandle(), -1);
    EXPECT_EQ(t.Close(), 1);
    ASSERT_EQ(t.Open(), 1);
    const int fd = t.GetHandle();
    EXPECT_NE(fd, -1);
    EXPECT_EQ(openFds(), before + 1);
    EXPECT_EQ(timeoutMs(fd, SO_SNDTIMEO), 2000);
    EXPECT_EQ(timeoutMs(fd, SO_RCVTIMEO), 2000);
    EXPECT_EQ(intOption(fd, SOL_SOCKET, SO_TYPE), SOCK_STREAM);
    EXPECT_EQ(t.Close(), 1);
    EXPECT_EQ(t.GetHandle(), -1);
    EXPECT_FALSE(fdIsOpen(fd));
    EXPECT_EQ(t.Close(), 1);
    ASSERT_EQ(t.Open(), 1);  // reopen after close; the destructor closes it
  }
  EXPECT_EQ(openFds(), before);
}

TEST(tCTcpLifecycle, OpenWithoutDescriptorsLeft) {
  tCTcp t;
  CaptureStdout out;
  {
    NoNewSockets full;
    EXPECT_EQ(t.Open(), 0);
  }
  EXPECT_EQ(t.GetHandle(), -1);
  EXPECT_EQ(out.take(), "");
  EXPECT_EQ(t.Open(), 1);
}

// Open sets the time-outs through the virtual interface, and GetHostAddr
// asks GetHostName through it.
class RecordingTcp : public tCTcp {
 public:
  std::vector<std::string> calls;
  std::function<int(char*)> hostName;
  int SetSendTimeout(int n) const override {
    const_cast<RecordingTcp*>(this)->calls.push_back("send " + std::to_string(n));
    return tCTcp::SetSendTimeout(n);
  }
  int SetRecvTimeout(int n) const override {
    const_cast<RecordingTcp*>(this)->calls.push_back("recv " + std::to_string(n));
    return tCTcp::SetRecvTimeout(n);
  }
  int GetHostName(char* p) const override { return hostName ? hostName(p) : tCTcp::GetHostName(p); }
};

TEST(tCTcpVirtual, OpenAndGetHostAddrCallThroughTheTable) {
  RecordingTcp t;
  ASSERT_EQ(t.Open(), 1);
  EXPECT_EQ(t.calls, (std::vector<std::string>{"send 2000000", "recv 2000000"}));

  char addr[256] = "x\n";
  t.hostName = [](char* p) { return std::strcpy(p, "localhost"), 1; };
  EXPECT_EQ(t.GetHostAddr(addr), 1);
  EXPECT_EQ(std::string(addr), "x\n127.0.0.1\t\n");

  t.hostName = [](char*) { return 0; };
  {
    CaptureStdout out;
    EXPECT_EQ(t.GetHostAddr(addr), 0);
    EXPECT_EQ(out.take(), kGbkNoHostName);
  }
  t.hostName = [](char* p) { return std::strcpy(p, "no-such-host.invalid"), 1; };
  {
    CaptureStdout out;
    EXPECT_EQ(t.GetHostAddr(addr), 0);
    EXPECT_EQ(out.take(), kGbkNoHostAddr);
  }
  EXPECT_EQ(std::string(addr), "x\n127.0.0.1\t\n");  // unchanged by the failures

  // A numeric host name is its own address, given back as it stands.
  t.hostName = [](char* p) { return std::strcpy(p, "10.1.2.3"), 1; };
  EXPECT_EQ(t.GetHostAddr(addr), 1);
  EXPECT_EQ(std::string(addr), "x\n127.0.0.1\t\n10.1.2.3\t\n");
}

TEST(tCTcpOptions, TimeoutsAreMicrosecondsCutToMilliseconds) {
  struct Case {
    int nTimeout, ms;
  } cases[] = {{1500, 1}, {999, 0}, {1000, 1}, {2000000, 2000}, {1234567, 1234}, {INT_MAX, 2147483}};
  tCTcp t;
  ASSERT_EQ(t.Open(), 1);
  // The kernel keeps a time-out in its own clock ticks and reads it back
  // rounded up to one: below the next tick, never below the value set.
  // (Windows Sockets keeps the milliseconds as they are.)
  const int tickMs = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nTimeout);
    EXPECT_EQ(t.SetSendTimeout(c.nTimeout), 1);
    EXPECT_EQ(t.SetRecvTimeout(c.nTimeout), 1);
    for (int opt : {SO_SNDTIMEO, SO_RCVTIMEO}) {
      const int got = timeoutMs(t.GetHandle(), opt);
      if (c.ms == 0) {
        EXPECT_EQ(got, 0);  // no limit
      } else {
        EXPECT_GE(got, c.ms);
        EXPECT_LT(got, c.ms + tickMs);
      }
    }
  }
  EXPECT_EQ(t.SetReuseAddr(), 1);
  EXPECT_GT(intOption(t.GetHandle(), SOL_SOCKET, SO_REUSEADDR), 0);
}

TEST(tCTcpDeathTest, Preconditions) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  tCTcp none, open;
  ASSERT_EQ(open.Open(), 1);
  char buf[8] = {0};
  EXPECT_EQ(open.SetSendTimeout(1000), 1);  // positive control
  EXPECT_DEATH(open.Open(), literal("m_nSock == -1"));
  EXPECT_DEATH(open = 5, literal("(m_nSock == -1) && (nSockfd > -1)"));
  EXPECT_DEATH(none = -1, literal("(m_nSock == -1) && (nSockfd > -1)"));
  EXPECT_DEATH(none.Connect("127.0.0.1", 1, 0), literal("(m_nSock != -1) && pHost && (nPort > 0)"));
  EXPECT_DEATH(open.Connect(nullptr, 1, 0), literal("(m_nSock != -1) && pHost && (nPort > 0)"));
  EXPECT_DEATH(open.Connect("127.0.0.1", 0, 0), literal("(m_nSock != -1) && pHost && (nPort > 0)"));
  EXPECT_DEATH(open.Bind(nullptr, 0), literal("(m_nSock != -1) && (nPort > 0)"));
  EXPECT_DEATH(open.Listen(0), literal("(m_nSock != -1) && (nNum > 0)"));
  EXPECT_DEATH(none.Accept(), literal("m_nSock != -1"));
  EXPECT_DEATH(none.SetReuseAddr(), literal("m_nSock != -1"));
  EXPECT_DEATH(open.Sendn(buf, 0, 0), literal("(m_nSock != -1) && pBuf && (nCount > 0)"));
  EXPECT_DEATH(open.Recvn(nullptr, 1, 0), literal("(m_nSock != -1) && pBuf && (nCount > 0)"));
  EXPECT_DEATH(none.Send(buf, 1, 0), literal("(m_nSock != -1) && pBuf && (nCount > 0)"));
  EXPECT_DEATH(open.Recv(buf, -1, 0), literal("(m_nSock != -1) && pBuf && (nCount > 0)"));
  EXPECT_DEATH(open.SetSendTimeout(0), literal("(m_nSock != -1) && (nTimeout > 0)"));
  EXPECT_DEATH(none.SetRecvTimeout(1000), literal("(m_nSock != -1) && (nTimeout > 0)"));
  EXPECT_DEATH(none.GetHostName(nullptr), literal("pName"));
  EXPECT_DEATH(none.GetPeerName(buf), literal("(m_nSock != -1)"));
  EXPECT_DEATH(none.GetPeerAddr(buf), literal("(m_nSock != -1)"));
  EXPECT_DEATH(open.Open(), "tCTcp/tCTcp");
}

// ---- Connect and Bind ---------------------------------------------------------

TEST(tCTcpConnect, BlockingConnect) {
  int port = 0;
  const int lfd = boundSocket(SOCK_STREAM, &port);
  tCTcp t;
  ASSERT_EQ(t.Open(), 1);
  {
    CaptureStdout out;
    EXPECT_EQ(t.Connect("127.0.0.1", port, 0), 1);
    EXPECT_EQ(out.take(), "");
  }
  EXPECT_FALSE(isNonBlocking(t.GetHandle()));
  // A connect with a time-out that the system refuses at once (here: the
  // socket is connected already) reports that error at once; it is not
  // waited for, which would find the socket writable and call it connected.
  {
    CaptureStdout out;
    EXPECT_EQ(t.Connect("127.0.0.1", port, 3), 0);
    EXPECT_EQ(out.take(), fmt("time out:%d!\r\n", kIsConnected));
  }
  // Only the low 16 bits of the port count.
  tCTcp hi;
  ASSERT_EQ(hi.Open(), 1);
  EXPECT_EQ(hi.Connect("localhost", port + 0x10000, -5), 1);

  tCTcp refused;
  ASSERT_EQ(refused.Open(), 1);
  {
    CaptureStdout out;
    EXPECT_EQ(refused.Connect("127.0.0.1", freePort(), 0), 0);
    EXPECT_EQ(out.take(), "");
  }
  EXPECT_NE(refused.GetHandle(), -1);  // a failure keeps the socket
  closeSocket(lfd);
}

TEST(tCTcpConnect, WithTimeout) {
  int port = 0;
  const int lfd = boundSocket(SOCK_STREAM, &port);
  tCTcp t;
  ASSERT_EQ(t.Open(), 1);
  {
    CaptureStdout out;
    EXPECT_EQ(t.Connect("127.0.0.1", port, 3), 1);
    EXPECT_EQ(out.take(), "");
  }
  EXPECT_FALSE(isNonBlocking(t.GetHandle()));
  const int peer = acceptWithin(lfd);
  ASSERT_GE(peer, 0);
  EXPECT_EQ(t.Sendn("abc", 3, 0), 3);
  char buf[3];
  EXPECT_EQ(recv(peer, buf, 3, MSG_WAITALL), 3);
  closeSocket(peer);

  tCTcp refused;
  ASSERT_EQ(refused.Open(), 1);
#if TAVO_TEST_WINDOWS
  // Windows: only the write set is watched, and a refused connection is
  // not writable: the time-out path, when the time is up, with the
  // time-out's reason.
  {
    CaptureStdout out;
    WSASetLastError(0);
    EXPECT_EQ(refused.Connect("127.0.0.1", freePort(), 1), 0);
    EXPECT_EQ(WSAGetLastError(), kTimedOut);  // the reason stays for the caller
    expectTimeOutMessage(out.take(), kInProgress);
  }
#else
  // A refused connection takes the time-out path with its own error, at
  // once rather than after the time-out.
  {
    CaptureStdout out;
    errno = 0;
    EXPECT_EQ(refused.Connect("127.0.0.1", freePort(), 30), 0);
    EXPECT_EQ(errno, kRefused);  // the reason stays for the caller
    EXPECT_EQ(out.take(), fmt("time out:%d!\r\n", kRefused));
  }
  EXPECT_TRUE(isNonBlocking(refused.GetHandle()));
#endif
  EXPECT_NE(refused.GetHandle(), -1);
  closeSocket(lfd);
}

// A listener whose queue is full and that never accepts drops new
// connection requests: the connect waits and times out.
TEST(tCTcpConnect, ListenerThatNeverAcceptsTimesOut) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in sa = loopback(0);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
  ASSERT_EQ(listen(fd, 0), 0);
  const int port = localPort(fd);
  std::vector<tCTcp> clients(6);
  int connected = 0;
  std::string message;
  for (tCTcp& c : clients) {
    ASSERT_EQ(c.Open(), 1);
    CaptureStdout out;
    int r = c.Connect("127.0.0.1", port, 1);
    const int reason = lastSocketError();
    message = out.take();
    if (r == 0) {
      EXPECT_EQ(reason, kTimedOut);  // not the "in progress" the message prints
      break;
    }
    ++connected;
  }
  ASSERT_LT(connected, static_cast<int>(clients.size())) << "the queue never filled";
  expectTimeOutMessage(message, kInProgress);
#if TAVO_TEST_WINDOWS
  closeSocket(fd);
#else
  EXPECT_TRUE(isNonBlocking(clients[connected].GetHandle()));

  // Signals during the wait neither end it early as a failure of their own
  // nor turn it into a success.
  InterruptingSignal sig;
  std::atomic<bool> done{false};
  std::atomic<int> result{-1};
  std::string late;
  std::thread waiter([&] {
    tCTcp c;
    if (c.Open() == 1) {
      CaptureStdout out;
      result = c.Connect("127.0.0.1", port, 1);
      late = out.take();
    }
    done = true;
  });
  for (int i = 0; i < 400 && !done; ++i) {
    InterruptingSignal::send(waiter.native_handle());
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  waiter.join();
  EXPECT_EQ(result, 0);
  EXPECT_EQ(late, fmt("time out:%d!\r\n", EINPROGRESS));

  // A blocking connect to the same full queue outlives the 2-second send
  // time-out Open sets (which Linux applies to connect) and signals: it goes
  // on waiting, and succeeds once the listener makes room.
  clients.clear();  // their connection attempts end
  done = false;
  result = -1;
  std::thread blocker([&] {
    tCTcp c;
    if (c.Open() == 1) result = c.Connect("127.0.0.1", port, 0);
    done = true;
  });
  for (int i = 0; i < 500 && !done; ++i) {  // 2.5 s: past the send time-out
    InterruptingSignal::send(blocker.native_handle());
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(fcntl(fd, F_SETFL, O_NONBLOCK), 0);
  for (int i = 0; i < 1200 && !done; ++i) {  // at most 60 s
    for (int a; (a = accept(fd, nullptr, nullptr)) >= 0;) close(a);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  blocker.join();
  EXPECT_EQ(result, 1);
  close(fd);
#endif
}

TEST(tCTcpConnect, NamesAndHighDescriptors) {
  tCTcp t;
  ASSERT_EQ(t.Open(), 1);
  {
    CaptureStdout out;
    EXPECT_EQ(t.Connect("no-such-host.invalid", 80, 0), 0);
    EXPECT_EQ(t.Connect("no-such-host.invalid", 80, 5), 0);
    EXPECT_EQ(out.take(), "");
  }
#if !TAVO_TEST_WINDOWS
  // A descriptor above FD_SETSIZE waits safely.  (A Windows fd_set is a
  // list of sockets, whatever their values.)
  rlimit rl{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &rl), 0);
  if (rl.rlim_max < 2000) GTEST_SKIP() << "descriptor limit below 2000";
  rlimit raised = rl;
  if (raised.rlim_cur < 2000) raised.rlim_cur = 2000;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &raised), 0);
  int port = 0;
  const int lfd = boundSocket(SOCK_STREAM, &port);
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  const int high = dup2(s, 1900);
  close(s);
  ASSERT_EQ(high, 1900);
  {
    tCTcp h;
    EXPECT_EQ(h = high, high);
    EXPECT_EQ(h.Connect("127.0.0.1", port, 2), 1);
  }
  EXPECT_FALSE(fdIsOpen(1900));
  const int s2 = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_EQ(dup2(s2, 1900), 1900);
  close(s2);
  {
    tCTcp h;
    h = 1900;
    CaptureStdout out;
    EXPECT_EQ(h.Connect("127.0.0.1", freePort(), 2), 0);
    EXPECT_EQ(out.take(), fmt("time out:%d!\r\n", kRefused));
  }
  EXPECT_FALSE(fdIsOpen(1900));
  close(lfd);
  setrlimit(RLIMIT_NOFILE, &rl);
#endif
}

TEST(tCTcpBind, AnyOrNamedAddressWithReuse) {
  const int port = freePort();
  tCTcp any;
  ASSERT_EQ(any.Open(), 1);
  EXPECT_EQ(any.Bind(nullptr, port), 1);
  EXPECT_GT(intOption(any.GetHandle(), SOL_SOCKET, SO_REUSEADDR), 0);
  sockaddr_in sa{};
  socklen_t len = sizeof sa;
  ASSERT_EQ(getsockname(any.GetHandle(), reinterpret_cast<sockaddr*>(&sa), &len), 0);
  EXPECT_EQ(sa.sin_addr.s_addr, htonl(INADDR_ANY));
  EXPECT_EQ(ntohs(sa.sin_port), port);
  EXPECT_EQ(any.Listen(5), 1);

  tCTcp named;
  ASSERT_EQ(named.Open(), 1);
  EXPECT_EQ(named.Bind("localhost", freePort()), 1);
  tCTcp clash;  // the port is taken by a listener
  ASSERT_EQ(clash.Open(), 1);
  EXPECT_EQ(clash.Bind("127.0.0.1", port), 0);
  tCTcp unknown;
  ASSERT_EQ(unknown.Open(), 1);
  EXPECT_EQ(unknown.Bind("no-such-host.invalid", freePort()), 0);
}

// ---- Accept, adopt, transfers --------------------------------------------------

TEST(tCTcpTransfer, EchoBetweenTwoObjects) {
  tCTcp server;
  ASSERT_EQ(server.Open(), 1);
  const int port = freePort();
  ASSERT_EQ(server.Bind("127.0.0.1", port), 1);
  ASSERT_EQ(server.Listen(5), 1);

  const int size = 4 << 20;  // larger than the socket buffers: many sends
  std::vector<char> data(size);
  for (int i = 0; i < size; ++i) data[i] = static_cast<char>(i * 131 + (i >> 9));
  std::vector<char> echoed(size);
  std::atomic<int> clientResult{0};
  std::thread client([&] {
    tCTcp c;
    if (c.Open() != 1 || c.Connect("127.0.0.1", port, 5) != 1) return;
    if (c.Sendn(data.data(), size, 0) != size) return;
    clientResult = c.Recvn(echoed.data(), size, 0);
  });
  int h = server.Accept();
  if (h < 0) {
    client.join();
    FAIL() << "no connection accepted";
  }
  tCTcp conn;
  EXPECT_EQ(conn = h, h);
  EXPECT_EQ(conn.GetHandle(), h);
  char addr[16];
  EXPECT_EQ(conn.GetPeerAddr(addr), 1);
  EXPECT_STREQ(addr, "127.0.0.1");
  std::vector<char> got(size);
  EXPECT_EQ(conn.Recvn(got.data(), size, 0), size);
  EXPECT_EQ(conn.Sendn(got.data(), size, 0), size);
  client.join();
  EXPECT_EQ(clientResult, size);
  EXPECT_TRUE(echoed == data);
}

TEST(tCTcpTransfer, PeerClosingAndSilentPeer) {
  Pair p;
  ASSERT_GE(p.peer, 0);
  // The nTimeout arguments change nothing: the socket-level time-out rules.
  ASSERT_EQ(p.client.SetRecvTimeout(200000), 1);
  char buf[10];
  {
    CaptureStdout out;
    EXPECT_EQ(p.client.Recv(buf, 10, 1), tCTcp::SOCK_ERROR);
    EXPECT_EQ(out.take(), fmt("recv recv_error! <-1> <%d> \n", kRecvTimedOut));
  }
  {
    CaptureStdout out;
    EXPECT_EQ(p.client.Recvn(buf, 10, 1), tCTcp::SOCK_ERROR);
    EXPECT_EQ(out.take(), fmt("recvn recv_error! <-1> <%d> \n", kRecvTimedOut));
  }
  EXPECT_EQ(p.client.Sendn("0123456789", 10, 0), 10);
  EXPECT_EQ(recv(p.peer, buf, 10, MSG_WAITALL), 10);
  EXPECT_EQ(std::string(buf, 10), "0123456789");

  // Four bytes, then the peer closes: Recvn returns 0 with the bytes kept.
  ASSERT_EQ(send(p.peer, "wxyz", 4, 0), 4);
  closeSocket(p.peer);
  p.peer = -1;
  std::memset(buf, 0, sizeof buf);
  {
    CaptureStdout out;
    EXPECT_EQ(p.client.Recvn(buf, 10, 0), 0);
    EXPECT_EQ(out.take(), "recvn recv_ 0! \n");
  }
  EXPECT_EQ(std::string(buf, 4), "wxyz");
  {
    CaptureStdout out;
    EXPECT_EQ(p.client.Recv(buf, 10, 0), 0);
    EXPECT_EQ(out.take(), "");
  }
}

// A send to a peer that has gone away fails; it never raises SIGPIPE,
// which would end this program.
TEST(tCTcpTransfer, SendToVanishedPeerFails) {
  Pair p;
  ASSERT_GE(p.peer, 0);
  // Unread data at close makes the peer reset the connection.
  ASSERT_EQ(send(p.client.GetHandle(), "x", 1, 0), 1);
  linger lg{1, 0};
  setsockopt(p.peer, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&lg), sizeof lg);
  closeSocket(p.peer);
  p.peer = -1;
  std::vector<char> block(1 << 16, 'z');
  int r = 0;
  {
    CaptureStdout out;
    for (int i = 0; i < 100 && r != tCTcp::SOCK_ERROR; ++i) r = p.client.Sendn(block.data(), 1 << 16, 0);
    EXPECT_EQ(out.take(), "send failed! \n");
  }
  EXPECT_EQ(r, tCTcp::SOCK_ERROR);
  EXPECT_EQ(p.client.Send(block.data(), 1, 0), tCTcp::SOCK_ERROR);
}

TEST(tCTcpTransfer, SignalsDoNotInterruptTransfers) {
#if TAVO_TEST_WINDOWS
  GTEST_SKIP() << "POSIX only: signals that interrupt blocking calls";
#else
  InterruptingSignal sig;
  Pair p;
  ASSERT_GE(p.peer, 0);
  std::atomic<bool> started{false};
  std::atomic<int> result{0};
  char buf[8] = {0};
  std::thread reader([&] {
    started = true;
    result = p.client.Recvn(buf, 8, 0);
  });
  while (!started) std::this_thread::yield();
  for (int i = 0; i < 5; ++i) {
    InterruptingSignal::send(reader.native_handle());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(send(p.peer, "abcd", 4, 0), 4);  // (no ASSERT before the join)
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  InterruptingSignal::send(reader.native_handle());
  EXPECT_EQ(send(p.peer, "efgh", 4, 0), 4);
  reader.join();
  EXPECT_EQ(result, 8);
  EXPECT_EQ(std::string(buf, 8), "abcdefgh");
#endif
}

TEST(tCTcpAccept, SignalsDoNotInterruptAccept) {
#if TAVO_TEST_WINDOWS
  GTEST_SKIP() << "POSIX only: signals that interrupt blocking calls";
#else
  InterruptingSignal sig;
  tCTcp server;
  ASSERT_EQ(server.Open(), 1);
  const int port = freePort();
  ASSERT_EQ(server.Bind("127.0.0.1", port), 1);
  ASSERT_EQ(server.Listen(1), 1);
  ASSERT_EQ(server.SetRecvTimeout(10000000), 1);  // bounded: 10 s
  std::atomic<bool> started{false};
  std::atomic<int> handle{-2};
  std::thread acceptor([&] {
    started = true;
    handle = server.Accept();
  });
  while (!started) std::this_thread::yield();
  for (int i = 0; i < 5; ++i) {
    InterruptingSignal::send(acceptor.native_handle());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const int client = connectTo(port);
  acceptor.join();
  ASSERT_GE(client, 0);
  ASSERT_GE(handle, 0);
  tCTcp conn;
  conn = handle;
  ASSERT_EQ(send(client, "ok", 2, 0), 2);
  char buf[2];
  EXPECT_EQ(conn.Recvn(buf, 2, 0), 2);
  close(client);
#endif
}

TEST(tCTcpAccept, WaitsPastTheReceiveTimeout) {
  // Windows Sockets' accept waits for a connection whatever the receive
  // time-out; Linux's would give up when it runs out.
  tCTcp server;
  ASSERT_EQ(server.Open(), 1);
  const int port = freePort();
  ASSERT_EQ(server.Bind("127.0.0.1", port), 1);
  ASSERT_EQ(server.Listen(1), 1);
  ASSERT_EQ(server.SetRecvTimeout(100000), 1);  // 100 ms
  int client = -1;
  std::thread late([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    client = connectTo(port);
  });
  const int handle = server.Accept();
  late.join();
  EXPECT_GE(handle, 0);
  EXPECT_GE(client, 0);
  if (handle >= 0) closeSocket(handle);
  if (client >= 0) closeSocket(client);
}

// A derived class that opens its socket itself, as clients of the class
// may: Close and the destructor still close it, and copies share it.
class OwnSocket : public tCTcp {
 public:
  int Open() override {
#if TAVO_TEST_WINDOWS
    const SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    m_nSock = s == INVALID_SOCKET ? -1 : static_cast<int>(s);
#else
    m_nSock = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
#endif
    return m_nSock == -1 ? 0 : 1;
  }
};

TEST(tCTcpCopy, SocketSetByADerivedClassIsClosedOnce) {
  const int before = openFds();
  {
    OwnSocket a;
    ASSERT_EQ(a.Open(), 1);
    EXPECT_EQ(openFds(), before + 1);
    EXPECT_EQ(a.Close(), 1);
    EXPECT_EQ(openFds(), before);
  }
  {
    OwnSocket* a = new OwnSocket;
    ASSERT_EQ(a->Open(), 1);
    const int fd = a->GetHandle();
    tCTcp copy(*a);
    delete a;
    EXPECT_TRUE(fdIsOpen(fd));  // the copy still holds it
    EXPECT_EQ(copy.Close(), 1);
    EXPECT_FALSE(fdIsOpen(fd));
  }
  EXPECT_EQ(openFds(), before);
}

// ---- Copies -----------------------------------------------------------------

TEST(tCTcpCopy, LastHolderClosesTheSocketOnce) {
  const int before = openFds();
  int fd = -1;
  {
    tCTcp* a = new tCTcp;
    ASSERT_EQ(a->Open(), 1);
    fd = a->GetHandle();
    tCTcp b(*a);
    EXPECT_EQ(b.GetHandle(), fd);
    tCTcp c;
    ASSERT_EQ(c.Open(), 1);
    const int cOld = c.GetHandle();
    c = *a;  // c lets go of its own socket
    EXPECT_FALSE(fdIsOpen(cOld));
    EXPECT_EQ(c.GetHandle(), fd);
    c = c;
    c = b;  // shares already: nothing changes
    EXPECT_EQ(c.GetHandle(), fd);
    delete a;
    EXPECT_TRUE(fdIsOpen(fd));
    EXPECT_EQ(b.SetSendTimeout(3000000), 1);  // still usable through a copy
    EXPECT_EQ(c.Close(), 1);                  // detaches c only
    EXPECT_EQ(c.GetHandle(), -1);
    EXPECT_TRUE(fdIsOpen(fd));
    EXPECT_EQ(timeoutMs(fd, SO_SNDTIMEO), 3000);
    // A copy of an object without a socket holds none.
    tCTcp none;
    tCTcp noneCopy(none);
    EXPECT_EQ(noneCopy.GetHandle(), -1);
    EXPECT_EQ(noneCopy.Open(), 1);
  }
  EXPECT_FALSE(fdIsOpen(fd));
  EXPECT_EQ(openFds(), before);
  // Reusing the number after the close: a stale holder never closes it.
  {
    tCTcp a;
    ASSERT_EQ(a.Open(), 1);
    {
      tCTcp b(a);
      a.Close();
      EXPECT_TRUE(fdIsOpen(b.GetHandle()));
    }
    const int reused = static_cast<int>(socket(AF_INET, SOCK_DGRAM, 0));
    { tCTcp idle(a); }
    EXPECT_TRUE(fdIsOpen(reused));
    closeSocket(reused);
  }
  EXPECT_EQ(openFds(), before);
}

// ---- Host and peer queries -----------------------------------------------

namespace {

// Two connected local (AF_UNIX) stream sockets: a peer of another family
// than IPv4.  Windows makes them through a listener on a name in `dir`.
bool localPair(const tavo_test::TempDir& dir, int sv[2]) {
#if TAVO_TEST_WINDOWS
  const SOCKET lfd = socket(AF_UNIX, SOCK_STREAM, 0);
  if (lfd == INVALID_SOCKET) return false;
  sockaddr_un sa{};
  sa.sun_family = AF_UNIX;
  std::snprintf(sa.sun_path, sizeof sa.sun_path, "%s", dir.file("peer.sock").c_str());
  const SOCKET c = socket(AF_UNIX, SOCK_STREAM, 0);
  bool ok = c != INVALID_SOCKET && bind(lfd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 &&
            listen(lfd, 1) == 0 && connect(c, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
  const SOCKET a = ok ? accept(lfd, nullptr, nullptr) : INVALID_SOCKET;
  closesocket(lfd);
  if (a == INVALID_SOCKET) {
    if (c != INVALID_SOCKET) closesocket(c);
    return false;
  }
  sv[0] = static_cast<int>(c);
  sv[1] = static_cast<int>(a);
  return true;
#else
  (void)dir;
  return socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) == 0;
#endif
}

}  // namespace

TEST(tCTcpQuery, HostNameAndAddresses) {
  tCTcp t;  // no socket needed
  char name[100];
  ASSERT_EQ(t.GetHostName(name), 1);
  char expected[256] = {0};
  ASSERT_EQ(gethostname(expected, sizeof expected), 0);
  EXPECT_STREQ(name, expected);

  // The lines an independent lookup gives, in the resolver's order.
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* res = nullptr;
  if (getaddrinfo(name, nullptr, &hints, &res) != 0) {
    char addr[8] = "";
    CaptureStdout out;
    EXPECT_EQ(t.GetHostAddr(addr), 0);
    EXPECT_EQ(out.take(), kGbkNoHostAddr);
    GTEST_SKIP() << "the local host name does not resolve here";
  }
  std::string lines;
  for (addrinfo* p = res; p != nullptr; p = p->ai_next) {
    char d[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(p->ai_addr)->sin_addr, d, sizeof d);
    if (lines.find(std::string(d) + "\t\n") == std::string::npos) lines += std::string(d) + "\t\n";
  }
  freeaddrinfo(res);
  std::vector<char> addr(4096, '\0');
  std::strcpy(addr.data(), "head:");
  EXPECT_EQ(t.GetHostAddr(addr.data()), 1);
  EXPECT_EQ(std::string(addr.data()), "head:" + lines);
  EXPECT_EQ(t.GetHostAddr(addr.data()), 1);  // appended a second time
  EXPECT_EQ(std::string(addr.data()), "head:" + lines + lines);
}

TEST(tCTcpQuery, PeerNameAndAddress) {
  Pair p;
  ASSERT_GE(p.peer, 0);
  char addr[16] = "";
  EXPECT_EQ(p.client.GetPeerAddr(addr), 1);
  EXPECT_STREQ(addr, "127.0.0.1");

  char expected[NI_MAXHOST];
  sockaddr_in sa = loopback(0);
  char name[NI_MAXHOST] = "";
  if (getnameinfo(reinterpret_cast<sockaddr*>(&sa), sizeof sa, expected, sizeof expected, nullptr, 0,
                  NI_NAMEREQD) == 0) {
    EXPECT_EQ(p.client.GetPeerName(name), 1);
    EXPECT_STREQ(name, expected);
  }

  tCTcp unconnected;
  ASSERT_EQ(unconnected.Open(), 1);
  std::strcpy(addr, "kept");
  {
    CaptureStdout out;
    EXPECT_EQ(unconnected.GetPeerAddr(addr), 0);
    EXPECT_EQ(unconnected.GetPeerName(name), 0);
    EXPECT_EQ(out.take(), kGbkNoPeer);
  }
  EXPECT_STREQ(addr, "kept");
}

// An adopted handle of another family has a peer but no IPv4 address:
// refused, not read as one.
TEST(tCTcpQuery, PeerOfAnotherFamilyIsRefused) {
  if (tavo_test::underWine()) GTEST_SKIP() << "Wine makes no local (AF_UNIX) sockets: WSAEAFNOSUPPORT";
  tavo_test::TempDir dir;
  int sv[2];
  ASSERT_TRUE(localPair(dir, sv)) << "no connected pair of local sockets: error " << lastSocketError();
  char addr[16] = "kept";
  char name[NI_MAXHOST] = "";
  tCTcp local;
  local = sv[0];
  {
    CaptureStdout out;
    EXPECT_EQ(local.GetPeerAddr(addr), 0);
    EXPECT_EQ(local.GetPeerName(name), 0);
    EXPECT_EQ(out.take(), kGbkNoPeer);
  }
  EXPECT_STREQ(addr, "kept");
  closeSocket(sv[1]);
}

// ---- MAC lookup (NetBIOS node status) ------------------------------------------

namespace {

const unsigned char kRequest[50] = {
    0xA2, 0x48, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x20, 'C',  'K',  'A', 'A',
    'A',  'A',  'A',  'A',  'A',  'A',  'A',  'A',  'A',  'A',  'A',  'A',  'A',  'A',  'A',  'A', 'A',
    'A',  'A',  'A',  'A',  'A',  'A',  'A',  'A',  'A',  'A',  'A',  0x00, 0x00, 0x21, 0x00, 0x01};

// One node-status responder on 127.0.0.1 UDP port 137 for one test.  Test
// programs run in parallel, so the port is taken under a lock (POSIX: on a
// file in /tmp; Windows: a named mutex), waited for a bounded time; the
// programs of the other platform (a Windows build's under Wine) take it
// without that lock, so the bind itself is tried again until the same
// bound.  Each request is checked byte for byte and answered with the
// reply the test set (or not at all).
class NetbiosResponder {
 public:
  NetbiosResponder() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    if (!lock(end)) return;
    locked_ = true;
    for (;;) {
      fd_ = static_cast<int>(socket(AF_INET, SOCK_DGRAM, 0));
      sockaddr_in sa = loopback(137);
      if (bind(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0) break;
      bindError_ = lastSocketError();
      closeSocket(fd_);
      fd_ = -1;
      if (std::chrono::steady_clock::now() > end) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    int otherPort = 0;
    other_ = boundSocket(SOCK_DGRAM, &otherPort);
    thread_ = std::thread([this] { run(); });
  }
  ~NetbiosResponder() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) closeSocket(fd_);
    if (other_ >= 0) closeSocket(other_);
    unlock();
  }

  bool ready() const { return fd_ >= 0; }
  std::string why() const {
    return locked_ ? "cannot bind 127.0.0.1:137 within 120 s: error " + std::to_string(bindError_)
                   : "the port 137 lock was not free within 120 s";
  }

  // The next replies: `reply` from port 137 (or from another port), or
  // silence.
  void answer(const std::string& reply, bool fromOther = false) {
    std::lock_guard<std::mutex> g(m_);
    reply_ = reply;
    silent_ = false;
    fromOther_ = fromOther;
  }
  void silence() {
    std::lock_guard<std::mutex> g(m_);
    silent_ = true;
  }
  // Requests seen so far and those that were not the exact 50-byte image.
  int requests() {
    drain();
    return requests_;
  }
  int badRequests() {
    drain();
    return bad_;
  }

 private:
#if TAVO_TEST_WINDOWS
  bool lock(std::chrono::steady_clock::time_point end) {
    mutex_ = CreateMutexA(nullptr, FALSE, "Local\\tavo_netbios_137");
    if (mutex_ == nullptr) return false;
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    const DWORD r = WaitForSingleObject(mutex_, static_cast<DWORD>(std::max<long long>(0, ms.count())));
    return r == WAIT_OBJECT_0 || r == WAIT_ABANDONED;
  }
  void unlock() {
    if (locked_) ReleaseMutex(mutex_);
    if (mutex_ != nullptr) CloseHandle(mutex_);
  }
  int queued() {
    u_long n = 0;
    return ioctlsocket(static_cast<SOCKET>(fd_), FIONREAD, &n) == 0 ? static_cast<int>(n) : -1;
  }
  bool readable() {
    WSAPOLLFD p{static_cast<SOCKET>(fd_), POLLIN, 0};
    return WSAPoll(&p, 1, 50) == 1;
  }
  HANDLE mutex_ = nullptr;
#else
  bool lock(std::chrono::steady_clock::time_point end) {
    lockFd_ = open("/tmp/tavo_netbios_137.lock", O_CREAT | O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (lockFd_ < 0) return false;
    while (flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }
  void unlock() {
    if (locked_) flock(lockFd_, LOCK_UN);
    if (lockFd_ >= 0) close(lockFd_);
  }
  int queued() {
    int n = 0;
    return ioctl(fd_, FIONREAD, &n) == 0 ? n : -1;
  }
  bool readable() {
    pollfd p{fd_, POLLIN, 0};
    return poll(&p, 1, 50) == 1;
  }
  int lockFd_ = -1;
#endif

  // Waits until the responder thread has handled what is queued.
  void drain() {
    for (int i = 0; i < 100; ++i) {
      if (queued() == 0) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::lock_guard<std::mutex> g(m_);
  }
  void run() {
    std::vector<char> buf(2048);
    while (!stop_) {
      if (!readable()) continue;
      std::lock_guard<std::mutex> g(m_);
      sockaddr_in from{};
      socklen_t len = sizeof from;
      const int n = static_cast<int>(recvfrom(fd_, buf.data(), static_cast<int>(buf.size()), 0,
                                              reinterpret_cast<sockaddr*>(&from), &len));
      if (n < 0) continue;
      ++requests_;
      if (n != 50 || std::memcmp(buf.data(), kRequest, 50) != 0) ++bad_;
      if (silent_) continue;
      sendto(fromOther_ ? other_ : fd_, reply_.data(), static_cast<int>(reply_.size()), 0,
             reinterpret_cast<sockaddr*>(&from), len);
    }
  }

  int fd_ = -1, other_ = -1, bindError_ = 0;
  bool locked_ = false;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex m_;
  std::string reply_;
  bool silent_ = true, fromOther_ = false;
  int requests_ = 0, bad_ = 0;
};

#define TAVO_NEED_RESPONDER(r) \
  if (!(r).ready()) GTEST_SKIP() << (r).why()

// A node-status reply of `length` bytes holding `names` names and the MAC
// `mac`, with transaction id `id`: header bytes, names and statistics
// filled with non-zero bytes so that a wrong offset shows.
std::string makeReply(int length, int names, const unsigned char mac[6], int id = 0xA248) {
  std::string r(std::max(length, 57 + 18 * names + 6 + 20), '\x5A');
  r[0] = static_cast<char>(id >> 8);
  r[1] = static_cast<char>(id);
  r[2] = '\x84';
  r[56] = static_cast<char>(names);
  for (int i = 0; i < 18 * names; ++i) r[57 + i] = static_cast<char>('A' + i % 26);
  for (int i = 0; i < 6; ++i) r[57 + 18 * names + i] = static_cast<char>(mac[i]);
  r.resize(length);
  return r;
}

// What the lookup must give for `reply`: "" for a refusal, else the six
// bytes at 57 + 18 * N, those past the reply's end read as 00.
std::string expectedMac(const std::string& reply) {
  if (reply.size() < 75 || reply.size() > 1000) return "";
  const size_t at = 57 + 18 * static_cast<unsigned char>(reply[56]);
  if (reply.size() < at) return "";
  std::string out;
  for (size_t i = at; i < at + 6; ++i) {
    char b[4];
    std::snprintf(b, sizeof b, "%02X", i < reply.size() ? static_cast<unsigned char>(reply[i]) : 0);
    if (!out.empty()) out += ":";
    out += b;
  }
  return out;
}

const unsigned char kMac[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};

}  // namespace

TEST(tCTcpMac, RequestAndFormatting) {
  NetbiosResponder r;
  TAVO_NEED_RESPONDER(r);
  tCTcp t;  // no socket needed
  char mac[32];
  char hyphen[] = "-", none[] = "", colon[] = ":";
  r.answer(makeReply(100, 2, kMac));
  EXPECT_EQ(t.GetMacByIp("127.0.0.1", mac, hyphen), 1);
  EXPECT_STREQ(mac, "00-1A-2B-3C-4D-5E");
  EXPECT_EQ(t.GetMacByIp("127.0.0.1", mac, none), 1);
  EXPECT_STREQ(mac, "001A2B3C4D5E");
  const unsigned char lower[6] = {0xab, 0xcd, 0xef, 0x0a, 0xf0, 0xff};
  r.answer(makeReply(200, 0, lower));
  EXPECT_EQ(t.GetMacByIp("localhost", mac, colon), 1);  // a name is looked up
  EXPECT_STREQ(mac, "AB:CD:EF:0A:F0:FF");
  std::strcpy(mac, "untouched");
  EXPECT_EQ(t.GetMacByIp("127.0.0.1", nullptr, hyphen), 1);
  EXPECT_STREQ(mac, "untouched");
  EXPECT_EQ(r.requests(), 4);
  EXPECT_EQ(r.badRequests(), 0);

  // Any sender, any transaction id.
  r.answer(makeReply(100, 2, kMac, 0x1234), true);
  EXPECT_EQ(t.GetMacByIp("127.0.0.1", mac, hyphen), 1);
  EXPECT_STREQ(mac, "00-1A-2B-3C-4D-5E");
}

TEST(tCTcpMac, ReplyLengthsAgainstNameCounts) {
  NetbiosResponder r;
  TAVO_NEED_RESPONDER(r);
  tCTcp t;
  char mac[32];
  char sep[] = ":";
  // The named cases: N = 2 needs 93 bytes; 74 bytes are too short whatever
  // they hold.
  r.answer(makeReply(100, 2, kMac));
  EXPECT_EQ(t.GetMacByIp("127.0.0.1", mac, sep), 1);
  EXPECT_STREQ(mac, "00:1A:2B:3C:4D:5E");
  r.answer(makeReply(92, 2, kMac));
  EXPECT_EQ(t.GetMacByIp("127.0.0.1", mac, sep), 0);
  r.answer(makeReply(93, 2, kMac));
  EXPECT_EQ(t.GetMacByIp("127.0.0.1", mac, sep), 1);
  EXPECT_STREQ(mac, "00:00:00:00:00:00");  // all six past the end: the zero fill
  r.answer(makeReply(74, 0, kMac));
  EXPECT_EQ(t.GetMacByIp("127.0.0.1", mac, sep), 0);

  // Every length from 0 to 1000 with name counts around the boundary, and
  // some beyond what any reply can hold.
  int checked = 0;
  for (int len = 0; len <= 1000; ++len) {
    const int fit = len >= 57 ? (len - 57) / 18 : 0;
    for (int names : {0, 1, 2, fit, fit + 1, 52, 53, 255}) {
      if (names > 255) continue;
      std::string reply = makeReply(len, names, kMac);
      if (len > 56) reply[56] = static_cast<char>(names);
      SCOPED_TRACE(testing::Message() << "length " << len << " names " << names);
      r.answer(reply);
      std::strcpy(mac, "none");
      const std::string want = expectedMac(reply);
      EXPECT_EQ(t.GetMacByIp("127.0.0.1", mac, sep), want.empty() ? 0 : 1);
      EXPECT_EQ(std::string(mac), want.empty() ? "none" : want);
      ++checked;
    }
  }
  EXPECT_EQ(r.requests(), 4 + checked);  // one request per lookup
  EXPECT_EQ(r.badRequests(), 0);
  // Longer than the 1000-byte buffer: refused rather than cut.
  r.answer(makeReply(1001, 2, kMac));
  EXPECT_EQ(t.GetMacByIp("127.0.0.1", mac, sep), 0);
  r.answer(makeReply(1400, 0, kMac));
  EXPECT_EQ(t.GetMacByIp("127.0.0.1", mac, sep), 0);
}

TEST(tCTcpMac, SilenceAndUnknownNames) {
  NetbiosResponder r;
  TAVO_NEED_RESPONDER(r);
  tCTcp t;
  char mac[32] = "kept";
  char sep[] = "-";
  const int before = openFds();
  r.silence();
  EXPECT_EQ(t.GetMacByIp("127.0.0.1", mac, sep), 0);
  EXPECT_EQ(r.requests(), 1);  // exactly one request, no retry
  EXPECT_EQ(r.badRequests(), 0);
  EXPECT_EQ(t.GetMacByIp("no-such-host.invalid", mac, sep), 0);
  EXPECT_EQ(r.requests(), 1);  // nothing sent for a name that does not resolve
  EXPECT_STREQ(mac, "kept");
  EXPECT_EQ(openFds(), before);  // the datagram socket is closed on every path
}

TEST(tCTcpMac, SignalDuringTheWait) {
#if TAVO_TEST_WINDOWS
  GTEST_SKIP() << "POSIX only: signals that interrupt blocking calls";
#else
  NetbiosResponder r;
  TAVO_NEED_RESPONDER(r);
  InterruptingSignal sig;
  r.silence();
  std::atomic<bool> done{false};
  std::atomic<int> result{-1};
  std::thread looker([&] {
    tCTcp t;
    char mac[32];
    char sep[] = "-";
    result = t.GetMacByIp("127.0.0.1", mac, sep);
    done = true;
  });
  for (int i = 0; i < 200 && !done; ++i) {
    InterruptingSignal::send(looker.native_handle());
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  looker.join();
  EXPECT_EQ(result, 0);
  EXPECT_EQ(r.requests(), 1);
#endif
}

#if TAVO_TEST_WINDOWS
// Windows Sockets: what the interface documents for this platform alone,
// over real loopback sockets.
namespace {

TEST(tCTcpWindows, OpenCloseAndHandles) {
  tCTcp t;
  EXPECT_EQ(t.GetHandle(), -1);
  ASSERT_EQ(t.Open(), 1);
  EXPECT_NE(t.GetHandle(), -1);
  EXPECT_TRUE(fdIsOpen(t.GetHandle()));
  const int fd = t.GetHandle();
  EXPECT_EQ(t.Close(), 1);
  EXPECT_EQ(t.GetHandle(), -1);
  EXPECT_FALSE(fdIsOpen(fd));
  EXPECT_EQ(t.Close(), 1);
}

// Sockets and mapping handles are kept in an int: only values in
// 1..INT_MAX are stored, on 64-bit Windows too (whose SOCKET and HANDLE
// are 64 bits wide); anything else would read as a failure or lose bits.
TEST(tCTcpWindows, OnlyHandlesThatFitAnIntAreStored) {
  using tavo::platform::win32::handleFitsInt;
  const struct {
    std::uintptr_t value;
    bool fits;
  } cases[] = {{0, false},
               {4, true},
               {INT_MAX, true},
               {static_cast<std::uintptr_t>(INT_MAX) + 1, false},
               {static_cast<std::uintptr_t>(-1), false}};
  for (const auto& c : cases) EXPECT_EQ(handleFitsInt(c.value), c.fits) << c.value;
  // What the system hands out fits, on either width.
  tCTcp t;
  ASSERT_EQ(t.Open(), 1);
  EXPECT_GT(t.GetHandle(), 0);
}

TEST(tCTcpWindows, RefusalWithATimeOutIsSeenThroughTheTimeOutPath) {
  // Windows Sockets does not mark a refused connection writable, so the
  // wait for writability ends when the time is up, with the message of the
  // time-out path.
  const int port = freePort();
  tCTcp t;
  ASSERT_EQ(t.Open(), 1);
  CaptureStdout out;
  EXPECT_EQ(t.Connect("127.0.0.1", port, 1), 0);
  std::string text = out.take();
  EXPECT_EQ(text.rfind("time out:", 0), 0u) << text;
  ASSERT_GE(text.size(), 3u);
  EXPECT_EQ(text.substr(text.size() - 3), "!\r\n");
  EXPECT_NE(t.GetHandle(), -1);  // the socket is kept
}

TEST(tCTcpWindows, BlockingRefusalFailsWithoutAMessage) {
  const int port = freePort();
  tCTcp t;
  ASSERT_EQ(t.Open(), 1);
  CaptureStdout out;
  EXPECT_EQ(t.Connect("127.0.0.1", port, 0), 0);
  EXPECT_EQ(out.take(), "");
}

TEST(tCTcpWindows, ConnectWithATimeOutAcceptAndWholeBuffers) {
  int port = 0;
  const int lfd = boundSocket(SOCK_STREAM, &port);
  tCTcp client;
  ASSERT_EQ(client.Open(), 1);
  ASSERT_EQ(client.Connect("127.0.0.1", port, 3), 1);
  const int peer = acceptWithin(lfd);
  ASSERT_GE(peer, 0);
  // Blocking again: a receive with nothing to read waits (up to the socket
  // time-out of 2 s set by Open) instead of failing at once.
  char buf[16];
  EXPECT_EQ(client.Sendn("0123456789", 10, 0), 10);
  EXPECT_EQ(recv(static_cast<SOCKET>(peer), buf, 10, MSG_WAITALL), 10);
  EXPECT_EQ(std::string(buf, 10), "0123456789");
  EXPECT_EQ(send(static_cast<SOCKET>(peer), "abcd", 4, 0), 4);
  char addr[16] = "";
  EXPECT_EQ(client.GetPeerAddr(addr), 1);
  EXPECT_STREQ(addr, "127.0.0.1");
  closeSocket(peer);
  {
    CaptureStdout out;
    EXPECT_EQ(client.Recvn(buf, 10, 0), 0);  // the peer sent 4 and closed
    EXPECT_EQ(out.take(), "recvn recv_ 0! \n");
  }
  EXPECT_EQ(std::string(buf, 4), "abcd");
  closeSocket(lfd);
}

TEST(tCTcpWindows, ListenAcceptAndAdopt) {
  tCTcp server;
  ASSERT_EQ(server.Open(), 1);
  const int port = freePort();
  ASSERT_EQ(server.Bind("127.0.0.1", port), 1);
  ASSERT_EQ(server.Listen(5), 1);
  const int fd = connectTo(port);
  ASSERT_GE(fd, 0);
  tCTcp adopted;
  const int h = server.Accept();
  ASSERT_NE(h, -1);
  EXPECT_EQ(adopted = h, h);
  EXPECT_EQ(send(static_cast<SOCKET>(fd), "hi", 2, 0), 2);
  char buf[2];
  EXPECT_EQ(adopted.Recvn(buf, 2, 0), 2);
  EXPECT_EQ(std::string(buf, 2), "hi");
  closeSocket(fd);
}

}  // namespace
#endif  // TAVO_TEST_WINDOWS
