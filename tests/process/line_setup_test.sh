#!/usr/bin/env bash
# A production line set up as the README's "Setting up a line" says, on a PostgreSQL server this
# test starts itself (TCP on the loopback, a password in each bench's ~/.pgpass, the shared
# settings file in a system folder of its own): two benches' rows arrive under their names and
# `history --check` says so; a password in any form of the address is refused and never printed;
# a missing database or role is named; an outage leaves no driver text on stderr; and a server
# whose processes stop answering (SIGSTOP) holds neither `update` nor `watch` after Ctrl+C.
set -u
program="$1"
bench_tool="$2"
demo="$3"
source "$(dirname "${BASH_SOURCE[0]}")/demo_copy.sh"
source "$(dirname "${BASH_SOURCE[0]}")/line_server.sh"
trap 'stop_line_server; kill $(jobs -p) 2>/dev/null; rm -rf "$scratch"' EXIT
bench() { "$bench_tool" --bench "$ZORVAFLASH_BENCH" "$@" >/dev/null; }
wait_for() {
  for _ in $(seq 600); do grep -q -- "$2" "$1" 2>/dev/null && return 0; sleep 0.1; done
  fail "never saw '$2' in $1:"; cat "$1"; return 1
}
# Unplugs the spare device and plugs it in again once watch has seen it go.
replug() {
  local gone; gone=$(( $(grep -c '"event":"unplugged"' "$scratch/watch.out") + 1 ))
  bench unplug spare_marvo
  for _ in $(seq 600); do [ "$(grep -c '"event":"unplugged"' "$scratch/watch.out")" -ge $gone ] && break; sleep 0.1; done
  bench plug spare_marvo
}
# Waits until watch's JSON has this many run summaries.
summaries() {
  for _ in $(seq 600); do [ "$(grep -c '"event":"summary"' "$1")" -ge "$2" ] && return 0; sleep 0.1; done
  fail "never saw $2 summaries in $1"; return 1
}
# Waits (at most a minute: a hang is the fault) for the process to end; its status, or 255.
ends_within_a_minute() {
  for _ in $(seq 600); do kill -0 "$1" 2>/dev/null || { wait "$1"; return $?; }; sleep 0.1; done
  thaw_line_server
  kill -KILL "$1"; wait "$1" 2>/dev/null; return 255
}
for device in compact pcie_dual marvo marvo2 marvo_pci light spare_marvo; do
  bench set "$device" program_ms 100
done

# --- the server: initdb, then the README's steps 1 to 5 ---
start_line_server "$scratch"

# --- each bench PC: the password file, the shared settings file, its own name ---
export XDG_CONFIG_DIRS="$scratch/etc/xdg"
mkdir -p "$XDG_CONFIG_DIRS/Vandrel"
printf '[history]\ndatabase=%s\n' "$store" >"$XDG_CONFIG_DIRS/Vandrel/zorvaflash.conf"
# A bench PC's user: its home, settings and state (one process: `env` is replaced by it).
bench_user() {
  echo "HOME=$scratch/home-$1 XDG_CONFIG_HOME=$scratch/home-$1/.config XDG_STATE_HOME=$scratch/home-$1/state"
}
as_bench() {
  local name="$1"; shift
  # shellcheck disable=SC2046 # split on purpose
  env $(bench_user "$name") "$@"
}
for name in a b; do
  mkdir -p "$scratch/home-$name/.config/Vandrel"
  printf '%s\n' "127.0.0.1:$port:zorvaflash:flasher:line-secret-7" >"$scratch/home-$name/.pgpass"
  chmod 600 "$scratch/home-$name/.pgpass"
  printf '[bench]\nname=station-%s\n' "$name" >"$scratch/home-$name/.config/Vandrel/zorvaflash.conf"
done

