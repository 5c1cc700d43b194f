#!/usr/bin/env bash
# Termination signals in a real window: outside a run SIGTERM ends the program at once; during
# a run (a logout, say) the device being written is finished, no further device is programmed,
# every selected device is restarted and the run is recorded before the program ends.
source "$(dirname "$0")/window_session.sh"

for device in compact pcie_dual marvo marvo2 marvo_pci; do bench set "$device" program_ms 300 >/dev/null; done
bench unplug light >/dev/null
bench set compact program_ms 6000 >/dev/null

expect_ended_by() {
  wait_until 180 process_ended || fail "the program did not end after $1"
  wait "$pid"
  local status=$?
  [ $status -eq $2 ] || fail "the program ended with code $status after $1, not $2"
}

# Outside a run: at once.
start_program
kill -TERM "$pid"
expect_ended_by "SIGTERM outside a run" 143
[ "$(calls 'cleanup_and_reset|cleanup_and_reset_zorva')" -eq 0 ] || fail "a device was restarted"

# During the first device's programming.
rm -f "$ZORVAFLASH_SIM_TRACE"
start_program
start_update
wait_until 120 calls_reach 'DoProgram|DoProgramZorva' 1 || fail "the run did not start"
kill -TERM "$pid"
expect_ended_by "SIGTERM during a run" 143
[ "$(calls 'DoProgram|DoProgramZorva')" -eq 1 ] || fail "a device was programmed after SIGTERM"
[ "$(calls 'cleanup_and_reset|cleanup_and_reset_zorva')" -eq 5 ] ||
  fail "not every selected device was restarted before the program ended"
python3 - "$XDG_STATE_HOME/zorvaflash/history.sqlite" <<'PY' || fail "the run is not in the history"
import sqlite3, sys
rows = sqlite3.connect(sys.argv[1]).execute("select count(*) from updates").fetchone()[0]
sys.exit(0 if rows == 5 else 1)
PY

[ $failures -eq 0 ] && echo "signals: all checks passed"
exit $failures
