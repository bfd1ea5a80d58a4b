// What the fault runs need from the system around the library, whose work
// differs by platform: scratch folders, the count of what the library holds
// open, free ports, the stand-in archivers and the child processes of the
// driver.  fault_host_posix.cpp and fault_host_win32.cpp implement it; the
// scenarios and the driver (fault_run.cpp) are the same everywhere.
#ifndef TAVO_TESTS_FAULT_FAULT_HOST_H
#define TAVO_TESTS_FAULT_FAULT_HOST_H

#include <stdio.h>

#include <string>
#include <vector>

namespace fault_host {

// The whole content of `path` read with plain stdio (not through the
// library), or "<missing>".
inline std::string slurp(const std::string& path) {
  FILE* fp = fopen(path.c_str(), "rb");
  if (fp == nullptr) return "<missing>";
  std::string s;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, fp)) > 0) s.append(buf, n);
  fclose(fp);
  return s;
}

// The directory separator, and the name of the null device.
extern const char kSep;
extern const char* const kNullDevice;

// A new private scratch directory (no separator at its end); removeTree
// removes it with everything in it.
std::string scratchDir();
void removeTree(const std::string& dir);
void makeDir(const std::string& dir);
void removeFile(const std::string& path);

// The absolute name of `path` as the system names it, "" when it does not
// resolve.
std::string realPath(const std::string& path);

// What the library holds open now: POSIX counts the process's descriptors;
// Windows asks the fault seam's books (handles, sockets, directory searches
// and streams the library opened and has not released).
long heldNow();

// The heap blocks the library's code allocated and has not freed, from the
// fault seam's books; -1 where the sanitizer's leak check at exit does the
// work (POSIX).
long blocksNow();

// A free port on 127.0.0.1 for TCP (true) or UDP (false).
int freePort(bool bTcp);

// This process's id.
int processId();

// True when a shared block of `name` is left in the system with no holder;
// removeSharedName removes it (POSIX only: Windows removes a mapping with
// its last handle).
bool sharedNameLeft(const char* name);
void removeSharedName(const char* name);

// Puts stand-in archivers that do nothing (zip, unzip) first on PATH, in
// `dir`.
void installArchivers(const std::string& dir);

// How a child run ended.
struct Outcome {
  bool bTimedOut = false;
  bool bExited = false;  // ended through exit (then nExit), else killed
  int nExit = 0;
  std::string killedBy;    // the signal or exception that ended it
  std::string failedKind;  // from the summary file: the call failed
  long nCalls = -1;        // from the summary file: the calls counted
  std::string summary;     // the summary file whole
  std::string output;      // what the run wrote to stdout and stderr
};

// Runs `self` with `args`, its environment this process's without
// TAVO_FAULT_* (TAVO_FAULT_DB kept) plus `extra` and TAVO_FAULT_OUT=`outFile`,
// for at most `nLimitSec` seconds; its output goes to `outFile`.log.
Outcome runChild(const std::string& self, const std::vector<std::string>& args,
                 const std::vector<std::string>& extra, const std::string& outFile, int nLimitSec);

// The full path of this program.
std::string selfPath();

void setEnv(const char* name, const char* value);

}  // namespace fault_host

#endif  // TAVO_TESTS_FAULT_FAULT_HOST_H