# The check at the end of the setup, then a run on each bench.
for name in a b; do
  as_bench $name "$program" history --check >"$scratch/check" 2>"$scratch/check.err"
  status=$?
  [ $status -eq 0 ] || fail "--check on bench $name exited $status: $(cat "$scratch/check" "$scratch/check.err")"
  grep -q "^Store: postgresql://flasher@127.0.0.1:$port/zorvaflash?sslmode=disable (from $XDG_CONFIG_DIRS/Vandrel/zorvaflash.conf" "$scratch/check" ||
    fail "--check names the store: $(cat "$scratch/check")"
  grep -q "^Bench: station-$name (from $scratch/home-$name/.config/Vandrel/zorvaflash.conf" "$scratch/check" ||
    fail "--check names the bench: $(cat "$scratch/check")"
  grep -q "takes a write" "$scratch/check" || fail "--check wrote: $(cat "$scratch/check")"
  as_bench $name timeout 120 "$program" --folder "$scratch/fw" update 310552 --yes >/dev/null 2>"$scratch/update.err" ||
    fail "update on bench $name: $(cat "$scratch/update.err")"
done
db=zorvaflash
rows="$(psql_admin "SELECT r.bench || ' ' || u.serial || ' ' || u.outcome FROM updates u JOIN runs r ON r.id = u.run ORDER BY 1")"
# The second bench finds the simulated device updated already.
[ "$rows" = "$(printf 'station-a 310552 updated\nstation-b 310552 version-unchanged')" ] ||
  fail "the benches' rows under their names: $rows"
[ "$(psql_admin "SELECT COUNT(*) FROM runs WHERE bench = 'check'")" = 0 ] || fail "--check left its row"

# --- what --check and the commands say when something is wrong; never a password ---
check_fails() {  # expected words, then the environment's changes
  local words="$1"; shift
  env HOME="$scratch/home-a" XDG_CONFIG_HOME="$scratch/home-a/.config" \
    XDG_STATE_HOME="$scratch/home-a/state" "$@" "$program" history --check >"$scratch/check" 2>&1
  status=$?
  [ $status -eq "${expected:-1}" ] || fail "--check with $* exited $status: $(cat "$scratch/check")"
  grep -q -- "$words" "$scratch/check" || fail "--check with $* does not say '$words': $(cat "$scratch/check")"
  ! grep -q -e secret -e QSql -e FATAL "$scratch/check" || fail "--check with $* printed: $(cat "$scratch/check")"
}
base="postgresql://flasher@127.0.0.1:$port"
for address in "postgresql://flasher:secret@127.0.0.1:$port/zorvaflash" \
  "$base/zorvaflash?password=secret" "$base/zorvaflash?sslmode=disable%20password=secret" \
  "$base/zorvaflash?sslmode=prefer;password=secret" "host=127.0.0.1 port=$port password=secret" \
  "host=127.0.0.1 dbname='zorvaflash password=secret'"; do
  check_fails "holds a password" ZORVAFLASH_HISTORY="$address"
  # (a state folder of its own: these runs are not the line's)
  ZORVAFLASH_HISTORY="$address" XDG_STATE_HOME="$scratch/refused" timeout 120 "$program" \
    --folder "$scratch/fw" update 310552 --yes >"$scratch/out" 2>&1
  ! grep -q secret "$scratch/out" || fail "update printed the password of $address: $(cat "$scratch/out")"
done
# (a password file for any database: the README's names the line's only)
printf '%s\n' "127.0.0.1:$port:*:flasher:line-secret-7" >"$scratch/pgpass-any"
chmod 600 "$scratch/pgpass-any"
check_fails "the database does not exist" ZORVAFLASH_HISTORY="$base/no_such_db?sslmode=disable" \
  PGPASSFILE="$scratch/pgpass-any"
check_fails "does not let this user in" ZORVAFLASH_HISTORY="postgresql://nobody_here@127.0.0.1:$port/zorvaflash?sslmode=disable"
check_fails "asks for a password" PGPASSFILE=/dev/null
# A bench name in the shared file would name every PC alike: said, though not a failure.
printf '[history]\ndatabase=%s\n[bench]\nname=everyone\n' "$store" >"$scratch/etc/xdg/Vandrel/zorvaflash.conf"
expected=0 check_fails "Note: the bench name comes from a system-wide file" XDG_CONFIG_HOME="$scratch/none"
printf '[history]\ndatabase=%s\n' "$store" >"$scratch/etc/xdg/Vandrel/zorvaflash.conf"

