#!/usr/bin/env bash
# Checks that the Windows fault seam covers every call the Windows platform
# layer makes into the system, so that a new call cannot slip past it.
#
#   scripts/check_fault_seam.sh BUILD     BUILD: a configured mingw-w64 build
#                                         (build/mingw-x86_64)
#
# How the calls are found: the platform layer's Windows sources
# (platform/win32/*.cpp and platform/bsd_net.cpp) are compiled again with
# the commands the build uses (its compile_commands.json, without link-time
# optimisation, so that the objects hold real symbols), and every C symbol
# they leave undefined is a call into a system DLL or the C runtime (the
# library's own functions are C++ and mangled; __imp_ marks an import).
# Three lists must then agree:
#   - every such call is a stand-in of tests/fault/win32/fault_seam.h
#     (TAVO_SEAM... lines, the name the source spells; a few calls are
#     imported under the runtime's own name, mapped below), or is named
#     below as one that cannot fail, with the reason;
#   - every stand-in is such a call (none is left over);
#   - in the sources, every call of a stand-in's name is spelled
#     TAVO_SYS(name)(...), so that the fault build reaches it.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: $0 BUILD}
db="$build/compile_commands.json"
[ -f "$db" ] || { echo "check_fault_seam.sh: no $db (configure $build first)" >&2; exit 2; }

# Calls that cannot fail, or whose failure is not the system's: left as
# they are.
cannot_fail=(
  GetLastError SetLastError WSAGetLastError WSASetLastError _errno  # the reasons themselves
  GetCurrentProcessId GetCurrentThreadId GetTickCount64 Sleep      # always succeed
  AcquireSRWLockExclusive ReleaseSRWLockExclusive                  # cannot fail
  __WSAFDIsSet htons ntohs inet_addr                               # computations on their arguments
  freeaddrinfo free                                                # releases of memory
  _fileno _lock_file _unlock_file __acrt_iob_func                  # on a stream the caller holds open
  strerror_s strftime __mingw_vsnprintf                            # text into a buffer of ours
  memcpy memset memcmp memchr strlen strcmp strchr strrchr         # the C library's pure functions
)
# Runtime functions imported under another name than the one the source
# spells (mingw-w64's headers map them inline).
declare -A alias=([_fstat64]=fstat [_localtime64_s]=localtime_s)

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
sources=$(ls platform/win32/*.cpp; echo platform/bsd_net.cpp)
python3 - "$db" "$tmp" $sources <<'EOF'
import json, os, shlex, subprocess, sys
db, tmp, sources = sys.argv[1], sys.argv[2], sys.argv[3:]
entries = {os.path.realpath(e["file"]): e for e in json.load(open(db))}
for src in sources:
    e = entries.get(os.path.realpath(src))
    if e is None:
        sys.exit(f"check_fault_seam.sh: {src} is not compiled by this build")
    args = shlex.split(e["command"]) if "command" in e else e["arguments"]
    out = []
    skip = False
    for a in args:
        if skip:
            skip = False
            continue
        if a == "-o":
            skip = True
            continue
        if a.startswith("-flto") or a.startswith("-fno-fat-lto"):
            continue
        out.append(a)
    obj = os.path.join(tmp, os.path.basename(src) + ".o")
    subprocess.run(out + ["-fno-lto", "-o", obj], cwd=e["directory"], check=True)
EOF
nm=x86_64-w64-mingw32-nm
grep -q i686 "$db" && nm=i686-w64-mingw32-nm
imports=$(for o in "$tmp"/*.o; do "$nm" -u "$o"; done | awk '{print $NF}' | sed 's/^__imp_//' |
  grep -v '^_Z\|^_Unwind_\|^__gxx_personality\|^__chkstk\|^___chkstk\|^__stack_chk' | sort -u)
mapped=$(for f in $imports; do echo "${alias[$f]:-$f}"; done | sort -u)
stand_ins=$(sed -nE 's/^TAVO_SEAM(_OPEN|_RELEASE|_LINKED)?\(([A-Za-z0-9_]+).*/\2/p' tests/fault/win32/fault_seam.h |
  sort -u)
printf '%s\n' "${cannot_fail[@]}" | sort -u >"$tmp/cannot_fail"

bad=0
missing=$(comm -23 <(echo "$mapped") <(sort -u <(echo "$stand_ins") "$tmp/cannot_fail"))
if [ -n "$missing" ]; then
  echo "calls of the platform layer the fault seam does not stand in for (add them to tests/fault/win32/fault_seam.h, spelled TAVO_SYS):" >&2
  echo "$missing" | sed 's/^/  /' >&2
  bad=1
fi
stale=$(comm -13 <(echo "$mapped") <(echo "$stand_ins"))
if [ -n "$stale" ]; then
  echo "stand-ins of the fault seam for calls the platform layer no longer makes:" >&2
  echo "$stale" | sed 's/^/  /' >&2
  bad=1
fi
# Every call of a stand-in's name goes through TAVO_SYS (comments aside).
bare=$(python3 - "$stand_ins" $sources platform/win32/*.h <<'EOF'
import re, sys
names = sys.argv[1].split()
for path in sys.argv[2:]:
    for n, line in enumerate(open(path), 1):
        code = re.sub(r"//.*", "", line)
        code = re.sub(r'"(\\.|[^"\\])*"', '""', code)
        for name in names:
            for m in re.finditer(r"(?<![\w.>])(::)?" + re.escape(name) + r"\s*\(", code):
                print(f"{path}:{n}: {line.strip()}")
EOF
)
if [ -n "$bare" ]; then
  echo "calls not spelled TAVO_SYS(name)(...), which the fault build would not reach:" >&2
  echo "$bare" | sed 's/^/  /' >&2
  bad=1
fi
[ "$bad" = 0 ] || exit 1
echo "fault seam: the $(echo "$mapped" | wc -l) calls the Windows platform layer imports are $(echo "$stand_ins" | wc -l) stand-ins and $(comm -12 <(echo "$mapped") "$tmp/cannot_fail" | wc -l) that cannot fail; every one spelled TAVO_SYS"
