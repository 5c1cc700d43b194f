#!/usr/bin/env bash
# zorvaflash-update as a real process over the simulated bench: list, update with its exit codes
# and JSON, the refusal without --yes, Ctrl+C during programming, a run killed part-way, the
# production loop with a device plugged in by zorvaflash-bench and plugged again, a device swapped
# during a run and during the question, a lock that cannot be used, a folder that does not match
# its release list, a folder named in Latin-1;
# its manners (results on stdout, the rest on stderr, a terminal's live line, hostile names,
# quiet and verbose, German), and a reader that goes away or never reads.
set -u
program="$1"
bench_tool="$2"
demo="$3"
source "$(dirname "${BASH_SOURCE[0]}")/demo_copy.sh"
bench() { "$bench_tool" --bench "$ZORVAFLASH_BENCH" "$@" >/dev/null; }
update() { timeout 120 "$program" --folder "$scratch/fw" "$@"; }
# Waits until the file holds the pattern (the process writing it runs meanwhile).
wait_for() {
  for _ in $(seq 600); do grep -q -- "$2" "$1" 2>/dev/null && return 0; sleep 0.1; done
  fail "never saw '$2' in $1:"; cat "$1"; return 1
}
# Waits until the file holds the pattern on at least this many lines.
wait_for_count() {
  for _ in $(seq 600); do [ "$(grep -c -- "$2" "$1" 2>/dev/null)" -ge "$3" ] && return 0; sleep 0.1; done
  fail "never saw '$2' $3 times in $1:"; cat "$1"; return 1
}
for device in compact pcie_dual marvo marvo2 marvo_pci light spare_marvo; do
  bench set "$device" program_ms 200
done

# list: every device with the package that fits it; JSON with stable fields.
out="$(update list)" || fail "list exited with $?"
[ "$(grep -c Vandrel <<<"$out")" -eq 6 ] || fail "list did not show six devices: $out"
grep -q '120388.*(none)' <<<"$out" || fail "the device without a package is not marked: $out"
out="$(update list --json)"
grep -q '"driver":"tolmu","event":"device","firmware":"1.8.40","index":0,"name":"Vandrel Marvo","package":"marvo","schema":1,"serial":"310552"' <<<"$out" ||
  fail "list --json: $out"
# Every JSON line is an object with the schema's version and the time it was written; a device
# not yet written has no package or library code in its device-started event.
check_json() {
  python3 - "$1" <<'PY' || fail "JSON events of $1: $(cat "$1")"
import json, sys, datetime
for line in open(sys.argv[1]):
    event = json.loads(line)
    assert event["schema"] == 1, line
    datetime.datetime.strptime(event["time"], "%Y-%m-%dT%H:%M:%S.%fZ")
    if event["event"] == "device-started":
        assert not {"package", "library_code", "outcome"} & event.keys(), line
PY
}
update list --json >"$scratch/list.json" && check_json "$scratch/list.json"

# Usage errors and refusals change nothing.
for arguments in "" "flash" "update" "update --all 104217" "list --yes" "watch 1"; do
  # shellcheck disable=SC2086 # split on purpose
  update $arguments >/dev/null 2>&1
  status=$?
  [ $status -eq 2 ] || fail "'$arguments' exited with $status, not 2"
done
# Refusals and errors go to stderr only: stdout stays for results.
update update --all </dev/null >"$scratch/out" 2>"$scratch/err"
[ $? -eq 2 ] || fail "update without a terminal and without --yes did not exit 2"
[ -s "$scratch/out" ] && fail "the refusal went to stdout: $(cat "$scratch/out")"
grep -q -- '--yes' "$scratch/err" || fail "the refusal does not say --yes: $(cat "$scratch/err")"
update update 999999 -y >"$scratch/out" 2>"$scratch/err"
[ $? -eq 4 ] || fail "an unknown serial did not exit 4"
[ -s "$scratch/out" ] && fail "an unknown serial was reported on stdout: $(cat "$scratch/out")"
grep -q 'No attached device has the serial 999999' "$scratch/err" || fail "unknown serial: $(cat "$scratch/err")"
# Options: --help-all is help, an unknown option is one clear message.
for option in --help --help-all -h; do
  out="$(update "$option" 2>/dev/null)" || fail "$option exited with $?"
  grep -q -- '--quiet' <<<"$out" || fail "$option does not list --quiet: $out"
