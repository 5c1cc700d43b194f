#!/usr/bin/env bash
# Builds the Debian packages twice with scripts/packages, in two folders (so the source lies at
# two paths and no compiled object is shared through ccache), and compares every package byte for
# byte; diffoscope, where installed, shows what differs. Two whole builds: not part of ctest.
#   tests/reproducible_packages.sh [FOLDER]   (default build/reproducible)
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${1:-$root/build/reproducible}"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

for build in first second; do
  echo "== $build build"
  CCACHE_DISABLE=1 "$root/scripts/packages" "$out/$build" || { fail "the $build build failed"; exit 1; }
done

count=0
for deb in "$out"/first/*.deb; do
  name="$(basename "$deb")"
  count=$((count + 1))
  if [ ! -f "$out/second/$name" ]; then
    fail "$name is missing from the second build"
  elif cmp -s "$deb" "$out/second/$name"; then
    echo "same: $name"
  else
    fail "$name differs between the builds"
    command -v diffoscope >/dev/null && diffoscope "$deb" "$out/second/$name" | head -n 80
  fi
done
[ "$count" -gt 0 ] || fail "the first build made no package"
[ "$(ls "$out"/second/*.deb | wc -l)" -eq "$count" ] || fail "the builds made different sets of packages"
[ $failures -eq 0 ] && echo "reproducible: $count packages byte-identical"
exit $failures
