# Shared by the real-window tests: starts the program on a fresh copy of the demo bench under
# the X server of xvfb-run, presses keys in its window, and watches the simulated libraries'
# call trace. Sourced with the program, the bench tool and the demo folder as arguments.
# Every step waits for a condition, with limits generous enough for a machine busy with other
# work; a step that times out fails with its own message.
set -u
program="$1"
benchtool="$2"
demo="$3"
failures=0
pid=""
window=""
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

workdir="$(mktemp -d)"
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$workdir"' EXIT
cp -R "$demo/." "$workdir/"
export ZORVAFLASH_BENCH="$workdir/bench.ini"
export ZORVAFLASH_SIM_TRACE="$workdir/trace.log"
# The program's history and run lock go to folders of the test's own, never the user's or the
# computer's.
mkdir -p "$workdir/state" && mkdir -m 700 "$workdir/runtime"
export XDG_STATE_HOME="$workdir/state" XDG_RUNTIME_DIR="$workdir/runtime"
export ZORVAFLASH_RUN_LOCK="$workdir/runtime/zorvaflash.lock"
bench() { "$benchtool" --bench "$ZORVAFLASH_BENCH" "$@"; }
calls() { grep -c -E "^($1)( |$)" "$ZORVAFLASH_SIM_TRACE" 2>/dev/null || true; }

# wait_until <seconds> <command...>: polls the condition until it holds or the time is up.
wait_until() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ $SECONDS -ge $deadline ] && return 1
    sleep 0.1
  done
}
calls_reach() { [ "$(calls "$1")" -ge "$2" ]; }
process_ended() { ! kill -0 "$pid" 2>/dev/null; }
# The program's windows on screen: 2 while a menu or a dialog is open over the main window.
visible_windows() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l; }

start_program() {
  (cd "$workdir" && exec "$program") &
  pid=$!
  window="$(timeout 180 xdotool search --sync --name '^Vandrel Firmware update$' | head -n 1)"
  [ -n "$window" ] || { fail "the window did not appear"; exit 1; }
  timeout 30 xdotool windowfocus --sync "$window"
}

# Keys at the pace of a quick typist: a button's mnemonic clicks after a 100 ms press
# animation, and a second press during it would be merged into the first. So a key goes no
# sooner than 250 ms after the one before it; a test that waited for something in between
# has paced its keys already.
last_key_ms=0
now_ms() { date +%s%3N; }
press() {
  local wait_ms=$((last_key_ms + 250 - $(now_ms)))
  [ $wait_ms -gt 0 ] && sleep "0.$(printf '%03d' "$wait_ms")"
  timeout 30 xdotool windowfocus --sync "$window" 2>/dev/null
  xdotool key --delay 250 "$@"
  last_key_ms=$(now_ms)
}
# The same pause before a mouse click or typing that follows a key.
press_pause() {
  local wait_ms=$((last_key_ms + 250 - $(now_ms)))
  [ $wait_ms -gt 0 ] && sleep "0.$(printf '%03d' "$wait_ms")"
  last_key_ms=$(now_ms)
}

# From the readme page: Select All on the device page, on to the update page, Start Upgrade.
start_update() {
  press Return
  press ctrl+a
  press Return
  press Return
  press alt+s
}

# The program must end, and with code 0.
expect_exit_code_zero() {
  wait_until 120 process_ended || fail "the program did not end"
  wait "$pid"
  local status=$?
  [ $status -eq 0 ] || fail "the program ended with code $status"
}
