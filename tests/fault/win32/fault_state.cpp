// The state of the Windows fault seam, inside the fault-injection test
// build of tavo.dll only (never in a shipped DLL): which call to fail, the
// count of calls, and the books of what the library holds (handles,
// sockets, directory searches, streams and heap blocks).
//
// Controlled from the environment, read at the first counted call, as on
// POSIX:
//   TAVO_FAULT_NTH=N    fail the N-th counted call (1-based); unset: none
//   TAVO_FAULT_KIND=k   count only the calls of kind `k` (the call's name,
//                       e.g. CreateFileA or fopen)
//   TAVO_FAULT_ERRNO=e  the reason a failed call leaves (the last error,
//                       the socket error or errno, as the call leaves its
//                       own), instead of the call's usual one
//   TAVO_FAULT_OUT=path appends "failed <kind>" to `path` when a call is
//                       failed (at once), and "calls <count>" when the DLL
//                       is unloaded
// The driver reads the books through the functions exported at the end.
//
// This file calls the system directly (never through TAVO_SYS, nor through
// the C runtime's stdio, which the link wraps), so that keeping the books
// is never counted as a call of the library's.
#include <windows.h>

#include <errno.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "fault_seam.h"

namespace tavo {
namespace fault {

namespace {

struct FaultState {
  LONG nReady;  // 0 not read, 1 being read, 2 read
  long nNth;
  char szKind[64];  // empty: every kind
  int nReason;      // 0: each call's own
  char szOut[MAX_PATH];
  volatile LONG nCalls;
  volatile LONG nHeld[static_cast<int>(Held::kCount)];
};

FaultState gState;

long readLong(const char* name) {
  char buf[32];
  DWORD n = GetEnvironmentVariableA(name, buf, sizeof buf);
  if (n == 0 || n >= sizeof buf) return 0;
  return strtol(buf, nullptr, 10);
}

void setUp() {
  if (InterlockedCompareExchange(&gState.nReady, 1, 0) != 0) {
    while (gState.nReady != 2) Sleep(0);
    return;
  }
  gState.nNth = readLong("TAVO_FAULT_NTH");
  gState.nReason = static_cast<int>(readLong("TAVO_FAULT_ERRNO"));
  DWORD n = GetEnvironmentVariableA("TAVO_FAULT_KIND", gState.szKind, sizeof gState.szKind);
  if (n >= sizeof gState.szKind) gState.szKind[0] = '\0';
  n = GetEnvironmentVariableA("TAVO_FAULT_OUT", gState.szOut, sizeof gState.szOut);
  if (n >= sizeof gState.szOut) gState.szOut[0] = '\0';
  InterlockedExchange(&gState.nReady, 2);
}

// Appends one line to the run's summary file, if there is one.
void report(const char* fmt, ...) {
  if (gState.szOut[0] == '\0') return;
  char buf[200];
  va_list ap;
  va_start(ap, fmt);
  const int n = vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  if (n <= 0) return;
  HANDLE h = CreateFileA(gState.szOut, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  DWORD nDone;
  WriteFile(h, buf, static_cast<DWORD>(strlen(buf)), &nDone, nullptr);
  CloseHandle(h);
}

// The count of the run, for the driver that chooses the call to fail.
struct CountAtExit {
  ~CountAtExit() {
    if (gState.nReady == 2) report("calls %ld\n", static_cast<long>(gState.nCalls));
  }
} gCountAtExit;

// ---- The heap blocks the DLL's code holds -----------------------------------
//
// An open-addressed set of the blocks allocated through the DLL's malloc,
// realloc and calloc and not yet freed through its free or realloc, kept
// in the process heap (so that it never counts itself).  A block the DLL
// frees that it did not allocate (a client's) is not in it and is let be.

class BlockSet {
 public:
  void insert(void* p) {
    if (p == nullptr) return;
    AcquireSRWLockExclusive(&lock_);
    if ((nUsed_ + nDead_ + 1) * 2 > nCap_) rehash();
    size_t i = slot(p);
    while (pSlots_[i] != nullptr && pSlots_[i] != tomb()) i = (i + 1) & (nCap_ - 1);
    if (pSlots_[i] == tomb()) --nDead_;
    pSlots_[i] = p;
    ++nUsed_;
    ReleaseSRWLockExclusive(&lock_);
  }
  void erase(void* p) {
    if (p == nullptr) return;
    AcquireSRWLockExclusive(&lock_);
    if (nCap_ != 0) {
      for (size_t i = slot(p); pSlots_[i] != nullptr; i = (i + 1) & (nCap_ - 1)) {
        if (pSlots_[i] == p) {
          pSlots_[i] = tomb();
          --nUsed_;
          ++nDead_;
          break;
        }
      }
    }
    ReleaseSRWLockExclusive(&lock_);
  }
  long size() {
    AcquireSRWLockExclusive(&lock_);
    const long n = static_cast<long>(nUsed_);
    ReleaseSRWLockExclusive(&lock_);
    return n;
  }

 private:
  static void* tomb() { return reinterpret_cast<void*>(static_cast<uintptr_t>(1)); }
  size_t slot(void* p) const {
    uintptr_t v = reinterpret_cast<uintptr_t>(p) >> 4;
    v *= 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(v >> 7) & (nCap_ - 1);
  }
  void rehash() {
    void** pOld = pSlots_;
    const size_t nOld = nCap_;
    nCap_ = nCap_ == 0 ? 1024 : nCap_ * 2;
    pSlots_ = static_cast<void**>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, nCap_ * sizeof(void*)));
    if (pSlots_ == nullptr) abort();
    nDead_ = 0;
    for (size_t j = 0; j < nOld; ++j) {
      void* p = pOld[j];
      if (p == nullptr || p == tomb()) continue;
      size_t i = slot(p);
      while (pSlots_[i] != nullptr) i = (i + 1) & (nCap_ - 1);
      pSlots_[i] = p;
    }
    if (pOld != nullptr) HeapFree(GetProcessHeap(), 0, pOld);
  }

