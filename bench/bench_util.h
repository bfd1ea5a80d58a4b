// Helpers shared by the benchmark programs, and the one place where the
// programs differ between POSIX systems and Windows: temporary files, the
// process's peak memory, the raw system calls the peers make (files,
// shared memory, sockets) and the time of day.  The programs themselves
// are the same on both.
#ifndef TAVO_BENCH_BENCH_UTIL_H
#define TAVO_BENCH_BENCH_UTIL_H

#include <benchmark/benchmark.h>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
// (winsock2.h before windows.h; psapi.h after it.)
#include <windows.h>
#include <psapi.h>
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace tavo_bench {

// The floor of exact-size growth: `n` appends of byteAt(i), each a realloc
// of the block to its new size, the byte and the terminating zero, nothing
// else.  The block, released with free().
template <class ByteAt>
char* appendByExactRealloc(int n, ByteAt byteAt) {
  char* p = nullptr;
  for (int i = 0; i < n; ++i) {
    char* q = static_cast<char*>(std::realloc(p, static_cast<std::size_t>(i) + 2));
    if (q == nullptr) std::abort();
    p = q;
    p[i] = byteAt(i);
    p[i + 1] = '\0';
  }
  return p;
}

// ---- The process ------------------------------------------------------------

// Reports the peak memory of the whole process so far as the counter
// "peak_MB": the resident set on POSIX systems, the working set on
// Windows (GetProcessMemoryInfo).  Run one benchmark per process to read
// its own peak:
//     file_bench --benchmark_filter='^BM_StdGetline$'
inline void reportPeakMemory(benchmark::State& state) {
#ifdef _WIN32
  PROCESS_MEMORY_COUNTERS pmc;
  std::memset(&pmc, 0, sizeof pmc);
  GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof pmc);
  state.counters["peak_MB"] = static_cast<double>(pmc.PeakWorkingSetSize) / (1024.0 * 1024.0);
#else
  struct rusage ru;
  getrusage(RUSAGE_SELF, &ru);
  state.counters["peak_MB"] = static_cast<double>(ru.ru_maxrss) / 1024.0;
#endif
}

