#!/usr/bin/env bash
# The command line: --help and --version answer on standard output and exit 0 without a window
# or a display; anything else is a one-line error on standard error and exit code 2. Without a
# display the window is not tried: one line and exit code 1.
set -u
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
program="$1"
version="$2"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# No display of any kind: a window would abort the process.
run() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 20 "$program" "$@"; }

for option in --help -h --help-all; do
  out="$(run "$option" 2>"$scratch/err")"
  status=$?
  [ $status -eq 0 ] || fail "$option exited with $status"
  grep -q -- "--version" <<<"$out" || fail "$option did not list --version on stdout: $out"
  [ -s "$scratch/err" ] && fail "$option wrote to stderr: $(cat "$scratch/err")"
done

out="$(run --version 2>/dev/null)"
status=$?
[ $status -eq 0 ] || fail "--version exited with $status"
[ "$out" = "zorvaflash_gui $version" ] || fail "--version printed '$out'"

for arguments in "--bogus" "readme.txt" "--help extra" "-x" "-platform xcb"; do
  # shellcheck disable=SC2086 # split on purpose: some cases are two arguments
  out="$(run $arguments 2>"$scratch/err")"
  status=$?
  [ $status -eq 2 ] || fail "'$arguments' exited with $status, not 2"
  [ -z "$out" ] || fail "'$arguments' wrote to stdout: $out"
  [ "$(wc -l <"$scratch/err")" -eq 1 ] || fail "'$arguments' error is not one line: $(cat "$scratch/err")"
done

# Without arguments and without a display: one line that says so, exit 1, not an abort.
out="$(run 2>"$scratch/err")"
status=$?
[ $status -eq 1 ] || fail "no display: exited with $status, not 1"
[ "$(wc -l <"$scratch/err")" -eq 1 ] || fail "no display: error is not one line: $(cat "$scratch/err")"

[ $failures -eq 0 ] && echo "command line: all checks passed"
exit $failures
