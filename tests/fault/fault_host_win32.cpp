// The fault runs' host on Windows (fault_host.h), for the fault-injection
// test build of tavo.dll (tests/fault/win32/), whose books it reads.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <direct.h>
#include <io.h>
#include <process.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <system_error>

#include "fault_host.h"

// The books of the fault seam, exported by the test build of tavo.dll
// (tests/fault/win32/fault_state.cpp).
extern "C" __declspec(dllimport) long tavoFaultHeld(int what);
extern "C" __declspec(dllimport) long tavoFaultBlocks();

namespace fault_host {

const char* const kNullDevice = "NUL";
const char kSep = '\\';

namespace {

// The seam's kinds of held things: handles, sockets, searches, streams.
constexpr int kHeldKinds = 4;

// The program's own Windows Sockets, for free ports.
void startSockets() {
  static bool bStarted = false;
  if (bStarted) return;
  WSADATA data;
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) {
    fprintf(stderr, "WSAStartup failed\n");
    exit(2);
  }
  bStarted = true;
}

}  // namespace

std::string scratchDir() {
  char buf[MAX_PATH + 1];
  DWORD n = GetTempPathA(sizeof buf, buf);
  if (n == 0 || n > MAX_PATH) exit(2);
  std::string base(buf, n);
  while (!base.empty() && (base.back() == '\\' || base.back() == '/')) base.pop_back();
  for (int i = 0; i < 100; ++i) {
    std::string name = base + "\\tavo-fault-XXXXXX";
    if (_mktemp_s(&name[0], name.size() + 1) != 0) exit(2);
    if (CreateDirectoryA(name.c_str(), nullptr)) return name;
  }
  fprintf(stderr, "no scratch directory\n");
  exit(2);
}

void removeTree(const std::string& dir) {
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

void makeDir(const std::string& dir) { CreateDirectoryA(dir.c_str(), nullptr); }
void removeFile(const std::string& path) { DeleteFileA(path.c_str()); }

std::string realPath(const std::string& path) {
  char full[MAX_PATH + 1];
  DWORD n = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
  if (n == 0 || n > MAX_PATH) return "";
  char longName[MAX_PATH + 1];
  n = GetLongPathNameA(full, longName, sizeof longName);
  if (n == 0 || n > MAX_PATH) return "";
  return longName;
}

long heldNow() {
  long n = 0;
  for (int k = 0; k < kHeldKinds; ++k) n += tavoFaultHeld(k);
  return n;
}

long blocksNow() { return tavoFaultBlocks(); }

int freePort(bool bTcp) {
  startSockets();
  SOCKET s = socket(AF_INET, bTcp ? SOCK_STREAM : SOCK_DGRAM, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int len = sizeof sa;
  if (s == INVALID_SOCKET || bind(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 ||
      getsockname(s, reinterpret_cast<sockaddr*>(&sa), &len) != 0) {
    fprintf(stderr, "free port: %d\n", WSAGetLastError());
    exit(2);
  }
  closesocket(s);
  return ntohs(sa.sin_port);
}

int processId() { return static_cast<int>(GetCurrentProcessId()); }

// A mapping lives while a handle or view of it is open: once every holder
// has dropped it, its name names nothing.
bool sharedNameLeft(const char* name) {
  HANDLE h = OpenFileMappingA(FILE_MAP_READ, FALSE, name);
  if (h == nullptr) return false;
  CloseHandle(h);
  return true;
}

void removeSharedName(const char*) {}

void installArchivers(const std::string& dir) {
  makeDir(dir);
  // The stand-in (tests/archiver_stub.cpp) is built beside this program;
  // without TAVO_STUB_OUT it records nothing and ends at once.
  std::string stub = selfPath();
  stub = stub.substr(0, stub.find_last_of('\\') + 1) + "fault_archiver_stub.exe";
  for (const char* tool : {"zip.exe", "unzip.exe"}) {
    if (!CopyFileA(stub.c_str(), (dir + "\\" + tool).c_str(), FALSE)) {
      fprintf(stderr, "cannot copy %s\n", stub.c_str());
      exit(2);
    }
  }
  const char* path = getenv("PATH");
  std::string value = dir + ";" + (path != nullptr ? path : "");
  SetEnvironmentVariableA("PATH", value.c_str());
  _putenv_s("PATH", value.c_str());
}

Outcome runChild(const std::string& self, const std::vector<std::string>& args,
                 const std::vector<std::string>& extra, const std::string& outFile, int nLimitSec) {
  // The environment block: sorted is not required by CreateProcess for an
  // ANSI block; each "name=value" ends in a NUL, the block in another.
  std::string block;
  char* env = GetEnvironmentStringsA();
  for (const char* e = env; *e != '\0'; e += strlen(e) + 1) {
    if (_strnicmp(e, "TAVO_FAULT_", 11) == 0 && _strnicmp(e, "TAVO_FAULT_DB=", 14) != 0) continue;
    block.append(e).push_back('\0');
  }
  FreeEnvironmentStringsA(env);
  for (const std::string& x : extra) block.append(x).push_back('\0');
  block.append("TAVO_FAULT_OUT=" + outFile).push_back('\0');
  block.push_back('\0');

  std::string cmd = "\"" + self + "\"";
  for (const std::string& a : args) cmd += " \"" + a + "\"";
  DeleteFileA(outFile.c_str());

  // The run's own output goes to a file, shown only for a fault.
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  HANDLE hLog = CreateFileA((outFile + ".log").c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            &sa, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (hLog == INVALID_HANDLE_VALUE) {
    fprintf(stderr, "cannot make %s.log\n", outFile.c_str());
    exit(2);
  }
  STARTUPINFOA si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  si.hStdOutput = hLog;
  si.hStdError = hLog;
  PROCESS_INFORMATION pi{};
  std::vector<char> cmdBuf(cmd.begin(), cmd.end());
  cmdBuf.push_back('\0');
  if (!CreateProcessA(self.c_str(), cmdBuf.data(), nullptr, nullptr, TRUE, 0, &block[0], nullptr, &si, &pi)) {
    fprintf(stderr, "CreateProcess failed: %lu\n", GetLastError());
    exit(2);
  }
  CloseHandle(hLog);
  CloseHandle(pi.hThread);
  Outcome o;
  if (WaitForSingleObject(pi.hProcess, static_cast<DWORD>(nLimitSec) * 1000) == WAIT_TIMEOUT) {
    o.bTimedOut = true;
    TerminateProcess(pi.hProcess, 99);
    WaitForSingleObject(pi.hProcess, INFINITE);
  }
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hProcess);
  // An unhandled exception ends a process with its code (0xC0000005 and
  // the like); abort() ends it with 3.
  if (code >= 0xC0000000u) {
    char text[32];
    snprintf(text, sizeof text, "exception 0x%08lX", static_cast<unsigned long>(code));
    o.killedBy = text;
  } else {
    o.bExited = true;
    o.nExit = static_cast<int>(code);
  }
  o.summary = slurp(outFile);
  o.output = slurp(outFile + ".log");
  return o;
}

std::string selfPath() {
  char buf[MAX_PATH + 1];
  DWORD n = GetModuleFileNameA(nullptr, buf, sizeof buf);
  if (n == 0 || n > MAX_PATH) exit(2);
  return std::string(buf, n);
}

void setEnv(const char* name, const char* value) { _putenv_s(name, value); }

}  // namespace fault_host
