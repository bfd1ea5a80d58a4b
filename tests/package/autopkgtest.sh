#!/usr/bin/env bash
# Runs the autopkgtests of debian/tests against the packages that
# scripts/package.sh left in DIR, in a throwaway Debian 12 root: the cached
# debootstrap root of scripts/fresh-debian.sh, unpacked anew, with private
# mount, PID, IPC and UTS namespaces, and removed afterwards.  The source
# package and the two binary packages are copied in, autopkgtest is
# installed there, and it runs with its `null` virtualisation server: the
# throwaway root itself is the testbed.  (No VM or container runtime is
# needed that way; the root is made once per machine and reused.)  The
# tests install their own dependencies from the Debian mirror, MariaDB's
# server included, which the smoke test starts itself.
#
#   tests/package/autopkgtest.sh DIR
#
# Environment: TAVO_FRESH_ROOT as for scripts/fresh_example.sh.  The whole
# output is left in ROOT.autopkgtest.log.
set -euo pipefail
cd "$(dirname "$0")/../.."
dir=${1:?usage: $0 DIR}
root=${TAVO_FRESH_ROOT:-/var/tmp/tavo-fresh-debian/bookworm}
fail() { echo "autopkgtest: FAILED: $*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || fail "needs root (debootstrap, chroot and namespaces)"
scripts/deps.sh fresh

shopt -s nullglob
files=("$dir"/libtavo_*.dsc "$dir"/libtavo_*.tar.* "$dir"/libtavo2_*.deb "$dir"/libtavo-dev_*.deb)
[ ${#files[@]} -eq 4 ] || fail "expected a .dsc, its tarball and two packages in $dir, found: ${files[*]}"
mkdir -p "$(dirname "$root")"
if [ ! -f "$root.tar" ]; then
  bash scripts/fresh-debian.sh build "$root" >"$root.build.log" 2>&1 ||
    { tail -n 20 "$root.build.log" >&2; fail "could not make the root (see $root.build.log)"; }
fi
log=$root.autopkgtest.log
status=0
COPY_IN="${files[*]}" CMD_TIMEOUT=1500 bash scripts/fresh-debian.sh run "$root" . \
  'apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends autopkgtest dpkg-dev >/dev/null' \
  'autopkgtest --output-dir /tmp/autopkgtest /root/in/*.dsc /root/in/*.deb -- null' \
  >"$log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  tail -n 40 "$log" >&2
  fail "status $status (the whole output: $log)"
fi
for t in consumer quickstart smoke; do
  grep -Eq "^$t +PASS" "$log" || { tail -n 40 "$log" >&2; fail "$t did not pass (see $log)"; }
done
echo "autopkgtest: consumer, quickstart and smoke passed in a fresh Debian 12 root"
