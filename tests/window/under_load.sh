#!/usr/bin/env bash
# The real-window tests on a busy machine: `ctest -L window` several times in a row (3 unless
# given) while busy loops (3 unless given) keep the cores occupied, as on a shared CI machine.
# Run from the source folder after the sanitize build: tests/window/under_load.sh [RUNS] [LOOPS]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
runs="${1:-3}"
loops="${2:-3}"

busy=()
stop_busy() { for loop in "${busy[@]}"; do kill "$loop" 2>/dev/null || true; done; }
trap stop_busy EXIT
for ((i = 0; i < loops; i++)); do
  (while :; do :; done) &
  busy+=($!)
done

for ((run = 1; run <= runs; run++)); do
  echo "under load: run $run of $runs beside $loops busy loops"
  if ! ctest --preset sanitize -L window --output-on-failure; then
    echo "under load: run $run of $runs failed"
    exit 1
  fi
done
echo "under load: all $runs runs passed beside $loops busy loops"
