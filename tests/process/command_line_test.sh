#!/usr/bin/env bash
# The command line: --help and --version answer on standard output and exit 0 without a window
# or a display, in the user's language; a firmware folder is entered before the window opens;
# anything else is a one-line error on standard error and exit code 2. Without a display, or with
# one that cannot be opened, the window is not shown: one line and exit code 1.
set -u
scratch="$(mktemp -d)"
server=""
trap '[ -n "$server" ] && kill "$server" 2>/dev/null; rm -rf "$scratch"' EXIT
program="$(realpath "$1")"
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
  grep -q -- "-V, -v, --version" <<<"$out" || fail "$option did not list -V: $out"
  [ -s "$scratch/err" ] && fail "$option wrote to stderr: $(cat "$scratch/err")"
done

# -V and --version as the command line takes them; -v as well.
for option in --version -V -v; do
  out="$(run "$option" 2>/dev/null)"
  status=$?
  [ $status -eq 0 ] || fail "$option exited with $status"
  [ "$out" = "zorvaflash_gui $version" ] || fail "$option printed '$out'"
done

mkdir "$scratch/fw" && touch "$scratch/file"
# A folder argument, wrong or right, is no reason to answer --help or --version differently.
for arguments in "--bogus" "readme.txt" "--help extra" "-x" "-platform xcb" "$scratch/missing" \
  "$scratch/file" "$scratch/fw $scratch/fw" "--version $scratch/fw" "--help $scratch/fw"; do
  # shellcheck disable=SC2086 # split on purpose: some cases are two arguments
  out="$(run $arguments 2>"$scratch/err")"
  status=$?
  [ $status -eq 2 ] || fail "'$arguments' exited with $status, not 2"
  [ -z "$out" ] || fail "'$arguments' wrote to stdout: $out"
  [ "$(wc -l <"$scratch/err")" -eq 1 ] || fail "'$arguments' error is not one line: $(cat "$scratch/err")"
done

grep -q "missing" <(run "$scratch/missing" 2>&1) || fail "a missing folder is not named"
# An empty name is no folder, not the current one.
run "" 2>/dev/null
[ $? -eq 2 ] || fail "an empty folder name did not exit with 2"
if [ "$(id -u)" -ne 0 ]; then # the superuser enters any folder
  mkdir -m 000 "$scratch/locked"
  run "$scratch/locked" 2>"$scratch/err"
  [ $? -eq 2 ] || fail "a folder that cannot be entered did not exit with 2"
  [ "$(wc -l <"$scratch/err")" -eq 1 ] || fail "locked folder: not one line: $(cat "$scratch/err")"
fi

# In German: Qt's own texts as well as the program's.
out="$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM LC_ALL=de_DE.UTF-8 LANGUAGE= \
  timeout 20 "$program" --help 2>"$scratch/err")"
grep -q "Firmware-Aktualisierungsassistent" <<<"$out" || fail "--help is not in German: $out"
grep -q "\[Ordner\]" <<<"$out" || fail "--help does not name the folder in German: $out"
grep -q -- "--version *Zeigt" <<<"$out" || fail "Qt's option texts are not in German: $out"
[ -s "$scratch/err" ] && fail "German --help wrote to stderr: $(cat "$scratch/err")"

# Without arguments and without a display: one line that says so, exit 1, not an abort; a folder
# named as well changes nothing about that.
for arguments in "" "$scratch/fw"; do
  # shellcheck disable=SC2086 # no argument at all in the first case
  out="$(run $arguments 2>"$scratch/err")"
  status=$?
  [ $status -eq 1 ] || fail "no display ($arguments): exited with $status, not 1"
  [ "$(wc -l <"$scratch/err")" -eq 1 ] || fail "no display: error is not one line: $(cat "$scratch/err")"
done

# An X server of the test's own, which lets in only the holder of its cookie; a display number
# with no server beside it.
free_display() {
  local n=$1
  while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
  echo "$n"
}
display="$(free_display 170)"
for file in good bad; do # xauth says that it creates the file
  xauth -q -f "$scratch/$file" add ":$display" MIT-MAGIC-COOKIE-1 "$(mcookie)" 2>/dev/null
done
Xvfb ":$display" -auth "$scratch/good" -nolisten tcp -screen 0 1024x768x24 >/dev/null 2>&1 &
server=$!
for _ in $(seq 100); do
  XAUTHORITY="$scratch/good" xdpyinfo -display ":$display" >/dev/null 2>&1 && break
  sleep 0.1
done
nobody="$(free_display $((display + 1)))"
on() { # on <display> <authority> <program arguments...>: a window on that display
  local where="$1" authority="$2"
  shift 2
  env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY="$where" XAUTHORITY="$authority" \
    XDG_CONFIG_HOME="$scratch/config" XDG_STATE_HOME="$scratch/state" \
    XDG_RUNTIME_DIR="$scratch/runtime" LC_ALL=C.UTF-8 LANGUAGE= timeout 60 "$program" "$@"
}
mkdir -m 700 "$scratch/runtime"

# A display that cannot be opened: no server there, a wrong cookie, no cookie at all.
for case in ":$nobody $scratch/good" ":$display $scratch/bad" ":$display $scratch/none"; do
  read -r where authority <<<"$case"
  out="$(on "$where" "$authority" 2>"$scratch/err")"
  status=$?
  [ $status -eq 1 ] || fail "display $case: exited with $status, not 1"
  [ "$(wc -l <"$scratch/err")" -eq 1 ] || fail "display $case: not one line: $(cat "$scratch/err")"
  grep -q "\"$where\"" "$scratch/err" || fail "display $case: not named: $(cat "$scratch/err")"
done

# A folder named relative to where the program starts: the process works in it (its readme,
# packages and release notes), the title names it, and it is remembered for the next start.
echo "Instructions" >"$scratch/fw/readme.txt"
(cd "$scratch" && on ":$display" "$scratch/good" fw) &
pid=$!
title="fw "$'\xe2\x80\x94'" Vandrel Firmware update" # an em dash between folder and caption
window="$(DISPLAY=":$display" XAUTHORITY="$scratch/good" timeout 60 \
  xdotool search --sync --name "^$title\$" | head -n 1)"
if [ -z "$window" ]; then
  fail "no window titled '$title'"
else
  gui="$(pgrep -n -f "^$program fw\$")"
  [ "$(readlink "/proc/$gui/cwd")" = "$(realpath "$scratch/fw")" ] ||
    fail "the program does not work in the folder it was given"
  grep -q "$(realpath "$scratch/fw")" "$scratch/config/Vandrel/zorvaflash_gui.conf" ||
    fail "the folder was not remembered"
  DISPLAY=":$display" XAUTHORITY="$scratch/good" xdotool windowfocus --sync "$window" key Escape
fi
wait "$pid"
status=$?
[ $status -eq 0 ] || fail "the window started in a folder ended with $status"

[ $failures -eq 0 ] && echo "command line: all checks passed"
exit $failures