done
update -Z list >/dev/null 2>"$scratch/err"
[ $? -eq 2 ] || fail "an unknown option did not exit 2"
grep -q "^zorvaflash-update: Unknown option 'Z'\.$" "$scratch/err" && ! grep -q '\.;' "$scratch/err" ||
  fail "unknown option: $(cat "$scratch/err")"
# No device attached: said on stderr, exit 4 as for update.
printf '' >"$scratch/empty.ini"
ZORVAFLASH_BENCH="$scratch/empty.ini" update list >"$scratch/out" 2>"$scratch/err"
[ $? -eq 4 ] || fail "list without a device did not exit 4"
[ -s "$scratch/out" ] && fail "list without a device printed: $(cat "$scratch/out")"
grep -q 'No attached device' "$scratch/err" || fail "list without a device: $(cat "$scratch/err")"
grep -q '3.4.12' <<<"$(update list)" || fail "a refused update changed a device"

# A scripted update: exit 0, the results, the new version after the restart.
# Piped: plain lines, no carriage return, no escape sequence, nothing on stderr.
update update 104217 -y >"$scratch/out" 2>"$scratch/err"
[ $? -eq 0 ] || { fail "update 104217 did not exit 0"; cat "$scratch/out" "$scratch/err"; }
grep -Eq 'Vandrel USB-CAN Compact +104217 +3.4.12 +-> 3.5.20 +updated' "$scratch/out" ||
  fail "no result line: $(cat "$scratch/out")"
grep -q 'Writing block 1 of' "$scratch/out" || fail "no library output in a pipe: $(cat "$scratch/out")"
grep -q $'[\r\e]' "$scratch/out" && fail "a pipe got a CR or an escape: $(od -c "$scratch/out" | head)"
# (The log's warnings, such as a missing system bus, may be there, under the program's name.)
grep -qv '^zorvaflash-update: ' "$scratch/err" && fail "a good run wrote to stderr: $(cat "$scratch/err")"

# Another run holds the computer's lock: exit 3, nothing programmed. The holder ends itself when
# told to, so that nothing of it outlives the test.
flock "$ZORVAFLASH_RUN_LOCK" bash -c \
  "touch '$scratch/held'; while [ ! -e '$scratch/release' ]; do sleep 0.1; done" >/dev/null 2>&1 &
holder=$!
wait_for_file() { for _ in $(seq 600); do [ -e "$1" ] && return 0; sleep 0.1; done; return 1; }
wait_for_file "$scratch/held" || fail "the lock was never held"
update update 310552 --yes --json >"$scratch/out" 2>"$scratch/err"
[ $? -eq 3 ] || fail "a run while another holds the lock did not exit 3"
[ "$(grep -c 'Another update' "$scratch/out")" -eq 1 ] || fail "another run, said other than once: $(cat "$scratch/out")"
grep -q 'Another update' "$scratch/err" || fail "another run was not said on stderr"
touch "$scratch/release"
wait $holder
grep -q '1.8.40' <<<"$(update list)" || fail "a refused run programmed a device"

