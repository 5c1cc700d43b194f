#!/usr/bin/env bash
# zorvaflash-update over the simulated bench when a chosen device is swapped: while the question
# waits (on a terminal) and while another of three devices is written, the device swapped in is
# never written and the chosen one is reported as no longer attached; swapped back, the chosen
# one is written. And a stop signal at the last moment before a programming call, held there by
# the simulator, prevents that call in every one of many runs.
set -u
program="$1"
bench_tool="$2"
demo="$3"
source "$(dirname "${BASH_SOURCE[0]}")/demo_copy.sh"
bench() { "$bench_tool" --bench "$ZORVAFLASH_BENCH" "$@" >/dev/null; }
firmware_of() { "$bench_tool" --bench "$ZORVAFLASH_BENCH" list | awk -v name="$1" '$1 == name { print $5 }'; }
for device in compact pcie_dual marvo spare_marvo; do bench set "$device" program_ms 200; done
# The newcomer takes the chosen Marvo's index when it is plugged in.
bench set spare_marvo index 0
spare_before="$(firmware_of spare_marvo)"

# Runs the command on a terminal; when the question is shown, the bench tool is run with each
# argument (split on blanks), then the answer is typed. Prints the whole output and the exit code.
ask_on_terminal() {
  local serials="$1" before=()
  shift
  for action in "$@"; do before+=(--before "$action"); done
  # shellcheck disable=SC2086
  python3 "$(dirname "${BASH_SOURCE[0]}")/answer_on_pty.py" --answer y --bench-tool "$bench_tool" \
    "${before[@]}" -- "$program" --folder "$scratch/fw" update $serials
}
restore_bench() {
  bench unplug spare_marvo
  bench plug marvo
}

# While the question waits: the Marvo is swapped for another; the device before it is written,
# the Marvo is not, nor the newcomer.
ask_on_terminal "104217 310552" "unplug marvo" "plug spare_marvo" >"$scratch/asked"
grep -q '^exit 1' "$scratch/asked" || fail "a swap during the question did not exit 1: $(cat "$scratch/asked")"
grep -q 'serial 310977' "$scratch/asked" && fail "the device swapped in during the question was written"
grep -q '310552.*not programmed: it is no longer attached at index 0' "$scratch/asked" ||
  fail "the Marvo after a swap during the question: $(cat "$scratch/asked")"
grep -Eq '104217 .* (updated|programmed; reports)' "$scratch/asked" ||
  fail "the device before the swapped one was not written: $(cat "$scratch/asked")"
[ "$(firmware_of spare_marvo)" = "$spare_before" ] || fail "the newcomer's firmware changed"
restore_bench

# Swapped and swapped back while the question waits: the same Marvo at its index is written.
ask_on_terminal "104217 310552" "unplug marvo" "plug spare_marvo" "unplug spare_marvo" "plug marvo" \
  >"$scratch/back"
grep -q '^exit 0' "$scratch/back" || fail "a swap back did not exit 0: $(cat "$scratch/back")"
grep -Eq '310552 .* updated' "$scratch/back" || fail "the Marvo back at its index was not written: $(cat "$scratch/back")"

# Three devices: the swap comes while the first is written; the second is written, the third
# (the swapped one) is not.
bench set compact program_ms 3000
ZORVAFLASH_SIM_TRACE="$scratch/three.trace" \
  timeout 120 "$program" --folder "$scratch/fw" update 104217 208841 310552 --yes >"$scratch/three" 2>&1 &
pid=$!
for _ in $(seq 600); do grep -q '^DoProgramZorva' "$scratch/three.trace" 2>/dev/null && break; sleep 0.1; done
bench unplug marvo
bench plug spare_marvo
wait $pid
status=$?
[ $status -eq 1 ] || fail "three devices with a swap exited with $status, not 1: $(cat "$scratch/three")"
grep -q 'serial 310977' "$scratch/three" && fail "the device swapped in was written: $(cat "$scratch/three")"
grep -q '^DoProgram ' "$scratch/three.trace" && fail "the older family's library was asked to write"
grep -q '310552.*not programmed: it is no longer attached at index 0' "$scratch/three" ||
  fail "the third device's result: $(cat "$scratch/three")"
grep -Eq '208841 .* (updated|programmed; reports)' "$scratch/three" ||
  fail "the second device was not written: $(cat "$scratch/three")"
[ "$(firmware_of spare_marvo)" = "$spare_before" ] || fail "the newcomer's firmware changed"
restore_bench
bench set compact program_ms 200

# A stop at the last moment before the second device's programming call: the simulator stops
# the whole process at the last library call before it, SIGTERM is sent, and the process is let
# go. The call is never made. Held either where the package of the second device (the only one
# of the older family) is selected, or, after an unrelated device was unplugged while the first
# was written, where the devices are read again before the second device's call.
process_stopped() { [ "$(awk '{ print $3 }' "/proc/$1/stat" 2>/dev/null)" = T ]; }
stop_at_the_last_moment() {
  local run=$1 hold=$2 change=$3 trace="$scratch/stop.trace"
  rm -f "$trace"
  ZORVAFLASH_SIM_STOP_AT="$hold" ZORVAFLASH_SIM_TRACE="$trace" \
    "$program" --folder "$scratch/fw" update 104217 310552 --yes >"$scratch/stop" 2>&1 &
  pid=$!
  if [ "$change" = yes ]; then
    for _ in $(seq 600); do grep -q '^DoProgramZorva' "$trace" 2>/dev/null && break; sleep 0.05; done
    bench unplug light
  fi
  for _ in $(seq 1200); do process_stopped $pid && break; sleep 0.05; done
  if ! process_stopped $pid; then
    fail "run $run ($hold) was never held: $(cat "$scratch/stop")"
    kill -KILL $pid
    wait $pid
    return
  fi
  kill -TERM $pid
  kill -CONT $pid
  wait $pid
  local status=$?
  [ "$change" = yes ] && bench plug light
  [ $status -eq 130 ] || fail "run $run ($hold): a stop exited with $status, not 130: $(cat "$scratch/stop")"
  grep -q '^DoProgram ' "$trace" && fail "run $run ($hold): the call after the stop was made"
  grep -q '310552.*not programmed: the update was stopped' "$scratch/stop" ||
    fail "run $run ($hold): the held device's result: $(cat "$scratch/stop")"
  grep -q '^cleanup_and_reset 0' "$trace" || fail "run $run ($hold): the held device was not restarted"
}
for run in $(seq 15); do stop_at_the_last_moment "$run" 'SetFilename#1' no; done
bench set compact program_ms 1000
for run in $(seq 10); do stop_at_the_last_moment "$run" 'qelInitializeLibrary#2' yes; done
bench set compact program_ms 200

[ $failures -eq 0 ] && echo "all device swap and stop checks passed"
exit $((failures > 0))
