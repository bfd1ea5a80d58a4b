// How the platform layer spells a call into the operating system or its C
// runtime (internal header, not installed): TAVO_SYS(CreateFileA)(...).
//
// In every build that is shipped it is the plain call, ::CreateFileA(...),
// and costs nothing.  In the Windows fault-injection test build
// (TAVO_FAULT_SEAM, set only by cmake/fault_injection.cmake) it names a
// counted stand-in of the same signature (tests/fault/win32/fault_seam.h)
// that can fail the chosen call the way the system fails it.  The linker's
// --wrap, which the POSIX test build uses, cannot reach these calls there:
// the Windows headers import them through __imp_ pointers.
//
// Every call of platform/win32/ and platform/bsd_net.cpp that goes to the
// system is spelled this way, and the test command checks it: the calls
// that the compiled objects import equal the stand-ins, with those listed
// as unable to fail (scripts/check_fault_seam.sh).
#ifndef TAVO_PLATFORM_SYS_CALL_H
#define TAVO_PLATFORM_SYS_CALL_H

#ifdef TAVO_FAULT_SEAM
#include "fault_seam.h"
#define TAVO_SYS(name) ::tavo::fault::name
#else
#define TAVO_SYS(name) ::name
#endif

#endif  // TAVO_PLATFORM_SYS_CALL_H
