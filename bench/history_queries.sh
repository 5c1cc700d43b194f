#!/usr/bin/env bash
# The history command's queries over a large SQLite history against the same questions asked
# of sqlite3 directly (for --latest and --summary the very statement the command runs): seconds
# and peak memory of each (median of 3), and of the process start
# alone. Usage: bench/history_queries.sh BUILD_DIR [ROWS]   (BUILD_DIR holds bin/zorvaflash-update
# and bin/history_writer, which makes the schema as the program does; HISTORY_WRITER names
# another)
set -eu
build="$1"
rows="${2:-1000000}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
db="$work/history.sqlite"
export XDG_STATE_HOME="$work/state" ZORVAFLASH_HISTORY="$db" LC_ALL=C.UTF-8 TZ=UTC

"${HISTORY_WRITER:-$build/bin/history_writer}" "$db" "$work/journal" seed 1 1 >/dev/null
runs=$(((rows + 5) / 6))
# Runs of six devices from four benches every 15 seconds; serials come back (retries), one
# update in twenty fails, the firmware is 1.9.2 or 1.10.0.
sqlite3 "$db" <<SQL
DELETE FROM updates; DELETE FROM runs;
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < $runs - 1)
INSERT INTO runs (started, folder, state, uuid, bench)
SELECT strftime('%Y-%m-%dT%H:%M:%SZ', 1798761600 + i * 15, 'unixepoch'), '/firmware',
       'completed', 'run-' || i, 'bench-' || (i % 4) FROM n;
WITH RECURSIVE p(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM p WHERE i < 5)
INSERT INTO updates (run, position, time, folder, device, serial, device_index, driver,
                     firmware_before, package, outcome, library_code, firmware_after, seq)
SELECT r.id, p.i, r.started, '/firmware',
       CASE p.i % 2 WHEN 0 THEN 'Vandrel Marvo' ELSE 'Vandrel Compact' END,
       CAST((r.id * 7 + p.i * 104729) % 200000 AS TEXT), p.i, 'tolmu', '1.8.40', 'marvo',
       CASE WHEN (r.id + p.i) % 20 = 0 THEN 'programming-failed' ELSE 'updated' END,
       CASE WHEN (r.id + p.i) % 20 = 0 THEN 3 ELSE 0 END,
       CASE WHEN (r.id + p.i) % 20 = 0 THEN NULL WHEN r.id % 3 = 0 THEN '1.9.2' ELSE '1.10.0' END, 1
FROM runs r, p ORDER BY r.id, p.i;
SQL
echo "rows: $(sqlite3 "$db" 'SELECT COUNT(*) FROM updates')"
day="$(sqlite3 "$db" "SELECT date(MAX(time)) FROM updates")"

# Median seconds and peak RSS (MiB) of three runs of the command.
measure() {
  local out
  for _ in 1 2 3; do
    /usr/bin/time -f '%e %M' -o "$work/time" "$@" >/dev/null 2>"$work/err" || { cat "$work/err"; exit 1; }
    cat "$work/time"
  done | sort -n | sed -n 2p | awk '{ printf "%6.2f s %7.1f MiB", $1, $2 / 1024 }'
}
row() {  # name, then the command's arguments; the sqlite3 statement in $sql
  printf '| %-34s | %s | %s |\n' "$1" "$(measure "$build/bin/zorvaflash-update" history "${@:2}")" \
    "$(measure sqlite3 ${mode:-} "$db" "$sql")"
}
cols="u.time, r.bench, u.device, u.serial, u.device_index, u.firmware_before, u.firmware_after,
      u.outcome, u.library_code, u.package, u.folder, r.uuid"
echo "| query | zorvaflash-update | sqlite3 |"
echo "|---|---|---|"
sql="SELECT 1" row "process start (--serial none)" --serial none
sql="SELECT $cols FROM updates u JOIN runs r ON r.id = u.run ORDER BY u.id DESC" row "everything as text" 
sql="SELECT $cols FROM updates u JOIN runs r ON r.id = u.run ORDER BY u.id DESC" mode=-json row "everything as --json" --json
sql="SELECT $cols FROM updates u JOIN runs r ON r.id = u.run ORDER BY u.id DESC" mode=-csv row "everything as --csv" --csv
sql="SELECT $cols FROM updates u JOIN runs r ON r.id = u.run WHERE u.outcome IN
     ('missing-after-restart', 'programming-failed', 'interrupted') AND u.time >= '${day}T00:00:00Z'
     ORDER BY u.id DESC" row "failed today (--outcome --since)" --outcome failed --since "$day"
# The statement the command runs (with no value to bind), as its trace names it.
statement() {
  QT_LOGGING_RULES="zorvaflash.history.debug=true" QT_MESSAGE_PATTERN="%{message}" \
    "$build/bin/zorvaflash-update" history "$@" 2>&1 >/dev/null | sed -n 's/^reading: //p' | tail -1
}
sql="$(statement --latest --firmware-below 1.10)" row "--latest --firmware-below 1.10" --latest --firmware-below 1.10
sql="$(statement --summary --by hour)" row "--summary --by hour" --summary --by hour
sql="$(statement --summary --by bench)" row "--summary --by bench" --summary --by bench
