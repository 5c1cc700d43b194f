#!/usr/bin/env bash
# The program binds the maker's three libraries at load time: it names them as needed, finds
# them beside itself, does not start without any one of them, and uses the implementation that
# LD_LIBRARY_PATH puts first.
set -u
program="$1"
alternative="$2"
libdir="$(dirname "$program")/../lib"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

dynamic="$(readelf -d "$program")"
for library in libqeldrv32.so libdunro_flash.so libzorva_flash.so; do
  grep -q "NEEDED.*\[$library\]" <<<"$dynamic" || fail "$library is not NEEDED"
done
grep -q 'RUNPATH.*\[\$ORIGIN/../lib\]' <<<"$dynamic" || fail "RUNPATH is not \$ORIGIN/../lib"

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
for missing in libqeldrv32.so libdunro_flash.so libzorva_flash.so; do
  rm -rf "$scratch/bin" "$scratch/lib"
  mkdir -p "$scratch/bin" "$scratch/lib"
  cp "$program" "$scratch/bin/"
  for library in libqeldrv32.so libdunro_flash.so libzorva_flash.so; do
    [ "$library" = "$missing" ] || cp "$libdir/$library" "$scratch/lib/"
  done
  output="$(cd "$scratch" && timeout 20 "$scratch/bin/zorvaflash_gui" 2>&1)"
  status=$?
  [ $status -ne 0 ] || fail "started without $missing"
  grep -q "$missing" <<<"$output" || fail "the loader did not name $missing: $output"
done

(cd "$scratch" && LD_LIBRARY_PATH="$(dirname "$alternative")" timeout 20 "$program" >/dev/null 2>&1)
status=$?
[ $status -eq 42 ] || fail "the library in LD_LIBRARY_PATH was not used (exit status $status)"

[ $failures -eq 0 ] && echo "library binding: all checks passed"
exit $failures
