// The calls of the portable code into the C runtime and the MySQL client
// library, failed in the Windows fault-injection test build of tavo.dll as
// the POSIX build fails them: through the linker's --wrap (the runtime's
// stdio and heap functions and Connector/C's are plain references in
// mingw-w64, not __imp_ imports, so the wrap reaches them).  The build
// reads the names from the TAVO_WRAP lines and __wrap_ definitions below.
// Connector/C is linked into this DLL, so its own calls of these functions
// are counted too.
//
// The heap functions are not failed: the library ends the process when
// memory is exhausted, by design.  They keep the heap's books, so that a
// run can tell whether a block was leaked.
#include <winsock2.h>
#include <windows.h>

#include <errno.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>

#include <mysql.h>

#include "fault_seam.h"

using tavo::fault::Held;
using tavo::fault::Reason;
using tavo::fault::shouldFail;

// TAVO_WRAP(result type, name, (parameters), (arguments), failure result,
// errno): a wrapper that fails without calling through.
#define TAVO_WRAP(R, name, params, args, failed, err)          \
  extern "C" R __real_##name params;                           \
  extern "C" R __wrap_##name params {                          \
    if (shouldFail(#name, Reason::kErrno, err)) return failed; \
    return __real_##name args;                                 \
  }

// ---- Streams ----------------------------------------------------------------
// A failed read or write sets the stream's error flag, as a real one does
// (msvcrt.dll's FILE, which this build links, keeps it in _flag).
namespace {
void markStreamError(FILE* fp) { fp->_flag |= _IOERR; }
}  // namespace

extern "C" FILE* __real_fopen(const char* p, const char* m);
extern "C" FILE* __wrap_fopen(const char* p, const char* m) {
  if (shouldFail("fopen", Reason::kErrno, EMFILE)) return nullptr;
  FILE* fp = __real_fopen(p, m);
  if (fp != nullptr) tavo::fault::noteOpened(Held::kStream);
  return fp;
}

// A close that fails has still released the stream.
extern "C" int __real_fclose(FILE* fp);
extern "C" int __wrap_fclose(FILE* fp) {
  const bool bFail = tavo::fault::chosen("fclose");
  const int r = __real_fclose(fp);
  tavo::fault::noteReleased(Held::kStream);
  if (!bFail) return r;
  tavo::fault::leaveReason(Reason::kErrno, ENOSPC);
  return EOF;
}

extern "C" size_t __real_fread(void* p, size_t s, size_t n, FILE* fp);
extern "C" size_t __wrap_fread(void* p, size_t s, size_t n, FILE* fp) {
  if (!shouldFail("fread", Reason::kErrno, EIO)) return __real_fread(p, s, n, fp);
  markStreamError(fp);
  return 0;
}

extern "C" size_t __real_fwrite(const void* p, size_t s, size_t n, FILE* fp);
extern "C" size_t __wrap_fwrite(const void* p, size_t s, size_t n, FILE* fp) {
  if (!shouldFail("fwrite", Reason::kErrno, ENOSPC)) return __real_fwrite(p, s, n, fp);
  markStreamError(fp);
  return 0;
}

extern "C" int __real_getc(FILE* fp);
extern "C" int __wrap_getc(FILE* fp) {
  if (!shouldFail("getc", Reason::kErrno, EIO)) return __real_getc(fp);
  markStreamError(fp);
  return EOF;
}

// vfprintf, as mingw-w64's headers spell it for C++ (its own printf).
extern "C" int __real___mingw_vfprintf(FILE* fp, const char* fmt, va_list ap);
extern "C" int __wrap___mingw_vfprintf(FILE* fp, const char* fmt, va_list ap) {
  if (!shouldFail("__mingw_vfprintf", Reason::kErrno, ENOSPC)) return __real___mingw_vfprintf(fp, fmt, ap);
  markStreamError(fp);
  return -1;
}

TAVO_WRAP(int, fflush, (FILE * fp), (fp), EOF, ENOSPC)
TAVO_WRAP(int, fseek, (FILE * fp, long o, int w), (fp, o, w), -1, EINVAL)

// ---- The heap's books -------------------------------------------------------------
extern "C" void* __real_malloc(size_t n);
extern "C" void* __wrap_malloc(size_t n) {
  void* p = __real_malloc(n);
  tavo::fault::noteBlock(p);
  return p;
}
extern "C" void* __real_calloc(size_t c, size_t n);
extern "C" void* __wrap_calloc(size_t c, size_t n) {
  void* p = __real_calloc(c, n);
  tavo::fault::noteBlock(p);
  return p;
}
extern "C" void* __real_realloc(void* p, size_t n);
extern "C" void* __wrap_realloc(void* p, size_t n) {
  void* q = __real_realloc(p, n);
  // Moved or freed (a size of 0 frees): the old block is gone.  A failed
  // realloc keeps it.
  if (q != nullptr || n == 0) {
    tavo::fault::forgetBlock(p);
    tavo::fault::noteBlock(q);
  }
  return q;
}
extern "C" void __real_free(void* p);
extern "C" void __wrap_free(void* p) {
  tavo::fault::forgetBlock(p);
  __real_free(p);
}

// ---- The MySQL client library -----------------------------------------------
#define TAVO_WRAP_DB(R, name, params, args, failed) \
  extern "C" R __real_##name params;                \
  extern "C" R __wrap_##name params {               \
    if (tavo::fault::chosen(#name)) return failed;  \
    return __real_##name args;                      \
  }
TAVO_WRAP_DB(MYSQL*, mysql_init, (MYSQL * m), (m), nullptr)
TAVO_WRAP_DB(int, mysql_options, (MYSQL * m, enum mysql_option o, const void* v), (m, o, v), 1)
TAVO_WRAP_DB(MYSQL*, mysql_real_connect,
             (MYSQL * m, const char* h, const char* u, const char* p, const char* d, unsigned int port,
              const char* s, unsigned long f),
             (m, h, u, p, d, port, s, f), nullptr)
TAVO_WRAP_DB(int, mysql_query, (MYSQL * m, const char* q), (m, q), 1)
TAVO_WRAP_DB(int, mysql_real_query, (MYSQL * m, const char* q, unsigned long n), (m, q, n), 1)
TAVO_WRAP_DB(int, mysql_send_query, (MYSQL * m, const char* q, unsigned long n), (m, q, n), 1)
TAVO_WRAP_DB(int, mysql_ping, (MYSQL * m), (m), 1)

// A result set that cannot be kept has still been read off the connection,
// which stays usable: the real call runs and its result is dropped.
#define TAVO_WRAP_RESULT(name)                     \
  extern "C" MYSQL_RES* __real_##name(MYSQL* m);   \
  extern "C" MYSQL_RES* __wrap_##name(MYSQL* m) {  \
    const bool bFail = tavo::fault::chosen(#name); \
    MYSQL_RES* r = __real_##name(m);               \
    if (!bFail) return r;                          \
    if (r != nullptr) mysql_free_result(r);        \
    return nullptr;                                \
  }
TAVO_WRAP_RESULT(mysql_store_result)
TAVO_WRAP_RESULT(mysql_use_result)

// A reply that could not be read: the statement has run (the server does
// not know the client lost its answer), its reply and any results it
// announced are read off the connection and dropped, as a client library
// does when it gives up on them, and the call reports a failure.  (Failing
// without reading would leave the reply for the next statement to find, a
// state no real failure leaves.)
extern "C" my_bool __real_mysql_read_query_result(MYSQL* m);
extern "C" int __real_mysql_next_result(MYSQL* m);
extern "C" MYSQL_RES* __real_mysql_use_result(MYSQL* m);
namespace {
void dropReplies(MYSQL* m) {
  for (;;) {
    if (mysql_field_count(m) != 0) {
      MYSQL_RES* r = __real_mysql_use_result(m);
      if (r != nullptr) mysql_free_result(r);
    }
    if (!mysql_more_results(m) || __real_mysql_next_result(m) != 0) return;
  }
}
}  // namespace
extern "C" my_bool __wrap_mysql_read_query_result(MYSQL* m) {
  const bool bFail = tavo::fault::chosen("mysql_read_query_result");
  const my_bool r = __real_mysql_read_query_result(m);
  if (!bFail) return r;
  if (r == 0) dropReplies(m);
  return 1;
}
extern "C" int __wrap_mysql_next_result(MYSQL* m) {
  const bool bFail = tavo::fault::chosen("mysql_next_result");
  const int r = __real_mysql_next_result(m);
  if (!bFail) return r;
  if (r == 0) dropReplies(m);
  return 1;
}