// The C runtime's heap alone, the part of many library calls (and of their
// peers) that differs most between systems: per iteration `n` blocks of 8
// to 40 bytes allocated, then all freed, nothing else.  The counter
// "ns_per_call" is the time of one malloc or free.  Register it with the
// count a program's library call allocates, e.g.
//     BENCHMARK(tavo_bench::BM_CrtMallocFree)->Arg(100000);
inline void BM_CrtMallocFree(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  void** pp = static_cast<void**>(std::malloc(sizeof(void*) * static_cast<std::size_t>(n)));
  if (pp == nullptr) std::abort();
  for (auto _ : state) {
    for (int i = 0; i < n; ++i) {
      pp[i] = std::malloc(8 + static_cast<std::size_t>(i * 7 % 33));
      if (pp[i] == nullptr) std::abort();
    }
    benchmark::DoNotOptimize(pp);
    for (int i = 0; i < n; ++i) std::free(pp[i]);
  }
  std::free(pp);
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["ns_per_call"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 2 * n * 1e-9,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// A large scratch block, the kind a sort of many strings takes for its
// slots: per iteration one block of `bytes` allocated, one byte written in
// every 4 KiB page, then freed: the heap's and the pages' cost alone.
// Wine's heap maps each such block anew; glibc's hands back the pages of
// the one just freed.
inline void BM_CrtLargeBlock(benchmark::State& state) {
  const std::size_t n = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    char* p = static_cast<char*>(std::malloc(n));
    if (p == nullptr) std::abort();
    for (std::size_t i = 0; i < n; i += 4096) p[i] = static_cast<char>(i);
    benchmark::DoNotOptimize(p);
    std::free(p);
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

inline int processId() {
#ifdef _WIN32
  return _getpid();
#else
  return static_cast<int>(getpid());
#endif
}

inline void localTime(std::time_t t, std::tm* pOut) {
#ifdef _WIN32
  localtime_s(pOut, &t);
#else
  localtime_r(&t, pOut);
#endif
}

// ---- Temporary files ------------------------------------------------------------

// The system's folder for temporary files, ending in a separator.
inline std::string tempRoot() {
#ifdef _WIN32
  char buf[MAX_PATH + 1];
  DWORD n = GetTempPathA(sizeof buf, buf);
  if (n == 0 || n > MAX_PATH) std::abort();
  return std::string(buf, n);
#else
  return "/tmp/";
#endif
}

// A new, empty folder for temporary files, named after `stem`.
inline std::string makeTempDir(const char* stem) {
#ifdef _WIN32
  static unsigned nSerial = 0;
  for (;;) {
    char name[96];
    std::snprintf(name, sizeof name, "%s%d_%u", stem, processId(), nSerial++);
    std::string dir = tempRoot() + name;
    if (CreateDirectoryA(dir.c_str(), nullptr)) return dir;
    if (GetLastError() != ERROR_ALREADY_EXISTS) std::abort();
  }
#else
  std::string tmpl = tempRoot() + stem + "XXXXXX";
  if (mkdtemp(&tmpl[0]) == nullptr) std::abort();
  return tmpl;
#endif
}

inline void removeDir(const std::string& dir) {
#ifdef _WIN32
  RemoveDirectoryA(dir.c_str());
#else
  rmdir(dir.c_str());
#endif
}

// A new temporary file named after `stem`, holding `text`; its path.
inline std::string makeTempFile(const char* stem, const std::string& text) {
#ifdef _WIN32
  static unsigned nSerial = 0;
  std::string path;
  std::FILE* fp = nullptr;
  while (fp == nullptr) {
    char name[96];
    std::snprintf(name, sizeof name, "%s%d_%u.tmp", stem, processId(), nSerial++);
    path = tempRoot() + name;
    const int fd = _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0 || (fp = _fdopen(fd, "wb")) == nullptr) std::abort();
  }
#else
  std::string path = tempRoot() + stem + "XXXXXX";
  const int fd = mkstemp(&path[0]);
  if (fd < 0) std::abort();
  std::FILE* fp = fdopen(fd, "wb");
  if (fp == nullptr) std::abort();
#endif
  if (std::fwrite(text.data(), 1, text.size(), fp) != text.size()) std::abort();
  if (std::fclose(fp) != 0) std::abort();
  return path;
}

// ---- Raw file calls (the log benchmark's former entry) ---------------------------------

// The size of the file named `path`, or -1 when there is none.
inline long long fileSizeByName(const char* path) {
#ifdef _WIN32
  struct _stat64 st;
  return _stat64(path, &st) == 0 ? static_cast<long long>(st.st_size) : -1;
#else
  struct stat st;
  return stat(path, &st) == 0 ? static_cast<long long>(st.st_size) : -1;
#endif
}

inline void unlinkFile(const char* path) {
#ifdef _WIN32
  _unlink(path);
#else
  unlink(path);
#endif
}

// Opens `path` for appending (made when missing) as the former log entry
// did: on POSIX systems without blocking on a FIFO, then, for a regular
// file, blocking again; -1 when it cannot be opened or is not a regular
// file.
inline int openForAppend(const char* path) {
#ifdef _WIN32
  const int fd =
      _open(path, _O_WRONLY | _O_APPEND | _O_CREAT | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
  if (fd < 0) return -1;
  struct _stat64 st;
  if (_fstat64(fd, &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG) {
    _close(fd);
    return -1;
  }
  return fd;
#else
  const int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return -1;
  }
  const int fl = fcntl(fd, F_GETFL);
  if (fl != -1) fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
  return fd;
#endif
}

inline long writeFd(int fd, const void* p, std::size_t n) {
#ifdef _WIN32
  return _write(fd, p, static_cast<unsigned>(n));
#else
  return static_cast<long>(write(fd, p, n));
#endif
}

inline void closeFd(int fd) {
#ifdef _WIN32
  _close(fd);
#else
  close(fd);
#endif
}

// The system calls a log entry of logprintf makes once it is formatted, in
// the usual case (the file there and under its bound), with nothing else:
// on POSIX systems open, fstat, fcntl, the writers' turn (an
// open-file-description lock), stat of the name, write and close; on
// Windows CreateFile, LockFileEx, GetFileInformationByHandle, CreateFile,
// GetFileInformationByHandle and CloseHandle of the name, WriteFile,
// UnlockFileEx and CloseHandle.  Timed beside logprintf, it shows how much
// of an entry is the system's (under Wine, its emulation's).
inline void bareLogEntryCalls(const char* path, const char* entry, std::size_t n) {
#ifdef _WIN32
  const DWORD nShare = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  HANDLE h = CreateFileA(path, FILE_APPEND_DATA | FILE_READ_DATA | FILE_READ_ATTRIBUTES, nShare, nullptr,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  OVERLAPPED turn = OVERLAPPED();
  turn.Offset = 0xFFFFFFFEu;
  turn.OffsetHigh = 0x7FFFFFFFu;
  const BOOL bTurn = LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &turn);
  BY_HANDLE_FILE_INFORMATION opened, named;
  GetFileInformationByHandle(h, &opened);
  HANDLE hName =
      CreateFileA(path, FILE_READ_ATTRIBUTES, nShare, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (hName != INVALID_HANDLE_VALUE) {
    GetFileInformationByHandle(hName, &named);
    CloseHandle(hName);
  }
  DWORD nDone = 0;
  WriteFile(h, entry, static_cast<DWORD>(n), &nDone, nullptr);
  if (bTurn) UnlockFileEx(h, 0, 1, 0, &turn);
  CloseHandle(h);
#else
  const int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0) return;
  struct stat opened, named;
  fstat(fd, &opened);
  fcntl(fd, F_SETFL, O_APPEND);
  struct flock turn;
  std::memset(&turn, 0, sizeof turn);
  turn.l_type = F_WRLCK;
  turn.l_whence = SEEK_SET;
  turn.l_start = 0x7FFFFFFFFFFFFFFELL;
  turn.l_len = 1;
  fcntl(fd, F_OFD_SETLKW, &turn);
  stat(path, &named);
  benchmark::DoNotOptimize(write(fd, entry, n));
  close(fd);
#endif
}

// ---- Raw shared memory (the peer of tCShm) ------------------------------------------------

// A named block of `size` bytes made, mapped, and its name and handle given
// up, with the system's own calls: shm_open, ftruncate, mmap, close and
// shm_unlink on POSIX systems; CreateFileMapping, MapViewOfFile and
// CloseHandle on Windows (where the name goes with the last handle).
// `name` is a bare name; 0 when a call fails.
inline void* rawSharedBlockMapped(const std::string& name, int size) {
#ifdef _WIN32
  HANDLE h = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, static_cast<DWORD>(size),
                                name.c_str());
  if (h == nullptr) return nullptr;
  void* p = MapViewOfFile(h, FILE_MAP_WRITE, 0, 0, 0);
  CloseHandle(h);
  return p;
#else
  const std::string posixName = "/" + name;
  const int fd = shm_open(posixName.c_str(), O_RDWR | O_CREAT, 0600);
  if (fd < 0) return nullptr;
  void* p = nullptr;
  if (ftruncate(fd, size) == 0) {
    p = mmap(nullptr, static_cast<std::size_t>(size), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED) p = nullptr;
  }
  close(fd);
  shm_unlink(posixName.c_str());
  return p;
#endif
}

// Unmaps a view of a shared block (tCShm leaves its views mapped).
inline void unmapView(void* p, int size) {
#ifdef _WIN32
  (void)size;
  UnmapViewOfFile(p);
#else
  munmap(p, static_cast<std::size_t>(size));
#endif
}

// ---- Sockets (the peers of tCTcp and tCUdp) -----------------------------------------------

// Sockets as the library holds them: an int (Windows keeps socket values
// within 32 bits).  Windows needs its socket support started once.
inline void startSockets() {
#ifdef _WIN32
  static const bool bStarted = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  if (!bStarted) std::abort();
#endif
}

inline int newSocket(int type) {
  startSockets();
  return static_cast<int>(socket(AF_INET, type, 0));
}

inline void closeSocket(int fd) {
#ifdef _WIN32
  closesocket(static_cast<SOCKET>(fd));
#else
  close(fd);
#endif
}

// Flags for send: no SIGPIPE where the system would raise one.
#ifdef _WIN32
constexpr int kSendFlags = 0;
#else
constexpr int kSendFlags = MSG_NOSIGNAL;
#endif

// Sends and receives return what the call returned (-1 on an error).
inline long sendSome(int fd, const char* p, int n) { return static_cast<long>(send(fd, p, n, kSendFlags)); }
inline long recvSome(int fd, char* p, int n) { return static_cast<long>(recv(fd, p, n, 0)); }

// Waits of the socket's sends and receives bounded by `seconds`.
inline void boundWaits(int fd, int seconds) {
#ifdef _WIN32
  DWORD ms = static_cast<DWORD>(seconds) * 1000;
  setsockopt(static_cast<SOCKET>(fd), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&ms), sizeof ms);
  setsockopt(static_cast<SOCKET>(fd), SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&ms), sizeof ms);
#else
  timeval tv{seconds, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
#endif
}

inline void setReuseAddr(int fd) {
  int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&one), sizeof one);
}

inline int portOf(int fd) {
  sockaddr_in sa;
  socklen_t len = sizeof sa;
  std::memset(&sa, 0, sizeof sa);
  getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
  return ntohs(sa.sin_port);
}

// The datagram socket of this process bound to `port`, found among the
// values sockets take (descriptors on POSIX systems, handle values, multiples
// of 4, on Windows); -1 when there is none.  For a socket an object keeps
// private.
inline int findUdpSocketOn(int port) {
#ifdef _WIN32
  const int kFirst = 4, kLast = 1 << 16, kStep = 4;
#else
  const int kFirst = 3, kLast = 1024, kStep = 1;
#endif
  for (int fd = kFirst; fd < kLast; fd += kStep) {
    int type = 0;
    socklen_t len = sizeof type;
    if (getsockopt(fd, SOL_SOCKET, SO_TYPE, reinterpret_cast<char*>(&type), &len) == 0 &&
        type == SOCK_DGRAM && portOf(fd) == port)
      return fd;
  }
  return -1;
}

}  // namespace tavo_bench

#endif  // TAVO_BENCH_BENCH_UTIL_H