# The release list: the demo's SHA256SUMS is true, so its runs record the SHA-256 of the package
# INI file and of the list, in the results' JSON and in the history.
update update 104217 --yes --json >"$scratch/out" 2>/dev/null
update history --json --serial 104217 >"$scratch/history" 2>/dev/null || fail "history --json exited with $?"
python3 - "$scratch/out" "$scratch/history" "$scratch/fw" <<'PY' || fail "the digests: $(cat "$scratch/out" "$scratch/history")"
import hashlib, json, sys
def sha(path): return hashlib.sha256(open(path, "rb").read()).hexdigest()
package, listed = sha(sys.argv[3] + "/zorvaflash.ini"), sha(sys.argv[3] + "/SHA256SUMS")
summary = [json.loads(l) for l in open(sys.argv[1]) if '"summary"' in l][0]["devices"][0]
assert (summary["package_sha256"], summary["release_list_sha256"]) == (package, listed), summary
newest = json.loads(open(sys.argv[2]).readline())
assert (newest["package_sha256"], newest["release_list_sha256"]) == (package, listed), newest
PY
# A folder that no longer matches its list is refused before any write: exit 5, the file named on
# stderr and in a JSON error event. The Marvo 310552 takes marvo/dunroflash.ini and its image.
cp "$scratch/fw/SHA256SUMS" "$scratch/sums"
cp "$scratch/fw/marvo/marvo_fw.bin" "$scratch/marvo_fw.bin"
zeros="$(printf '0%.0s' $(seq 64))"
for fault in wrong missing link unlisted outside; do
  case $fault in
    wrong) printf 'x' >>"$scratch/fw/marvo/marvo_fw.bin"; named=marvo/marvo_fw.bin ;;
    missing) rm "$scratch/fw/marvo/marvo_fw.bin"; named=marvo/marvo_fw.bin ;;
    # The same bytes, but outside the folder.
    link) ln -sf "$scratch/marvo_fw.bin" "$scratch/fw/marvo/marvo_fw.bin"; named=marvo/marvo_fw.bin ;;
    unlisted) grep -v ' marvo/dunroflash.ini$' "$scratch/sums" >"$scratch/fw/SHA256SUMS"; named=marvo/dunroflash.ini ;;
    outside) { cat "$scratch/sums"; echo "$zeros  ../marvo_fw.bin"; } >"$scratch/fw/SHA256SUMS"; named=../marvo_fw.bin ;;
  esac
  update update 310552 --yes >"$scratch/out" 2>"$scratch/err"
  status=$?
  [ $status -eq 5 ] || fail "$fault: a folder not matching its list exited with $status, not 5"
  grep -q "^Not started: .*$named.*release list" "$scratch/err" ||
    fail "$fault: stderr does not name $named: $(cat "$scratch/err")"
  grep -q 'Writing block' "$scratch/out" && fail "$fault: a refused run programmed: $(cat "$scratch/out")"
  update update 310552 --yes --json >"$scratch/out" 2>/dev/null
  [ $? -eq 5 ] || fail "$fault: with --json the exit code is not 5"
  [ "$(grep '"event":"error"' "$scratch/out" | grep -c "$named")" -eq 1 ] ||
    fail "$fault: no JSON error naming $named: $(cat "$scratch/out")"
  rm -f "$scratch/fw/marvo/marvo_fw.bin"
  cp "$scratch/marvo_fw.bin" "$scratch/fw/marvo/marvo_fw.bin"
  cp "$scratch/sums" "$scratch/fw/SHA256SUMS"
done
grep -q '1.8.40' <<<"$(update list)" || fail "a run refused by the release list programmed a device"

# A serial that is not attached among others: the others are programmed, and the exit code says
# that not every chosen device was.
update update 312907 999999 --yes >"$scratch/out" 2>&1
[ $? -eq 1 ] || fail "a missing serial beside an attached one did not exit 1"
grep -q 'No attached device has the serial 999999' "$scratch/out" || fail "the missing serial was not named"
grep -Eq 'Vandrel Marvo II +312907 +2.0.15 +-> .* +updated' "$scratch/out" ||
  fail "the attached device was not programmed: $(cat "$scratch/out")"

# A failing device: exit 1, and the JSON summary says why.
bench set marvo result 3
update update 310552 --yes --json >"$scratch/out" 2>/dev/null
[ $? -eq 1 ] || fail "a failing device did not exit 1"
check_json "$scratch/out"
grep -q '"library_code":3,.*"outcome":"programming-failed".*"event":"summary"' "$scratch/out" ||
  fail "no failure in the JSON summary: $(cat "$scratch/out")"
