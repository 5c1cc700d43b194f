#!/usr/bin/env bash
# The Debian packages: builds both with CPack, unpacks them into a scratch root, checks what
# they install and what they depend on, starts the unpacked program against the unpacked
# libraries until its window is shown, and validates the desktop entry and the metainfo.
set -u
build="$1"
version="$2"
app_id="$3"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

scratch="$(mktemp -d)"
trap '[ -n "${pid:-}" ] && kill "$pid" 2>/dev/null; rm -rf "$scratch"' EXIT
(cd "$scratch" && cpack --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1) ||
  { cat "$scratch/cpack.log"; fail "cpack failed"; exit 1; }
gui="$(ls "$scratch"/out/zorvaflash-gui_"$version"_*.deb 2>/dev/null)"
sim="$(ls "$scratch"/out/zorvaflash-simulator_"$version"_*.deb 2>/dev/null)"
[ -f "$gui" ] && [ -f "$sim" ] || { ls "$scratch/out"; fail "the two packages were not built"; exit 1; }

depends="$(dpkg-deb -f "$gui" Depends)"
for package in libqt6widgets6 libqt6sql6-sqlite qt6-qpa-plugins zorvaflash-simulator; do
  grep -q "$package" <<<"$depends" || fail "zorvaflash-gui does not depend on $package: $depends"
done
dpkg-deb -c "$gui" | grep -q 'usr/lib/zorvaflash' && fail "zorvaflash-gui ships the libraries"

root="$scratch/root"
dpkg -x "$gui" "$root" && dpkg -x "$sim" "$root" || { fail "dpkg -x failed"; exit 1; }
expected=(usr/bin/zorvaflash_gui
  "usr/share/applications/$app_id.desktop" "usr/share/metainfo/$app_id.metainfo.xml"
  "usr/share/icons/hicolor/scalable/apps/$app_id.svg"
  usr/lib/zorvaflash/libqeldrv32.so usr/lib/zorvaflash/libdunro_flash.so
  usr/lib/zorvaflash/libzorva_flash.so usr/lib/zorvaflash/zorvaflash-bench
  usr/share/zorvaflash/demo/bench.ini usr/share/zorvaflash/demo/readme.txt
  usr/share/zorvaflash/demo/mzorva/zorvaflash.ini)
for size in 16 32 48 64 128 256; do
  expected+=("usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png")
done
for file in "${expected[@]}"; do
  [ -f "$root/$file" ] || fail "$file is not installed"
done
for size in 16 256; do
  png="$root/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
  [ "$(file -b "$png" | grep -o '[0-9]* x [0-9]*')" = "$size x $size" ] ||
    fail "the ${size}-pixel icon is $(file -b "$png")"
done
readelf -d "$root/usr/bin/zorvaflash_gui" | grep -q 'RUNPATH.*\[\$ORIGIN/../lib/zorvaflash\]' ||
  fail "the installed program's RUNPATH is not \$ORIGIN/../lib/zorvaflash"

desktop-file-validate "$root/usr/share/applications/$app_id.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net --pedantic "$root/usr/share/metainfo/$app_id.metainfo.xml" ||
  fail "appstreamcli validate"

# The unpacked program on a copy of the unpacked demo: its window is shown once the start-up
# sequence has built the device list and initialised the driver library a second time.
work="$scratch/work"
cp -R "$root/usr/share/zorvaflash/demo" "$work"
export ZORVAFLASH_BENCH="$work/bench.ini" ZORVAFLASH_SIM_TRACE="$work/trace.log"
# The program's history and run lock stay in the scratch folder.
mkdir -p -m 700 "$scratch/state" "$scratch/runtime"
export XDG_STATE_HOME="$scratch/state" XDG_RUNTIME_DIR="$scratch/runtime"
export ZORVAFLASH_RUN_LOCK="$scratch/runtime/zorvaflash.lock"
(cd "$work" && exec env -u LD_LIBRARY_PATH QT_QPA_PLATFORM=offscreen "$root/usr/bin/zorvaflash_gui") &
pid=$!
shown=""
for _ in $(seq 1 300); do
  kill -0 "$pid" 2>/dev/null || break
  initialisations="$(grep -c '^qelInitializeLibrary' "$work/trace.log" 2>/dev/null)"
  if [ "${initialisations:-0}" -ge 2 ]; then
    shown=yes
    break
  fi
  sleep 0.1
done
[ -n "$shown" ] || fail "the unpacked program did not show its window"
grep -q "$root/usr/lib/zorvaflash/libqeldrv32.so" "/proc/$pid/maps" 2>/dev/null ||
  fail "the program did not load the unpacked driver library"
kill -0 "$pid" 2>/dev/null || fail "the unpacked program ended"
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null

[ $failures -eq 0 ] && echo "packages: all checks passed"
exit $failures
