#!/usr/bin/env bash
# Starts the sanitizer build of the program many times over a 64-device bench and keeps every
# start's output, to catch a start-up that dies before its window exists. Not part of the CI run.
#   tests/startup_stress.sh [STARTS [offscreen|xvfb [BUILD]]]
# Each start runs for 3 s and is then ended with SIGTERM (exit 143); anything else is a fault.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
starts="${1:-300}"
platform="${2:-offscreen}"
build="${3:-$root/build/sanitize}"
program="$build/bin/zorvaflash_gui"
tool="$build/bin/zorvaflash-bench"
[ -x "$program" ] || { echo "no $program: run scripts/test first" >&2; exit 2; }

work="$(mktemp -d)"
out="$work/out"
mkdir -p "$out"
cp -r "$root/demo/." "$work/"
# 64 devices: the demo's, then copies of its first device with their own section and index.
first="$(sed -n '/^\[/{p;q}' "$work/bench.ini" | tr -d '[]')"
block="$(awk -v s="[$first]" '$0==s{on=1;next} /^\[/{if(on)exit} on' "$work/bench.ini")"
have="$(grep -c '^\[' "$work/bench.ini")"
for ((i = have; i < 64; i++)); do
  printf '\n[stress%d]\n%s\n' "$i" "$(printf '%s\n' "$block" | sed -E "s/^index *=.*/index = $((1000 + i))/")" >> "$work/bench.ini"
done
"$tool" --bench "$work/bench.ini" list > "$out/bench-list.txt" || { echo "bad bench" >&2; exit 2; }

export ZORVAFLASH_BENCH="$work/bench.ini"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export LSAN_OPTIONS="suppressions=$root/tests/support/lsan.supp:print_suppressions=0"
cd "$work"
declare -A codes=()
for ((n = 1; n <= starts; n++)); do
  log="$out/start-$n.log"
  if [ "$platform" = xvfb ]; then
    QT_QPA_PLATFORM=xcb timeout -s TERM 3 xvfb-run -a "$program" > "$log" 2>&1
  else
    QT_QPA_PLATFORM=offscreen timeout -s TERM 3 "$program" > "$log" 2>&1
  fi
  code=$?
  codes[$code]=$(( ${codes[$code]:-0} + 1 ))
  [ "$code" -eq 124 ] || [ "$code" -eq 143 ] || echo "start $n: exit $code, output in $log"
done
echo "exit codes over $starts starts ($platform):"
for code in "${!codes[@]}"; do echo "  $code: ${codes[$code]}"; done
echo "outputs kept in $out"