# Its programming fails, so that watch programs it at every plug (an update would be left alone
# when it comes back from its restart); a failed run is recorded all the same.
bench set spare_marvo result 3
# --- watch across an outage: it names its store and bench, and stderr holds only its own words ---
# shellcheck disable=SC2046 # split on purpose
env $(bench_user a) "$program" --folder "$scratch/fw" watch --json >"$scratch/watch.out" 2>"$scratch/watch.err" &
pid=$!
wait_for "$scratch/watch.err" "recording to postgresql://flasher@127.0.0.1:$port/zorvaflash?sslmode=disable as bench station-a"
wait_for "$scratch/watch.out" '"event":"waiting"'
bench plug spare_marvo
summaries "$scratch/watch.out" 1
pg_ctl stop -m fast
replug
summaries "$scratch/watch.out" 2
wait_for "$scratch/watch.err" "cannot be written"
pg_ctl start
replug
summaries "$scratch/watch.out" 3
for _ in $(seq 600); do
  [ "$(psql_admin "SELECT COUNT(*) FROM runs r WHERE bench = 'station-a'" 2>/dev/null)" = 4 ] && break; sleep 0.1
done
# The first update, then watch's three runs.
[ "$(psql_admin "SELECT COUNT(*) FROM runs r WHERE bench = 'station-a'")" = 4 ] ||
  fail "the runs across the outage did not all arrive: $(psql_admin "SELECT * FROM runs")"
kill -INT $pid
ends_within_a_minute $pid
grep -q "cannot be written" "$scratch/watch.err" || fail "watch did not say the store was away: $(cat "$scratch/watch.err")"
! grep -q -e QSql -e QPSQL -e FATAL -e 'WARNING:' -e 'terminating connection' -e 'zorvaflash\.' "$scratch/watch.err" ||
  fail "driver text or a category on watch's stderr: $(cat "$scratch/watch.err")"

# --- a frozen server: every process of it stopped ---
# shellcheck disable=SC2046 # split on purpose
env $(bench_user b) "$program" --folder "$scratch/fw" watch --json >"$scratch/watch.out" 2>"$scratch/watch.err" &
pid=$!
wait_for "$scratch/watch.out" '"event":"waiting"'
replug
summaries "$scratch/watch.out" 1
freeze_line_server
replug
summaries "$scratch/watch.out" 2
kill -INT $pid
ends_within_a_minute $pid
status=$?
[ $status -eq 130 ] || fail "watch on a frozen server ended with $status, not 130: $(cat "$scratch/watch.err")"
grep -q "waits in" "$scratch/watch.err" || fail "watch did not say where the rows wait: $(cat "$scratch/watch.err")"

# shellcheck disable=SC2046 # split on purpose
env $(bench_user b) "$program" --folder "$scratch/fw" update --all --yes --json >"$scratch/update.out" 2>&1 &
pid=$!
wait_for "$scratch/update.out" '"event":"device-started"'
kill -INT $pid
ends_within_a_minute $pid
status=$?
[ $status -eq 130 ] || fail "Ctrl+C on update with a frozen server ended with $status: $(cat "$scratch/update.out")"
# shellcheck disable=SC2046 # split on purpose
env $(bench_user b) "$program" --folder "$scratch/fw" update 310552 --yes >"$scratch/update.out" 2>&1 &
pid=$!
ends_within_a_minute $pid || fail "update to its end with a frozen server: $(cat "$scratch/update.out")"
thaw_line_server

# Once the server answers again, what waited arrives.
as_bench b "$program" history --check >"$scratch/check" 2>&1 || true
for _ in $(seq 3); do as_bench b "$program" history --limit 1 >/dev/null 2>&1; done
as_bench b "$program" history --check >"$scratch/check" 2>&1 ||
  fail "--check after the freeze: $(cat "$scratch/check")"
pg_ctl stop -m fast
[ $failures -eq 0 ] && echo "line setup: all passed"
exit $((failures > 0))
