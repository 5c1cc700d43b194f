#!/usr/bin/env bash
# zorvaflash-update where a person or a script meets it: the question on a terminal (its text,
# Enter, n, end of input, y, German ja), the exit code of a device missing after its restart and
# the JSON positions, a closed or full standard output, a terminal that cannot redraw a line,
# stored names with control characters in the history, and the bash completion, which touches
# nothing but the interface library's enumeration.
set -u
program="$1"
bench_tool="$2"
demo="$3"
completion="$4"
source "$(dirname "${BASH_SOURCE[0]}")/demo_copy.sh"
bench() { "$bench_tool" --bench "$ZORVAFLASH_BENCH" "$@" >/dev/null; }
update() { timeout 120 "$program" --folder "$scratch/fw" "$@"; }
wait_for() {
  for _ in $(seq 600); do grep -q -- "$2" "$1" 2>/dev/null && return 0; sleep 0.1; done
  fail "never saw '$2' in $1:"; cat "$1"; return 1
}
programmed() { cat "$1" 2>/dev/null | grep -c '^DoProgram'; }
for device in compact pcie_dual marvo marvo2 marvo_pci light spare_marvo; do
  bench set "$device" program_ms 200
done

# The question on a terminal, answered as given ("EOF": end of input at once); prints what the
# terminal showed, then "exit N".
ask() {
  python3 "$(dirname "${BASH_SOURCE[0]}")/answer_on_pty.py" --answer "$1" -- \
    "$program" --folder "$scratch/fw" update "$2"
}
for answer in "" n no EOF j; do
  rm -f "$scratch/trace"
  ZORVAFLASH_SIM_TRACE="$scratch/trace" ask "$answer" 104217 >"$scratch/asked"
  grep -q '^exit 1$' "$scratch/asked" || fail "the answer '$answer' did not exit 1: $(cat "$scratch/asked")"
  grep -q 'Nothing was programmed' "$scratch/asked" || fail "the answer '$answer' was not declined"
  [ "$(programmed "$scratch/trace")" -eq 0 ] || fail "the answer '$answer' programmed a device"
done
# The question's text: the table on lines of its own, the program's line break not escaped.
grep -q 'x0a' "$scratch/asked" && fail "the question escaped its own line break: $(cat "$scratch/asked")"
grep -q $'^These devices will be programmed:\r$' "$scratch/asked" &&
  grep -Eq '^INDEX +SERIAL' "$scratch/asked" &&
  grep -Eq '^ +0 +104217 .*Vandrel USB-CAN Compact' "$scratch/asked" &&
  grep -q 'Program 1 device(s)? \[y/N\]' "$scratch/asked" ||
  fail "the question's text: $(cat -A "$scratch/asked")"
rm -f "$scratch/trace"
ZORVAFLASH_SIM_TRACE="$scratch/trace" ask y 104217 >"$scratch/asked"
grep -q '^exit 0$' "$scratch/asked" || fail "y did not program: $(cat "$scratch/asked")"
[ "$(programmed "$scratch/trace")" -eq 1 ] || fail "y did not program exactly one device"
# German: the question says j, and ja is yes.
rm -f "$scratch/trace"
LANG=de_DE.UTF-8 LC_ALL= LANGUAGE=de ZORVAFLASH_SIM_TRACE="$scratch/trace" ask ja 310552 >"$scratch/asked"
grep -q '^exit 0$' "$scratch/asked" || fail "ja did not program in German: $(cat "$scratch/asked")"
grep -q 'Diese Geräte werden programmiert:' "$scratch/asked" && grep -q '\[j/N\]' "$scratch/asked" ||
  fail "the German question: $(cat "$scratch/asked")"
[ "$(programmed "$scratch/trace")" -eq 1 ] || fail "ja did not program exactly one device"

