// The Windows fault seam: the stand-ins that TAVO_SYS(name) names in the
// Windows fault-injection test build (platform/sys_call.h).  Each has the
// signature of the call it stands for (a template forwarding its
// arguments), counts the call, and when it is the one chosen
// (tests/fault/win32/fault_state.cpp: TAVO_FAULT_NTH, TAVO_FAULT_KIND)
// fails it without doing the work, the way the system fails it: its failure
// result, with the reason where the system leaves it (SetLastError,
// WSASetLastError, errno for the C runtime, or the result itself for the
// calls that return their error).  A call that releases (CloseHandle,
// closesocket, FindClose, WSACleanup) still releases when it is failed, as
// a real failure of a valid handle does.
//
// The stand-ins also keep the books of what the library holds: kernel
// handles (files, mappings), sockets and directory searches opened and
// released, so that a run can tell whether it leaked one.
//
// The list below is checked by scripts/check_fault_seam.sh against the
// calls the compiled platform layer imports: every imported call is here,
// or is named in kCannotFail in that script, and every call here is
// imported and spelled through TAVO_SYS in the source.
#ifndef TAVO_TESTS_FAULT_WIN32_FAULT_SEAM_H
#define TAVO_TESTS_FAULT_WIN32_FAULT_SEAM_H

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <io.h>
#include <sys/stat.h>

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

