// The fault runs' host on POSIX systems (fault_host.h).
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "fault_host.h"

extern char** environ;

namespace fault_host {

const char* const kNullDevice = "/dev/null";
const char kSep = '/';

namespace {

// Any failure to open, write every byte or close ends the whole process with status 2, like the
// other setup failures in this file.
void writeFile(const std::string& path, const std::string& text) {
  FILE* fp = fopen(path.c_str(), "wb");
  if (fp == nullptr || fwrite(text.data(), 1, text.size(), fp) != text.size() || fclose(fp) != 0) {
    perror(path.c_str());
    exit(2);
  }
}

}  // namespace

std::string scratchDir() {
  const char* base = getenv("TMPDIR");
  // An empty TMPDIR counts as unset; mkdtemp fills in the six X's in place, so it needs the
  // writable, NUL-terminated copy made below rather than the string's own buffer.
  std::string tmpl = std::string(base != nullptr && *base ? base : "/tmp") + "/tavo-fault-XXXXXX";
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (mkdtemp(buf.data()) == nullptr) {
    perror("mkdtemp");
    exit(2);
  }
  return buf.data();
}

void removeTree(const std::string& dir) {
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return;
  while (dirent* e = readdir(d)) {
    // Skipping "." and ".." keeps the recursion from looping back up the tree.
    if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0) continue;
    std::string p = dir + "/" + e->d_name;
    struct stat st;
    // lstat rather than stat, so a symbolic link to a directory is unlinked rather than followed
    // and its target emptied.
    if (lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
      removeTree(p);
    else
      unlink(p.c_str());
  }
  closedir(d);
  // Runs after closedir; if anything inside could not be removed, rmdir fails and the failure goes
  // unreported.
  rmdir(dir.c_str());
}

void makeDir(const std::string& dir) { mkdir(dir.c_str(), 0700); }
void removeFile(const std::string& path) { unlink(path.c_str()); }

std::string realPath(const std::string& path) {
  char* p = realpath(path.c_str(), nullptr);
  if (p == nullptr) return "";
  std::string s = p;
  free(p);
  return s;
}

long heldNow() {
  long n = 0;
  DIR* d = opendir("/proc/self/fd");
  if (d == nullptr) return -1;
  while (readdir(d) != nullptr) ++n;
  closedir(d);
  return n;
}

// No books are kept here: heap leaks are left to the sanitizer's check at exit.
long blocksNow() { return -1; }

// The address is zeroed, so the port is 0 and bind lets the system pick one, which getsockname
// reads back; the socket is closed before returning, so the port is only known to be free at that
// moment.
int freePort(bool bTcp) {
  int fd = socket(AF_INET, bTcp ? SOCK_STREAM : SOCK_DGRAM, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof sa;
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0) {
    perror("free port");
    exit(2);
  }
  close(fd);
  return ntohs(sa.sin_port);
}

int processId() { return static_cast<int>(getpid()); }

bool sharedNameLeft(const char* name) {
  std::string path = std::string("/dev/shm/") + name;
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// shm_unlink takes the name with a leading slash, while sharedNameLeft looks for the bare name
// under /dev/shm.
void removeSharedName(const char* name) { shm_unlink((std::string("/") + name).c_str()); }

void installArchivers(const std::string& dir) {
  makeDir(dir);
  for (const char* tool : {"zip", "unzip"}) {
    std::string p = dir + "/" + tool;
    writeFile(p, "#!/bin/sh\nexit 0\n");
    chmod(p.c_str(), 0700);
  }
  std::string path = dir + ":" + (getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin");
  setenv("PATH", path.c_str(), 1);
}

Outcome runChild(const std::string& self, const std::vector<std::string>& args,
                 const std::vector<std::string>& extra, const std::string& outFile, int nLimitSec) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e)
    if (strncmp(*e, "TAVO_FAULT_", 11) != 0 || strncmp(*e, "TAVO_FAULT_DB=", 14) == 0) env.push_back(*e);
  for (const std::string& x : extra) env.push_back(x);
  env.push_back("TAVO_FAULT_OUT=" + outFile);
  std::vector<char*> envp;
  // envp and argv point into the strings of env and argStore, which must not change until
  // posix_spawn has returned.
  for (std::string& x : env) envp.push_back(&x[0]);
  envp.push_back(nullptr);
  std::vector<std::string> argStore;
  argStore.push_back(self);
  for (const std::string& a : args) argStore.push_back(a);
  std::vector<char*> argv;
  for (std::string& a : argStore) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  // Removing the old summary first means a child that writes none leaves "<missing>" behind, never
  // a previous run's summary.
  unlink(outFile.c_str());
  // The run's own output goes to a file, shown only for a fault.
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, (outFile + ".log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // Descriptor 2 is duplicated from the log opened as 1, so stdout and stderr share one file and
  // one offset.
  posix_spawn_file_actions_adddup2(&fa, 1, 2);
  pid_t pid;
  Outcome o;
  const int rc = posix_spawn(&pid, self.c_str(), &fa, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) {
    perror("posix_spawn");
    exit(2);
  }
  timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  int status = 0;
  // Polls every 2 ms; past the limit it sends SIGKILL once and keeps waiting until the child is
  // reaped, so `status` is always the real one.
  for (;;) {
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) break;
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (!o.bTimedOut && now.tv_sec - start.tv_sec >= nLimitSec) {
      o.bTimedOut = true;
      kill(pid, SIGKILL);
    }
    usleep(2000);
  }
  o.bExited = WIFEXITED(status);
  if (o.bExited) o.nExit = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) o.killedBy = std::string("signal ") + strsignal(WTERMSIG(status));
  o.summary = slurp(outFile);
  o.output = slurp(outFile + ".log");
  return o;
}

std::string selfPath() { return realPath("/proc/self/exe"); }

void setEnv(const char* name, const char* value) { setenv(name, value, 1); }

}  // namespace fault_host