# A device that does not come back after its restart: exit 1, though every programming call
# succeeded. The JSON positions count from 1.
bench set marvo2 program_ms 3000
bench set marvo2 pieces lines
update update 104217 312907 --yes --json >"$scratch/gone" 2>"$scratch/err" &
pid=$!
wait_for "$scratch/gone" 'serial 312907'  # the library writes the second device
bench unplug compact
wait $pid
status=$?
[ $status -eq 1 ] || fail "a device missing after its restart exited $status, not 1: $(cat "$scratch/gone")"
python3 - "$scratch/gone" <<'PY' || fail "JSON of the run with a missing device: $(cat "$scratch/gone")"
import json, sys
events = [json.loads(line) for line in open(sys.argv[1])]
started = [(e["position"], e["count"], e["serial"]) for e in events if e["event"] == "device-started"]
assert started == [(1, 2, "104217"), (2, 2, "312907")], started
summary = [e for e in events if e["event"] == "summary"][-1]
assert summary["exit_code"] == 1, summary
gone = [d for d in summary["devices"] if d["serial"] == "104217"][0]
assert gone["outcome"] == "missing-after-restart" and gone["library_code"] == 0, gone
assert gone["firmware_after"] is None, gone
PY
bench plug compact
bench set marvo2 program_ms 200
bench set marvo2 pieces mixed

# watch with a lock that cannot be used: an error event, then exit 3, when a device comes.
mkfifo "$scratch/planted.lock"
ZORVAFLASH_RUN_LOCK="$scratch/planted.lock" timeout 120 "$program" --folder "$scratch/fw" watch --json \
  >"$scratch/watch" 2>"$scratch/err" &
pid=$!
wait_for "$scratch/watch" '"event":"waiting"'
bench plug spare_marvo
wait $pid
status=$?
bench unplug spare_marvo
[ $status -eq 3 ] || fail "watch with an unusable lock exited $status, not 3"
tail -1 "$scratch/watch" | grep -q '"event":"error".*planted.lock' ||
  fail "watch did not end with an error event: $(cat "$scratch/watch")"
grep -q 'planted.lock' "$scratch/err" || fail "watch's refusal was not said on stderr"

# A closed standard output: said on stderr, exit 1, nothing done, for every command.
for arguments in "list" "list --json" "update 315260 -y -q" "update 315260 -y --json" \
  "watch --json" "history" "--version" "--help"; do
  rm -f "$scratch/trace"
  # shellcheck disable=SC2086 # split on purpose
  ZORVAFLASH_SIM_TRACE="$scratch/trace" update $arguments >&- 2>"$scratch/err"
  status=$?
  [ $status -eq 1 ] || fail "'$arguments' to a closed stdout exited $status, not 1"
  grep -q 'standard output is closed' "$scratch/err" || fail "'$arguments' to a closed stdout: $(cat "$scratch/err")"
  [ "$(programmed "$scratch/trace")" -eq 0 ] || fail "'$arguments' to a closed stdout programmed"
done
# A full one: the error at the end, exit 1; a run still ends and is recorded.
for arguments in "list" "list --json -q" "history" "--version" "update 315260 -y -q"; do
  # shellcheck disable=SC2086
  update $arguments >/dev/full 2>"$scratch/err"
  status=$?
  [ $status -eq 1 ] || fail "'$arguments' to a full stdout exited $status, not 1"
  grep -q 'could not be written' "$scratch/err" || fail "'$arguments' to a full stdout: $(cat "$scratch/err")"
done

# A terminal that cannot redraw a line gets plain lines and no escape sequence at all.
for term in dumb no-such-terminal ""; do
  TERM="$term" script -qefc "'$program' --folder '$scratch/fw' update 310552 312907 -y" /dev/null \
    >"$scratch/tty" 2>&1
  [ $? -eq 0 ] || fail "TERM='$term': the run did not exit 0: $(cat "$scratch/tty")"
  grep -aq $'\e' "$scratch/tty" && fail "TERM='$term' got an escape sequence: $(od -c "$scratch/tty" | grep -m3 033)"
  grep -aq '^Writing block' "$scratch/tty" || fail "TERM='$term' did not get the progress as lines"
  grep -Eaq '^  Vandrel Marvo II +312907 ' "$scratch/tty" || fail "TERM='$term' lost the results"
done

# The history shows a stored name with ESC and BEL as list does: cleaned, never raw.
bench set light device_name 'Evil\x1b]0;owned\x07\x1b[2JLight\x07'
update update 120388 -y >/dev/null 2>&1
update history --serial 120388 >"$scratch/out" 2>&1
grep -q $'[\e\a]' "$scratch/out" && fail "history printed a control character raw: $(od -c "$scratch/out" | head)"
grep -q 'EvilLight\\x07' "$scratch/out" || fail "history's cleaned name: $(cat "$scratch/out")"
update history --serial 120388 --json | grep -q 'Evil\\u001b]0;owned\\u0007' || fail "history --json lost the controls"
bench set light device_name 'Vandrel USB-CAN Light'