namespace tavo {
namespace fault {

// Where a failed call leaves its reason.
enum class Reason {
  kLastError,  // SetLastError(code)
  kSocket,     // WSASetLastError(code)
  kErrno,      // errno = code
  kResult,     // the result itself is the error (and WSASetLastError for
               // the resolver's calls)
};

// What the books count.
enum class Held { kHandle, kSocket, kSearch, kStream, kCount };

// Counts a call of `kind`; true when it is the one chosen to fail.  Leaves
// the caller's last errors and errno as they were.
bool chosen(const char* kind);

// Leaves the reason of a failed call as `how` and `code` say (the number
// TAVO_FAULT_ERRNO names instead, when it is set).
void leaveReason(Reason how, int code);

inline bool shouldFail(const char* kind, Reason how, int code) {
  if (!chosen(kind)) return false;
  leaveReason(how, code);
  return true;
}

// The books: one more or one fewer of `what` held by the library.
void noteOpened(Held what);
void noteReleased(Held what);

// The heap's books (tests/fault/win32/crt_wrappers.cpp): a block the DLL's
// code allocated, or freed.
void noteBlock(void* p);
void forgetBlock(void* p);

// Fails like `name`: `failed` is its failure result.
#define TAVO_SEAM(name, failed, how, code)                   \
  template <class... A>                                      \
  inline auto name(A... a)->decltype(::name(a...)) {         \
    if (shouldFail(#name, Reason::how, code)) return failed; \
    return ::name(a...);                                     \
  }

// Fails like `name` and, on success, notes one more `held`.
#define TAVO_SEAM_OPEN(name, failed, how, code, held, isValid) \
  template <class... A>                                        \
  inline auto name(A... a)->decltype(::name(a...)) {           \
    if (shouldFail(#name, Reason::how, code)) return failed;   \
    auto r = ::name(a...);                                     \
    if (isValid) noteOpened(Held::held);                       \
    return r;                                                  \
  }

// Releases, notes one fewer `held` when the release worked, and when chosen
// reports a failure all the same.
#define TAVO_SEAM_RELEASE(name, failed, how, code, held, isDone) \
  template <class... A>                                          \
  inline auto name(A... a)->decltype(::name(a...)) {             \
    const bool bFail = chosen(#name);                            \
    auto r = ::name(a...);                                       \
    if (isDone) noteReleased(Held::held);                        \
    if (!bFail) return r;                                        \
    leaveReason(Reason::how, code);                              \
    return failed;                                               \
  }

// ---- Files, directories, processes (kernel32) ----------------------------
TAVO_SEAM_OPEN(CreateFileA, INVALID_HANDLE_VALUE, kLastError, ERROR_SHARING_VIOLATION, kHandle,
               r != INVALID_HANDLE_VALUE)
TAVO_SEAM_RELEASE(CloseHandle, FALSE, kLastError, ERROR_INVALID_HANDLE, kHandle, r != FALSE)
TAVO_SEAM(LockFileEx, FALSE, kLastError, ERROR_NOT_SUPPORTED)
TAVO_SEAM(UnlockFileEx, FALSE, kLastError, ERROR_NOT_LOCKED)
TAVO_SEAM(GetFileInformationByHandle, FALSE, kLastError, ERROR_INVALID_FUNCTION)
TAVO_SEAM(GetFileType, static_cast<DWORD>(FILE_TYPE_UNKNOWN), kLastError, ERROR_INVALID_HANDLE)
TAVO_SEAM(WriteFile, FALSE, kLastError, ERROR_DISK_FULL)
TAVO_SEAM(DeleteFileA, FALSE, kLastError, ERROR_ACCESS_DENIED)
TAVO_SEAM(MoveFileA, FALSE, kLastError, ERROR_ACCESS_DENIED)
TAVO_SEAM(MoveFileExA, FALSE, kLastError, ERROR_ACCESS_DENIED)
TAVO_SEAM(GetFileAttributesA, INVALID_FILE_ATTRIBUTES, kLastError, ERROR_ACCESS_DENIED)
TAVO_SEAM(GetFullPathNameA, static_cast<DWORD>(0), kLastError, ERROR_FILENAME_EXCED_RANGE)
TAVO_SEAM(GetLongPathNameA, static_cast<DWORD>(0), kLastError, ERROR_ACCESS_DENIED)
TAVO_SEAM_OPEN(FindFirstFileA, INVALID_HANDLE_VALUE, kLastError, ERROR_ACCESS_DENIED, kSearch,
               r != INVALID_HANDLE_VALUE)
TAVO_SEAM(FindNextFileA, FALSE, kLastError, ERROR_UNEXP_NET_ERR)
TAVO_SEAM_RELEASE(FindClose, FALSE, kLastError, ERROR_INVALID_HANDLE, kSearch, r != FALSE)
TAVO_SEAM_OPEN(CreateFileMappingA, static_cast<HANDLE>(nullptr), kLastError, ERROR_COMMITMENT_LIMIT, kHandle,
               r != nullptr)
TAVO_SEAM_OPEN(OpenFileMappingA, static_cast<HANDLE>(nullptr), kLastError, ERROR_FILE_NOT_FOUND, kHandle,
               r != nullptr)
TAVO_SEAM(MapViewOfFile, static_cast<LPVOID>(nullptr), kLastError, ERROR_NOT_ENOUGH_MEMORY)
TAVO_SEAM(SetHandleInformation, FALSE, kLastError, ERROR_INVALID_PARAMETER)
// WinExec reports a failure as a result of 31 or less.
TAVO_SEAM(WinExec, static_cast<UINT>(ERROR_FILE_NOT_FOUND), kLastError, ERROR_FILE_NOT_FOUND)

// ---- Windows Sockets -----------------------------------------------------
TAVO_SEAM(WSAStartup, WSASYSNOTREADY, kResult, 0)
TAVO_SEAM_RELEASE(WSACleanup, SOCKET_ERROR, kSocket, WSAENETDOWN, kCount, false)
TAVO_SEAM_OPEN(socket, INVALID_SOCKET, kSocket, WSAEMFILE, kSocket, r != INVALID_SOCKET)
TAVO_SEAM_OPEN(accept, INVALID_SOCKET, kSocket, WSAEMFILE, kSocket, r != INVALID_SOCKET)
TAVO_SEAM_RELEASE(closesocket, SOCKET_ERROR, kSocket, WSAENETDOWN, kSocket, r == 0)
TAVO_SEAM(connect, SOCKET_ERROR, kSocket, WSAECONNREFUSED)
TAVO_SEAM(select, SOCKET_ERROR, kSocket, WSAENOBUFS)
TAVO_SEAM(send, SOCKET_ERROR, kSocket, WSAECONNRESET)
TAVO_SEAM(recv, SOCKET_ERROR, kSocket, WSAECONNRESET)
TAVO_SEAM(sendto, SOCKET_ERROR, kSocket, WSAENOBUFS)
TAVO_SEAM(recvfrom, SOCKET_ERROR, kSocket, WSAECONNRESET)
TAVO_SEAM(ioctlsocket, SOCKET_ERROR, kSocket, WSAENETDOWN)
TAVO_SEAM(setsockopt, SOCKET_ERROR, kSocket, WSAENOBUFS)
TAVO_SEAM(bind, SOCKET_ERROR, kSocket, WSAEADDRINUSE)
TAVO_SEAM(listen, SOCKET_ERROR, kSocket, WSAENOBUFS)
TAVO_SEAM(getpeername, SOCKET_ERROR, kSocket, WSAENOTCONN)
TAVO_SEAM(gethostname, SOCKET_ERROR, kSocket, WSAENETDOWN)
// The resolver returns its error (and leaves it as the last socket error).
TAVO_SEAM(getaddrinfo, WSATRY_AGAIN, kSocket, WSATRY_AGAIN)
TAVO_SEAM(getnameinfo, WSATRY_AGAIN, kSocket, WSATRY_AGAIN)

// ---- The C runtime -----------------------------------------------------------
TAVO_SEAM(malloc, static_cast<void*>(nullptr), kErrno, ENOMEM)
TAVO_SEAM(_get_osfhandle, static_cast<intptr_t>(-1), kErrno, EBADF)
TAVO_SEAM(_telli64, static_cast<__int64>(-1), kErrno, EBADF)
TAVO_SEAM(_ftelli64, static_cast<__int64>(-1), kErrno, EINVAL)
TAVO_SEAM(_fseeki64, -1, kErrno, EINVAL)
TAVO_SEAM(_filelengthi64, static_cast<__int64>(-1), kErrno, EBADF)
TAVO_SEAM(fstat, -1, kErrno, EBADF)
// localtime_s returns its error number.
TAVO_SEAM(localtime_s, EINVAL, kResult, 0)

// The calls that the portable code makes too (fflush, fseek, fclose) are failed by
// the link (tests/fault/win32/crt_wrappers.cpp, the linker's --wrap), which
// the platform layer's calls of them reach as well: these only pass them
// on, so that each call is counted once.
#define TAVO_SEAM_LINKED(name)                       \
  template <class... A>                              \
  inline auto name(A... a)->decltype(::name(a...)) { \
    return ::name(a...);                             \
  }
TAVO_SEAM_LINKED(fflush)
TAVO_SEAM_LINKED(fseek)
TAVO_SEAM_LINKED(fclose)

#undef TAVO_SEAM
#undef TAVO_SEAM_OPEN
#undef TAVO_SEAM_RELEASE
#undef TAVO_SEAM_LINKED

}  // namespace fault
}  // namespace tavo

#endif  // TAVO_TESTS_FAULT_WIN32_FAULT_SEAM_H
