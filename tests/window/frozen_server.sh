#!/usr/bin/env bash
# The wizard recording to a line's PostgreSQL server whose processes stop answering (SIGSTOP):
# frozen in the middle of a run, and before the program starts. The window appears, the runs go
# on, and the close box during a run, Close and the close box at the results page, Ctrl+C during
# a run and Escape before any run each end the program within moments of the run's end, saying
# where the rows wait; once the server answers again, the next start sends them, each device's
# row once.
source "$(dirname "$0")/window_session.sh"
source "$(dirname "$0")/../process/line_server.sh"
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; stop_line_server; rm -rf "$workdir"' EXIT

start_line_server "$workdir"
# A bench PC's user as the README sets one up: the password in ~/.pgpass, the store and the
# bench's name in the user's settings file; no system-wide settings of the machine's.
export HOME="$workdir/home" XDG_CONFIG_HOME="$workdir/home/.config" XDG_CONFIG_DIRS="$workdir/xdg"
mkdir -p "$XDG_CONFIG_HOME/Vandrel" "$XDG_CONFIG_DIRS"
printf '%s\n' "127.0.0.1:$port:zorvaflash:flasher:line-secret-7" >"$HOME/.pgpass"
chmod 600 "$HOME/.pgpass"
printf '[history]\ndatabase=%s\n[bench]\nname=station-w\n' "$store" >"$XDG_CONFIG_HOME/Vandrel/zorvaflash.conf"
journal="$XDG_STATE_HOME/zorvaflash/journal"
on_server() { db=zorvaflash psql_admin "$1" 2>/dev/null; }

# Every run programs the same five devices from a fresh bench, and succeeds.
bench unplug light >/dev/null
for device in compact pcie_dual marvo marvo2 marvo_pci; do bench set "$device" program_ms 300 >/dev/null; done
cp "$ZORVAFLASH_BENCH" "$workdir/bench.fresh"
serials="104217 208841 310552 312907 315260"
restarts='cleanup_and_reset|cleanup_and_reset_zorva'

# One start of the program, its stderr in $workdir/<name>.err.
start_session() {
  rm -f "$ZORVAFLASH_SIM_TRACE"
  cp "$workdir/bench.fresh" "$ZORVAFLASH_BENCH"
  start_program 2>"$workdir/$1.err"
}
run_ended() { calls_reach "$restarts" 5; }
# Start Upgrade, then until the run has ended and the device list is rebuilt after it.
run_update() {
  start_update
  wait_until 300 run_ended || fail "not every device was restarted"
  wait_until 120 calls_reach qelUnloadLibrary 2 || fail "the device list was not rebuilt after the run"
}
# The program ends within a minute of the run's end (a hang is the fault; it takes a few seconds)
# with code 0 (or $2), and says where the rows wait, in its own words only.
ends_saying_where_rows_wait() {
  local name="$1" expected="${2:-0}" since=$SECONDS
  if wait_until 60 process_ended; then
    wait "$pid"
    local status=$?
    [ $status -eq "$expected" ] || fail "$name: the program ended with code $status, not $expected"
    echo "$name: ended $((SECONDS - since)) s after the run's end or the close"
  else
    fail "$name: the program still runs a minute after the run's end"
    kill -KILL "$pid"
    wait "$pid" 2>/dev/null
  fi
  pid=""
  grep -q "waits in $journal" "$workdir/$name.err" ||
    fail "$name: the program did not say where the rows wait: $(cat "$workdir/$name.err")"
  ! grep -q -e QSql -e QPSQL -e FATAL -e 'WARNING:' "$workdir/$name.err" ||
    fail "$name: driver text on stderr: $(cat "$workdir/$name.err")"
}

# 1. The server stops answering in the middle of a run whose start it has taken, and the close box
# is used during the run: the window stays until the run has ended, then the program ends.
start_session frozen_during_run
bench set compact program_ms 8000 >/dev/null
start_update
run_on_server() { [ "$(on_server "SELECT COUNT(*) FROM runs WHERE bench = 'station-w'")" = 1 ]; }
wait_until 120 run_on_server || fail "the run's start did not reach the server: $(cat "$workdir/frozen_during_run.err")"
freeze_line_server
run_ended && fail "the run ended before the server was frozen: the test needs a longer first device"
python3 "$(dirname "$0")/close_request.py" "$window" || fail "could not ask the window to close"
wait_until 300 run_ended || fail "the run did not restart every device"
ends_saying_where_rows_wait frozen_during_run
ls "$journal"/* >/dev/null 2>&1 || fail "the run's rows do not wait in the journal"

# 2. Frozen before the program starts, with rows waiting: the first connection, at the start,
# gets no answer. The window appears all the same, a run goes on, and Close at the end ends it.
start_session frozen_at_start
run_update
press Return # Close, the default button after a success
ends_saying_where_rows_wait frozen_at_start

# 3. The close box at the results page.
start_session closed_at_results
run_update
python3 "$(dirname "$0")/close_request.py" "$window" || fail "could not ask the window to close"
ends_saying_where_rows_wait closed_at_results

# 4. Ctrl+C during a run: the device being written is finished and every device restarted, then
# the program ends as the signal asks.
start_session interrupted
bench set compact program_ms 4000 >/dev/null
start_update
wait_until 120 calls_reach 'DoProgram|DoProgramZorva' 1 || fail "the run did not start"
kill -INT "$pid"
wait_until 300 run_ended || fail "the run did not restart every device after Ctrl+C"
ends_saying_where_rows_wait interrupted 130

# 5. Escape before any run, while the start's connection gets no answer.
start_session closed_at_once
press Escape
ends_saying_where_rows_wait closed_at_once

# 6. The server answers again: the next start sends what waited, and the journal empties.
thaw_line_server
start_session thawed
journal_empty() { ! ls "$journal"/* >/dev/null 2>&1; }
wait_until 120 journal_empty || fail "the waiting rows were not sent: $(ls "$journal")"
press Escape
expect_exit_code_zero
pid=""
[ "$(on_server "SELECT state || ' ' || COUNT(*) FROM runs WHERE bench = 'station-w' GROUP BY state")" = "completed 4" ] ||
  fail "the server does not hold the four runs, completed: $(on_server "SELECT * FROM runs")"
# Run by run, each device once: all five updated, and after Ctrl+C the first alone.
expected="$(for run in 1 2 3 4; do
  for serial in $serials; do
    outcome=updated
    [ $run -eq 4 ] && [ "$serial" != 104217 ] && outcome=stopped
    echo "$run $serial $outcome 1"
  done
done)"
rows="$(on_server "SELECT DENSE_RANK() OVER (ORDER BY run) || ' ' || serial || ' ' || COALESCE(outcome, '-') || ' ' || COUNT(*) FROM updates GROUP BY run, serial, outcome ORDER BY run, serial")"
[ "$rows" = "$expected" ] || fail "each run's device rows once: $rows"

[ $failures -eq 0 ] && echo "frozen server: all checks passed"
exit $failures