# Completion: bash-completion's helpers, reduced to what the script uses.
complete_words() {
  bash -c '
    _init_completion() { words=("${COMP_WORDS[@]}"); cword=$COMP_CWORD; cur=${words[cword]}; prev=${words[cword - 1]}; }
    _filedir() { COMPREPLY=(DIRS); }
    complete() { :; }
    source "$1"; shift
    COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
    _zorvaflash_update
    printf "%s\n" "${COMPREPLY[@]}"' _ "$completion" "$@"
}
words() { complete_words "$program" "$@" | sort | xargs; }
[ "$(words h)" = history ] || fail "completion of history: $(words h)"
[ "$(words --folder "$scratch/fw" "")" = "history list update watch" ] || fail "completion of the commands: $(words "")"
[ "$(words history --l)" = "--latest --limit" ] || fail "completion of history's options: $(words history --l)"
[ "$(words --v)" = "--verbose --version" ] || fail "completion of options: $(words --v)"
[ "$(words --folder "")" = DIRS ] || fail "completion after --folder: $(words --folder "")"
# bash splits `--folder=DIR` at the `=`: the folder is still the one named.
[ "$(words --folder = "$scratch/fw" update 31)" = "310552 312907 315260" ] ||
  fail "completion with --folder=DIR: $(words --folder = "$scratch/fw" update 31)"
[ "$(words history --since "")" = "" ] || fail "completion of a value of the user's own: $(words history --since "")"
"$program" --help | grep -q '^Usage: .* list|update|watch|history ' || fail "the usage line lacks history"

# A serial that looks like an option is offered with the `--` that makes it an argument, and
# is one then.
bench set light serial -5
out="$(complete_words "$program" --folder "$scratch/fw" update "")"
grep -qx -- '-- -5' <<<"$out" && ! grep -qx -- '-5' <<<"$out" || fail "the serial -5 was offered as: $out"
[ "$(words --folder "$scratch/fw" update -- -)" = -5 ] || fail "after --: $(words --folder "$scratch/fw" update -- -)"
update update -y -- -5 >"$scratch/out" 2>&1
[ $? -ne 2 ] && grep -Eq 'Light +-5 ' "$scratch/out" || fail "update -- -5 did not take the serial: $(cat "$scratch/out")"
bench set light serial 120388

# A completion makes no call but the enumeration's, and touches no history: a run killed
# part-way stays unsettled and a store that never answers does not hold it up.
bench set marvo program_ms 3000
"$program" --folder "$scratch/fw" update 310552 --yes >"$scratch/killed" 2>&1 &
pid=$!
wait_for "$scratch/killed" "Writing block 1 "
kill -KILL $pid
wait $pid 2>/dev/null
bench set marvo program_ms 200
[ "$(history_rows 310552)" = programming ] || fail "the killed run left no row being programmed"
python3 -c '
import socket, sys, time
s = socket.socket(); s.bind(("127.0.0.1", 0)); s.listen()
print(s.getsockname()[1], flush=True); time.sleep(600)' >"$scratch/port" &
hung=$!
wait_for "$scratch/port" '[0-9]'
rm -f "$scratch/trace"
out="$(ZORVAFLASH_HISTORY="postgresql://line@127.0.0.1:$(cat "$scratch/port")/history" \
  ZORVAFLASH_SIM_TRACE="$scratch/trace" complete_words "$program" --folder "$scratch/fw" update 3)"
kill $hung
[ "$(sort <<<"$out" | xargs)" = "310552 312907 315260" ] || fail "completion of serials: $out"
calls="$(cut -d' ' -f1 "$scratch/trace" | sort -u | xargs)"
[ "$calls" = "qelGetChannelData qelGetNumberOfChannels qelInitializeLibrary qelUnloadLibrary" ] ||
  fail "a completion made other calls: $calls"
[ "$(history_rows 310552)" = programming ] || fail "a completion settled the killed run: $(history_rows 310552)"

[ $failures -eq 0 ] && echo "all checks of zorvaflash-update's manners passed"
exit $((failures > 0))
