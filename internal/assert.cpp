// Failure path of TAVO_ASSERT.
#include <stdio.h>
#include <stdlib.h>

#include "tavo_assert.h"

namespace tavo {
namespace detail {

void assertFail(const char* pExpr, const char* pFile, int nLine) noexcept {
  // A build whose own flags map the source folder to "." (Debian's
  // reproducible builds do) names sources as ./dir/file: the same file.
  if (pFile[0] == '.' && pFile[1] == '/') pFile += 2;
  fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", pExpr, pFile, nLine);
  fflush(stderr);
  abort();
}

}  // namespace detail
}  // namespace tavo
