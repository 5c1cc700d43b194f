#!/usr/bin/env bash
# A chosen device swapped in a real window, three devices selected. Before Start Upgrade the list
# is read again and the selection goes with it: nothing is programmed. After Start, while the
# first is written, the third is unplugged and another plugged in at its index: the newcomer is
# never written, the chosen one is recorded as no longer attached. And SIGTERM at the last moment
# before a device's programming call, the process held there by the simulator, prevents that
# call in every one of many runs.
source "$(dirname "$0")/window_session.sh"

for device in compact pcie_dual marvo spare_marvo; do bench set "$device" program_ms 300 >/dev/null; done
for device in marvo2 marvo_pci light; do bench unplug "$device" >/dev/null; done
bench set spare_marvo index 0 >/dev/null
firmware_of() { bench list | awk -v name="$1" '$1 == name { print $5 }'; }
spare_before="$(firmware_of spare_marvo)"
outcome_of() {
  python3 - "$XDG_STATE_HOME/zorvaflash/history.sqlite" "$1" <<'PY'
import sqlite3, sys
rows = sqlite3.connect(sys.argv[1]).execute(
    "select outcome from updates where serial = ? order by id desc limit 1", (sys.argv[2],))
print(next(rows, ("none",))[0])
PY
}

# The swap on the update page, before Start: the list is read again, which drops the selection,
# so Start programs nothing at all.
start_program
press Return
press ctrl+a
press Return
press Return
unloads=$(calls qelUnloadLibrary)
bench unplug marvo >/dev/null
bench plug spare_marvo >/dev/null
wait_until 120 calls_reach qelUnloadLibrary $((unloads + 1)) || fail "the list was not read again"
press alt+s
press Escape
expect_exit_code_zero
[ "$(calls 'DoProgram|DoProgramZorva')" -eq 0 ] || fail "a device was written after a swap before Start"
bench unplug spare_marvo >/dev/null
bench plug marvo >/dev/null
rm -f "$ZORVAFLASH_SIM_TRACE"

# The swap after Start.
bench set compact program_ms 4000 >/dev/null
start_program
start_update
wait_until 120 calls_reach DoProgramZorva 1 || fail "the run did not start"
bench unplug marvo >/dev/null
bench plug spare_marvo >/dev/null
wait_until 300 calls_reach 'cleanup_and_reset|cleanup_and_reset_zorva' 3 ||
  fail "not every selected device was restarted"
wait_until 120 calls_reach qelUnloadLibrary $(($(calls qelUnloadLibrary) + 1)) ||
  fail "the device list was not rebuilt after the run"
[ "$(calls DoProgram)" -eq 0 ] || fail "the device swapped in was written"
# The reads of the devices before the run; the next one is the run's own read after a change.
reads_before_run="$(sed '/^DoProgramZorva/q' "$ZORVAFLASH_SIM_TRACE" | grep -c '^qelInitializeLibrary')"
[ "$(calls DoProgramZorva)" -eq 2 ] || fail "the two devices still attached were not both written"
[ "$(firmware_of spare_marvo)" = "$spare_before" ] || fail "the newcomer's firmware changed"
[ "$(outcome_of 310552)" = not-attached ] || fail "the swapped device is recorded as $(outcome_of 310552)"
press Escape
expect_exit_code_zero
bench unplug spare_marvo >/dev/null
bench plug marvo >/dev/null
bench set compact program_ms 300 >/dev/null

# SIGTERM while the process is held: on odd runs as the third device's package is selected, on
# even runs where the devices are read again before the second device's call, after an unrelated
# device was plugged in while the first was written.
process_stopped() { [ "$(awk '{ print $3 }' "/proc/$pid/stat" 2>/dev/null)" = T ]; }
bench set compact program_ms 1500 >/dev/null
for run in $(seq 8); do
  rm -f "$ZORVAFLASH_SIM_TRACE"
  held_device=310552 written_before=2
  export ZORVAFLASH_SIM_STOP_AT='SetFilename#1'
  if [ $((run % 2)) -eq 0 ]; then
    held_device=208841 written_before=1
    ZORVAFLASH_SIM_STOP_AT="qelInitializeLibrary#$((reads_before_run + 1))"
  fi
  start_program
  unset ZORVAFLASH_SIM_STOP_AT
  start_update
  if [ $held_device = 208841 ]; then
    wait_until 120 calls_reach DoProgramZorva 1 || fail "run $run did not start"
    bench plug light >/dev/null
  fi
  if ! wait_until 120 process_stopped; then
    fail "run $run was never held"
    kill -KILL "$pid"
    wait "$pid"
    continue
  fi
  kill -TERM "$pid"
  kill -CONT "$pid"
  wait_until 180 process_ended || fail "run $run: the program did not end after SIGTERM"
  wait "$pid"
  status=$?
  bench unplug light >/dev/null
  [ $status -eq 143 ] || fail "run $run: the program ended with $status, not 143"
  [ "$(calls 'DoProgram|DoProgramZorva')" -eq $written_before ] ||
    fail "run $run: a call after the stop was made"
  [ "$(calls 'cleanup_and_reset|cleanup_and_reset_zorva')" -eq 3 ] ||
    fail "run $run: not every selected device was restarted"
  [ "$(outcome_of $held_device)" = stopped ] ||
    fail "run $run: the held device is recorded as $(outcome_of $held_device)"
done
pid=""

[ $failures -eq 0 ] && echo "swap: all checks passed"
exit $failures
