#!/usr/bin/env bash
# Which libraries zorvaflash-update loads: `list` neither ALSA nor udev, `watch` udev once it
# watches for devices. Seen through the dynamic loader's own trace (LD_DEBUG=files).
set -u
program="$1"
demo="$2"
scratch="$(mktemp -d)"
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cp -R "$demo/." "$scratch/fw"
export ZORVAFLASH_BENCH="$scratch/fw/bench.ini" XDG_STATE_HOME="$scratch/state"
export XDG_RUNTIME_DIR="$scratch/run" LC_ALL=C.UTF-8 LANGUAGE=
export ZORVAFLASH_RUN_LOCK="$scratch/run.lock"
mkdir -m 700 "$XDG_RUNTIME_DIR"
loaded() { grep -q "file=$1.*;  *\(needed\|dynamically loaded\) by" "$2"; }

LD_DEBUG=files timeout 60 "$program" --folder "$scratch/fw" list >/dev/null 2>"$scratch/list.trace" ||
  fail "list failed"
# The trace names what is loaded; without the maker's library in it, it shows nothing.
loaded libqeldrv32 "$scratch/list.trace" || fail "the loader's trace shows no library"
for library in libasound libudev; do
  loaded "$library" "$scratch/list.trace" && fail "list loaded $library"
done

LD_DEBUG=files "$program" --folder "$scratch/fw" watch >/dev/null 2>"$scratch/watch.trace" &
watcher=$!
for _ in $(seq 600); do loaded libudev "$scratch/watch.trace" && break; sleep 0.1; done
loaded libudev "$scratch/watch.trace" || fail "watch never loaded libudev"
kill -INT "$watcher" 2>/dev/null
wait "$watcher" 2>/dev/null

[ "$failures" -eq 0 ] && echo "all checks passed"
exit $((failures > 0))