grep -q '"event":"device-started"' "$scratch/out" || fail "no device-started event"
bench set marvo result 0

# Ctrl+C while the first device is written: it is finished, no further device is programmed,
# every chosen device is restarted, and the exit code is 130.
bench set pcie_dual program_ms 3000
# Each Ctrl+C says at once on stderr what happens; a second one repeats it and aborts nothing.
"$program" --folder "$scratch/fw" update 208841 315260 --yes >"$scratch/interrupted" 2>"$scratch/stop" &
pid=$!
wait_for "$scratch/interrupted" "Writing block 1 "
kill -INT $pid
wait_for "$scratch/stop" "Stopping"
kill -INT $pid
wait $pid
status=$?
[ $status -eq 130 ] || fail "Ctrl+C exited with $status, not 130"
[ "$(grep -c '^Stopping: .*restarted' "$scratch/stop")" -eq 2 ] || fail "the stop messages: $(cat "$scratch/stop")"
grep -q 'Programming complete' "$scratch/interrupted" || fail "the device being written was cut off"
grep -q '315260.*not programmed: the update was stopped' "$scratch/interrupted" ||
  fail "the second device: $(cat "$scratch/interrupted")"
grep -Eq '208841 +2.1.7 +-> 2.2.3' "$scratch/interrupted" || fail "the first device was not restarted"

# In JSON the stop is an event too, and the question's place stays empty.
"$program" --folder "$scratch/fw" update 208841 315260 --yes --json >"$scratch/stop.json" 2>"$scratch/stop" &
pid=$!
wait_for "$scratch/stop.json" '"event":"output"'
kill -TERM $pid
wait $pid
[ $? -eq 130 ] || fail "SIGTERM did not exit 130"
grep -q '"event":"stopping"' "$scratch/stop.json" || fail "no stopping event: $(cat "$scratch/stop.json")"
grep -q '^Stopping' "$scratch/stop" || fail "the JSON run's stop was not said on stderr"
check_json "$scratch/stop.json"

# A run killed part-way (a crash, a power cut) keeps its rows; the next run marks it interrupted
# and says so.
bench set marvo program_ms 3000
"$program" --folder "$scratch/fw" update 310552 --yes >"$scratch/killed" 2>&1 &
pid=$!
wait_for "$scratch/killed" "Writing block 1 "
kill -KILL $pid
wait $pid 2>/dev/null
[ "$(history_rows 310552)" = programming ] || fail "the killed run left no row being programmed"
bench set marvo program_ms 200
update update 104217 --yes >"$scratch/after-kill" 2>&1
grep -q 'never finished' "$scratch/after-kill" || fail "the next run did not say a run was interrupted"
[ "$(history_rows 310552)" = interrupted ] || fail "the killed run was not marked interrupted"

# Names and output with escape sequences and control characters never reach a terminal raw;
# JSON keeps them, escaped.
bench set light device_name 'Evil\x1b]0;owned\x07\x1b[2JLight\x07'
update list >"$scratch/out" 2>&1
grep -q $'\e' "$scratch/out" && fail "an escape reached the output: $(od -c "$scratch/out" | head)"
grep -q 'EvilLight\\x07' "$scratch/out" || fail "the hostile name is not shown escaped: $(cat "$scratch/out")"
update list --json | grep -q 'Evil\\u001b]0;owned\\u0007' || fail "JSON lost the name's controls"
bench set light device_name 'Vandrel USB-CAN Light'

