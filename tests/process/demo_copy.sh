# Sourced by the process tests that run zorvaflash-update over a copy of the demo ($demo): a
# scratch folder removed at exit, with the copy in $scratch/fw and the program's state, runtime
# folder and run lock (this test's own, so that parallel sessions do not meet); fail() counts
# the failures.
scratch="$(mktemp -d)"
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cp -R "$demo/." "$scratch/fw"
export ZORVAFLASH_BENCH="$scratch/fw/bench.ini" XDG_STATE_HOME="$scratch/state"
export XDG_RUNTIME_DIR="$scratch/run" LC_ALL=C.UTF-8 LANGUAGE=
export ZORVAFLASH_RUN_LOCK="$scratch/run.lock"
# A terminal that can redraw a line, whatever the caller's is.
export TERM=xterm
mkdir -m 700 "$XDG_RUNTIME_DIR"

# The outcome stored last for serial $1 in the history file, or "none".
history_rows() {
  python3 - "$XDG_STATE_HOME/zorvaflash/history.sqlite" "$1" <<'PY'
import sqlite3, sys
rows = sqlite3.connect(sys.argv[1]).execute(
    "select outcome from updates where serial = ? order by id desc limit 1", (sys.argv[2],))
print(next(rows, ("none",))[0])
PY
}
