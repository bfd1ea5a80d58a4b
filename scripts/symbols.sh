#!/usr/bin/env bash
# The symbols file of the Debian package libtavo2 (debian/libtavo2.symbols),
# in dpkg's C++ patterns: one line `(c++)"NAME@Base" VERSION` per exported
# symbol, NAME demangled as c++filt prints it, VERSION the first release
# that exported it.  dpkg-gensymbols checks it in every package build: a
# symbol the library no longer exports fails the build, naming it; a new
# one is reported.
#
#   scripts/symbols.sh check           the file and the ABI baseline
#                                      (abi/libtavo.so.2.abi) name the same
#                                      symbols; the differences are printed
#   scripts/symbols.sh update LIBRARY  writes the file from a built
#                                      libtavo.so.2: symbols already listed
#                                      keep their version, new ones get the
#                                      project's
#
# The two are kept in step by scripts/abi.sh update, which rewrites both
# from the same build; the test command runs check.
set -euo pipefail
cd "$(dirname "$0")/.."
file=debian/libtavo2.symbols
baseline=abi/libtavo.so.2.abi
mode=${1:-}

# The names a symbols file lists, demangled, sorted.
listed() {
  sed -n 's/^ (c++[^)]*)"\(.*\)@Base" .*/\1/p; s/^ \([^ (][^ ]*\)@Base .*/\1/p' "$1" | sort -u
}

case "$mode" in
  check)
    [ $# -eq 1 ] || { echo "usage: $0 check" >&2; exit 2; }
    work=$(mktemp -d /tmp/tavo_symbols.XXXXXX)
    trap 'rm -rf "$work"' EXIT
    listed "$file" >"$work/file"
    grep -o "<elf-symbol name='[^']*'" "$baseline" | sed "s/^<elf-symbol name='//; s/'\$//" |
      c++filt | sort -u >"$work/baseline"
    if ! cmp -s "$work/file" "$work/baseline"; then
      echo "symbols: $file and $baseline disagree (< only in the symbols file, > only in the baseline):" >&2
      diff "$work/file" "$work/baseline" | grep '^[<>]' >&2 || true
      echo "symbols: rebuild both from one build with scripts/abi.sh update" >&2
      exit 1
    fi
    echo "symbols: $file and $baseline both list the same $(wc -l <"$work/file") symbols"
    ;;
  update)
    [ $# -eq 2 ] || { echo "usage: $0 update LIBRARY" >&2; exit 2; }
    lib=$2
    version=$(sed -n 's/^project(tavo VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
    soname=$(readelf -d "$lib" | sed -n 's/.*Library soname: \[\(.*\)\]/\1/p')
    [ "$soname" = libtavo.so.2 ] || { echo "symbols: $lib has SONAME '$soname', not libtavo.so.2" >&2; exit 1; }
    old=$(mktemp)
    trap 'rm -f "$old"' EXIT
    [ -f "$file" ] && cp "$file" "$old"
    {
      echo "libtavo.so.2 libtavo2 #MINVER#"
      echo "* Build-Depends-Package: libtavo-dev"
      nm -D --defined-only --format=posix "$lib" | awk '{print $1}' |
        grep -vx '_init\|_fini\|_edata\|_end\|__bss_start' | sort -u |
        while IFS= read -r mangled; do
          name=$mangled
          case $mangled in _Z*) name=$(c++filt "$mangled") ;; esac
          since=$(grep -F "\"$name@Base\" " "$old" 2>/dev/null | awk '{print $NF}' | head -n1 || true)
          [ -n "$since" ] || since=$(grep -F " $name@Base " "$old" 2>/dev/null | awk '{print $NF}' | head -n1 || true)
          case $mangled in
            # A va_list is spelt differently on each architecture: the
            # amd64 form is tagged as such (elsewhere the local form shows
            # up as a new symbol, not as a missing one).
            *__va_list_tag*) printf ' (c++|arch=amd64)"%s@Base" %s\n' "$name" "${since:-$version}" ;;
            _Z*) printf ' (c++)"%s@Base" %s\n' "$name" "${since:-$version}" ;;
            *) printf ' %s@Base %s\n' "$name" "${since:-$version}" ;;
          esac
        done
    } >"$file.new"
    mv "$file.new" "$file"
    echo "symbols: wrote $file ($(listed "$file" | wc -l) symbols)"
    ;;
  *)
    echo "usage: $0 check | update LIBRARY" >&2
    exit 2
    ;;
esac