# On a terminal: one live line per device (k of n, the library's last line, the time), redrawn
# in place; --quiet: no progress, the results still; --verbose: the library trace on stderr.
on_terminal() { script -qefc "$*" /dev/null; }
on_terminal "'$program' --folder '$scratch/fw' update 310552 312907 -y" >"$scratch/tty" 2>&1
[ $? -eq 0 ] || fail "the run on a terminal did not exit 0: $(cat "$scratch/tty")"
grep -aq $'\r\e\[K\[1/2 0:0[0-9]\] ' "$scratch/tty" || fail "no live line for device 1: $(od -c "$scratch/tty" | head -20)"
grep -aq '\[2/2 0:0[0-9]\] Programming complete' "$scratch/tty" || fail "device 2's line does not end with its last output"
grep -aq '^Writing block' "$scratch/tty" && fail "a terminal got every library line without --verbose"
update update 310552 -y -q >"$scratch/out" 2>"$scratch/err"
[ $? -eq 0 ] || fail "--quiet did not exit 0"
grep -q 'Writing block\|==' "$scratch/out" && fail "--quiet printed progress: $(cat "$scratch/out")"
grep -Eq '^  Vandrel Marvo +310552 ' "$scratch/out" || fail "--quiet lost the results: $(cat "$scratch/out")"
update update 310552 --verbose -y >"$scratch/out" 2>"$scratch/err"
grep -q 'zorvaflash.library' "$scratch/err" || fail "--verbose shows no library trace: $(head "$scratch/err")"
grep -q 'zorvaflash.library' "$scratch/out" && fail "the trace went to stdout"
update list -q -v >/dev/null 2>&1
[ $? -eq 2 ] || fail "--quiet with --verbose was not refused"

# German as the wizard: the engine's texts and Qt's own.
LANG=de_DE.UTF-8 LC_ALL= LANGUAGE=de update update 104217 -y >"$scratch/out" 2>&1
grep -q '^Ergebnisse: 1 von 1 programmiert' "$scratch/out" || fail "no German result: $(cat "$scratch/out")"
LANG=de_DE.UTF-8 LC_ALL= LANGUAGE=de update --help | grep -q -- '--help.*[Hh]ilfe' || fail "no German --help"

# A reader that goes away: the run goes on to its end, every device is restarted, the history
# finished, the exit code the run's.
bench set marvo program_ms 1500
"$program" --folder "$scratch/fw" update 310552 104217 -y 2>"$scratch/err" | head -1 >/dev/null
status=${PIPESTATUS[0]}
[ $status -eq 0 ] || fail "with a closed reader the run exited $status: $(cat "$scratch/err")"
finished() { [[ $(history_rows "$1") =~ ^(updated|version-unchanged)$ ]]; }
finished 310552 || fail "with a closed reader the history says $(history_rows 310552)"
unrestarted() { "$bench_tool" --bench "$ZORVAFLASH_BENCH" list | awk 'NR > 1 && $6 != "-"'; }
[ -z "$(unrestarted)" ] || fail "with a closed reader a device was left without its restart: $(unrestarted)"

# A reader that never reads (a full FIFO held open): the run still ends, every device restarted
# and the list read again, and SIGTERM still ends the process, which then waits only for its
# reader (one that comes while the run ends stops it after the device, as any).
mkfifo "$scratch/fifo"
exec 3<>"$scratch/fifo"
head -c 65536 /dev/zero >&3  # the FIFO is full
ZORVAFLASH_SIM_TRACE="$scratch/trace" "$program" --folder "$scratch/fw" update 310552 104217 -y \
  >"$scratch/fifo" 2>"$scratch/err" &
pid=$!
wait_for "$scratch/trace" "cleanup_and_reset_zorva tolmi 0"
wait_for "$scratch/trace" "cleanup_and_reset 0"
grep -A100 'cleanup_and_reset_zorva' "$scratch/trace" | grep -q qelInitializeLibrary ||
  wait_for "$scratch/trace" "qelInitializeLibrary"
[ -z "$(unrestarted)" ] || fail "with a stalled reader a device was left without its restart"
kill -0 $pid 2>/dev/null || fail "the process ended without its output taken"
for _ in $(seq 50); do
  kill -TERM $pid 2>/dev/null || break
  sleep 0.2