  SRWLOCK lock_ = SRWLOCK_INIT;
  void** pSlots_ = nullptr;
  size_t nCap_ = 0;
  size_t nUsed_ = 0;
  size_t nDead_ = 0;
};

BlockSet gBlocks;

}  // namespace

bool chosen(const char* kind) {
  const DWORD eLast = GetLastError();
  const int eSock = WSAGetLastError();
  const int e = errno;
  setUp();
  bool bChosen = false;
  if (gState.szKind[0] == '\0' || strcmp(gState.szKind, kind) == 0) {
    const long n = InterlockedIncrement(&gState.nCalls);
    bChosen = n == gState.nNth;
  }
  if (bChosen) report("failed %s\n", kind);
  errno = e;
  WSASetLastError(eSock);
  SetLastError(eLast);
  return bChosen;
}

void leaveReason(Reason how, int code) {
  if (gState.nReason != 0) code = gState.nReason;
  switch (how) {
    case Reason::kLastError: SetLastError(static_cast<DWORD>(code)); break;
    case Reason::kSocket: WSASetLastError(code); break;
    case Reason::kErrno: errno = code; break;
    case Reason::kResult: break;
  }
}

void noteOpened(Held what) { InterlockedIncrement(&gState.nHeld[static_cast<int>(what)]); }
void noteReleased(Held what) { InterlockedDecrement(&gState.nHeld[static_cast<int>(what)]); }

void noteBlock(void* p) { gBlocks.insert(p); }
void forgetBlock(void* p) { gBlocks.erase(p); }

}  // namespace fault
}  // namespace tavo

// What the driver reads (exported from the fault-injection build only):
// how many handles, sockets, directory searches and streams the library
// holds now, and how many heap blocks its code allocated and has not freed.
extern "C" __declspec(dllexport) long tavoFaultHeld(int what) {
  if (what < 0 || what >= static_cast<int>(tavo::fault::Held::kCount)) return -1;
  return tavo::fault::gState.nHeld[what];
}
extern "C" __declspec(dllexport) long tavoFaultBlocks() { return tavo::fault::gBlocks.size(); }
