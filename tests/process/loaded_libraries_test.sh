#!/usr/bin/env bash
# Which libraries zorvaflash-update loads: `list` neither ALSA, udev, Qt D-Bus nor Qt SQL; `watch`
# udev once it watches for devices; `update` the sleep inhibitor's module with Qt D-Bus, and the
# history's module with Qt SQL; `history` the history's module. Seen through the dynamic
# loader's own trace (LD_DEBUG=files). And a program whose modules are missing.
set -u
program="$1"
demo="$2"
source "$(dirname "${BASH_SOURCE[0]}")/demo_copy.sh"
# A library is named by its path when it is loaded from a folder the program chose.
loaded() { grep -q "file=\([^ ]*/\)\?$1.*;  *\(needed\|dynamically loaded\) by" "$2"; }

LD_DEBUG=files timeout 60 "$program" --folder "$scratch/fw" list >/dev/null 2>"$scratch/list.trace" ||
  fail "list failed"
# The trace names what is loaded; without the maker's library in it, it shows nothing.
loaded libqeldrv32 "$scratch/list.trace" || fail "the loader's trace shows no library"
for library in libasound libudev libQt6DBus libQt6Sql libzorvaflash_; do
  loaded "$library" "$scratch/list.trace" && fail "list loaded $library"
done

LD_DEBUG=files timeout 60 "$program" --folder "$scratch/fw" update 315260 --yes >/dev/null 2>"$scratch/update.trace" ||
  fail "update failed"
for library in libzorvaflash_logind libQt6DBus libzorvaflash_history_sql libQt6Sql; do
  loaded "$library" "$scratch/update.trace" || fail "update did not load $library"
done
LD_DEBUG=files timeout 60 "$program" history >"$scratch/history.out" 2>"$scratch/history.trace" ||
  fail "history failed"
grep -q 315260 "$scratch/history.out" || fail "history does not show the update: $(cat "$scratch/history.out")"
loaded libzorvaflash_history_sql "$scratch/history.trace" || fail "history did not load its module"
loaded libzorvaflash_logind "$scratch/history.trace" && fail "history loaded the sleep inhibitor"

# A program without its modules still updates: without the sleep inhibitor, and with the
# history's records waiting in the journal, which the program with its modules then sends.
mkdir "$scratch/bin"
cp "$program" "$scratch/bin/"
maker_libraries="$(dirname "$program")/../lib"
LD_LIBRARY_PATH="$maker_libraries${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" timeout 60 \
  "$scratch/bin/$(basename "$program")" --folder "$scratch/fw" update 312907 --yes >/dev/null 2>"$scratch/alone.err" ||
  fail "update without the modules failed: $(cat "$scratch/alone.err")"
grep -q "history module cannot be loaded (.*libzorvaflash_history_sql.so is missing)" "$scratch/alone.err" ||
  fail "update without the modules did not say why the history waits: $(cat "$scratch/alone.err")"
grep -q "no sleep inhibitor" "$scratch/alone.err" || fail "update without the modules did not warn of sleep"
LD_LIBRARY_PATH="$maker_libraries${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" timeout 60 \
  "$scratch/bin/$(basename "$program")" history >/dev/null 2>"$scratch/alone-history.err"
[ $? -eq 1 ] || fail "history without its module did not exit 1"
grep -q "cannot be read: .*libzorvaflash_history_sql.so is missing" "$scratch/alone-history.err" ||
  fail "history without its module did not say why: $(cat "$scratch/alone-history.err")"
timeout 60 "$program" history --serial 312907 >"$scratch/history.out" 2>/dev/null ||
  fail "history after the program without modules failed"
grep -q 312907 "$scratch/history.out" || fail "the waiting records were not sent: $(cat "$scratch/history.out")"

LD_DEBUG=files "$program" --folder "$scratch/fw" watch >/dev/null 2>"$scratch/watch.trace" &
watcher=$!
for _ in $(seq 600); do loaded libudev "$scratch/watch.trace" && break; sleep 0.1; done
loaded libudev "$scratch/watch.trace" || fail "watch never loaded libudev"
kill -INT "$watcher" 2>/dev/null
wait "$watcher" 2>/dev/null

[ "$failures" -eq 0 ] && echo "all checks passed"
exit $((failures > 0))