done
kill -0 $pid 2>/dev/null && { fail "SIGTERM did not end a process waiting for its reader"; kill -KILL $pid; }
wait $pid 2>/dev/null
finished 104217 || fail "with a stalled reader the history says $(history_rows 104217)"
exec 3<&-
bench set marvo program_ms 200

# Without ZORVAFLASH_BENCH, the folder's bench.ini is the bench: choosing the demo folder is
# enough, for devices whose package is in a subfolder too.
cp -R "$demo/." "$scratch/demo"
(cd "$scratch/demo" && env -u ZORVAFLASH_BENCH timeout 120 "$program" update 208841 -y) >"$scratch/out" 2>&1
[ $? -eq 0 ] || fail "the demo folder's bench was not used: $(cat "$scratch/out")"
grep -Eq '208841 .* updated' "$scratch/out" || fail "demo folder: $(cat "$scratch/out")"

# Bash completion: commands, options, and for update the serials attached in the folder named.
# (bash-completion's helpers, reduced to what the completion uses.)
complete_words() {
  bash -c '
    _init_completion() { words=("${COMP_WORDS[@]}"); cword=$COMP_CWORD; cur=${words[cword]}; prev=${words[cword - 1]}; }
    _filedir() { :; }
    complete() { :; }
    source "$1"; shift
    COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
    _zorvaflash_update
    printf "%s\n" "${COMPREPLY[@]}"' _ "$demo/../cli/zorvaflash-update.bash-completion" "$@"
}
[ "$(complete_words "$program" u)" = update ] || fail "completion of a command: $(complete_words "$program" u)"
grep -qx -- --quiet <<<"$(complete_words "$program" list --q)" || fail "completion of an option"
out="$(complete_words "$program" --folder "$scratch/fw" update 3)"
[ "$(sort <<<"$out" | xargs)" = "310552 312907 315260" ] || fail "completion of serials: $out"

# The production loop: present devices are listed, not programmed; a device plugged in is
# programmed once; Ctrl+C ends it.
"$program" --folder "$scratch/fw" watch --json >"$scratch/watch" 2>&1 &
pid=$!
wait_for "$scratch/watch" '"event":"waiting"'
bench plug spare_marvo
wait_for "$scratch/watch" '"event":"summary"'
kill -INT $pid
wait $pid
status=$?
[ $status -eq 130 ] || fail "watch ended with $status, not 130"
[ "$(grep -c '"event":"device-started"' "$scratch/watch")" -eq 1 ] ||
  fail "watch programmed other than the plugged device: $(cat "$scratch/watch")"
grep -q '"outcome":"updated","package":"marvo",[^}]*"serial":"310977".*"event":"summary"' "$scratch/watch" ||
  fail "watch summary: $(cat "$scratch/watch")"

# watch: a device whose run failed is programmed again when plugged again at once; one back from
# its successful run's restart is left, and a second device with the driver and serial of an
# attached one is reported and not programmed. Each ignored plug says why.
bench unplug spare_marvo
bench set spare_marvo result 3
"$program" --folder "$scratch/fw" watch --json >"$scratch/watch2" 2>&1 &
pid=$!
wait_for "$scratch/watch2" '"event":"waiting"'
bench plug spare_marvo
wait_for "$scratch/watch2" '"outcome":"programming-failed".*"event":"summary"'
bench set spare_marvo result 0
bench unplug spare_marvo
wait_for "$scratch/watch2" '"event":"unplugged"'
bench plug spare_marvo
wait_for_count "$scratch/watch2" '"event":"summary"' 2
bench unplug spare_marvo
wait_for_count "$scratch/watch2" '"event":"unplugged"' 2
bench plug spare_marvo
wait_for "$scratch/watch2" 'back from the restart after its update'
bench unplug spare_marvo
bench set spare_marvo serial 310552
bench plug spare_marvo
wait_for "$scratch/watch2" 'another attached device has the same driver and serial'
kill -INT $pid
wait $pid
[ "$(grep -c '"event":"device-started"' "$scratch/watch2")" -eq 2 ] ||
  fail "watch did not program the failed device exactly once more: $(cat "$scratch/watch2")"
