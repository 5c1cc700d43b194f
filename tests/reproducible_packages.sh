#!/usr/bin/env bash
# Builds the Debian packages twice with scripts/packages, in two folders (so the source lies at
# two paths and no compiled object is shared through ccache), and compares every package byte for
# byte; diffoscope, where installed, shows what differs.
#   tests/reproducible_packages.sh [FOLDER]          (default build/reproducible)
#   tests/reproducible_packages.sh --compare A B     compares the packages already built in A and B
# The package test (tests/process/packages_test.sh) compares its two builds with --compare.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

if [ "${1:-}" = --compare ]; then
  [ $# -eq 3 ] || { echo "usage: $0 --compare FIRST SECOND" >&2; exit 2; }
  first="$2" second="$3"
else
  out="${1:-$root/build/reproducible}"
  first="$out/first" second="$out/second"
  for build in "$first" "$second"; do
    echo "== $build"
    CCACHE_DISABLE=1 "$root/scripts/packages" "$build" || { fail "the build in $build failed"; exit 1; }
  done
fi

count=0
for deb in "$first"/*.deb; do
  [ -f "$deb" ] || continue
  name="$(basename "$deb")"
  count=$((count + 1))
  if [ ! -f "$second/$name" ]; then
    fail "$name is missing from the second build"
  elif cmp -s "$deb" "$second/$name"; then
    echo "same: $name"
  else
    fail "$name differs between the builds"
    command -v diffoscope >/dev/null && diffoscope "$deb" "$second/$name" | head -n 80
  fi
done
[ "$count" -gt 0 ] || fail "the first build made no package"
[ "$(ls "$second"/*.deb 2>/dev/null | wc -l)" -eq "$count" ] || fail "the builds made different sets of packages"
[ $failures -eq 0 ] && echo "reproducible: $count packages byte-identical"
exit $failures