grep '"event":"summary"' "$scratch/watch2" | tail -1 | grep -q '"library_code":0,.*"exit_code":0' ||
  fail "the device plugged again after its failure was not programmed: $(cat "$scratch/watch2")"
[ "$(grep -c '"event":"ignored"' "$scratch/watch2")" -eq 2 ] ||
  fail "watch did not report each ignored plug: $(cat "$scratch/watch2")"
bench unplug spare_marvo
bench set spare_marvo serial 310977

# A device swapped in at a chosen one's index while another is written: the newcomer is not
# written, the chosen one is reported as no longer attached, every chosen device is restarted.
bench set spare_marvo index 0
bench set compact program_ms 3000
"$program" --folder "$scratch/fw" update 104217 310552 --yes >"$scratch/swap" 2>&1 &
pid=$!
wait_for "$scratch/swap" "Writing block 1 "
bench unplug marvo
bench plug spare_marvo
wait $pid
status=$?
[ $status -eq 1 ] || fail "a run with a swapped device exited with $status, not 1"
grep -q 'serial 310977' "$scratch/swap" && fail "the device swapped in was written: $(cat "$scratch/swap")"
grep -q '310552.*not programmed: it is no longer attached at index 0' "$scratch/swap" ||
  fail "the swapped device's result: $(cat "$scratch/swap")"
grep -Eq '104217 .* (updated|programmed; reports)' "$scratch/swap" ||
  fail "the device being written was not finished: $(cat "$scratch/swap")"

# The same swap while the question waits, on a terminal: the answer comes after the swap.
bench unplug spare_marvo
bench plug marvo
python3 "$(dirname "${BASH_SOURCE[0]}")/answer_on_pty.py" --answer y --bench-tool "$bench_tool" \
  --before "unplug marvo" --before "plug spare_marvo" -- \
  "$program" --folder "$scratch/fw" update 310552 >"$scratch/asked"
grep -q 'exit 1' "$scratch/asked" || fail "a swap during the question did not exit 1: $(cat "$scratch/asked")"
grep -q 'serial 310977' "$scratch/asked" && fail "the device swapped in during the question was written"
grep -q '310552.*not programmed: it is no longer attached at index 0' "$scratch/asked" ||
  fail "the result after a swap during the question: $(cat "$scratch/asked")"
bench unplug spare_marvo
bench set spare_marvo index 3
bench plug marvo

# A lock that cannot be used refuses the run: exit 3, the path and the way out on stderr,
# nothing programmed.
mkfifo "$scratch/planted.lock"
ZORVAFLASH_RUN_LOCK="$scratch/planted.lock" update update 104217 --yes >"$scratch/out" 2>"$scratch/err"
[ $? -eq 3 ] || fail "a FIFO as the run lock did not exit 3"
grep -q "$scratch/planted.lock.*ZORVAFLASH_RUN_LOCK" "$scratch/err" ||
  fail "the refusal does not name the lock and the way out: $(cat "$scratch/err")"
grep -q 'Writing block' "$scratch/out" && fail "a run without its lock programmed a device"

# A firmware folder whose name is not valid UTF-8, with packages in two subfolders: the run
# goes back to it after each.
odd="$scratch/$(printf 'caf\351')"
cp -R "$scratch/fw" "$odd"
timeout 120 "$program" --folder "$odd" update 310552 312907 --yes >"$scratch/odd" 2>&1 ||
  fail "a run in a folder named in Latin-1 failed: $(cat "$scratch/odd")"

# Every run is in the history the wizard shows.
[ -s "$XDG_STATE_HOME/zorvaflash/history.sqlite" ] || fail "no history was written"

[ $failures -eq 0 ] && echo "all zorvaflash-update checks passed"
exit $((failures > 0))
