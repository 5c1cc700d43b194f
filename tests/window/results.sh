#!/usr/bin/env bash
# A run that ends in "Failure!" in a real window: one device's programming fails, so the later
# ones are not programmed, and one has no package. The log saved with "Save Log As..." ends
# with a results block that says what happened to every device, the history is written, and
# the library trace, when turned on, shows the calls.
source "$(dirname "$0")/window_session.sh"

for device in compact pcie_dual marvo marvo2 marvo_pci light; do
  bench set "$device" program_ms 300 >/dev/null
done
bench set marvo result 3 >/dev/null

# With the library trace turned on, as support would ask a user to.
export QT_LOGGING_RULES="zorvaflash.library.debug=true"
start_program 2>"$workdir/stderr.txt"
start_update
wait_until 300 calls_reach 'cleanup_and_reset|cleanup_and_reset_zorva' 6 ||
  fail "not every selected device was restarted"
wait_until 120 calls_reach qelUnloadLibrary 2 || fail "the device list was not rebuilt after the run"
[ "$(calls 'DoProgram|DoProgramZorva')" -eq 3 ] || fail "expected three programming calls"

# The run's last step writes the history: after it the log holds the results block.
wait_until 120 test -s "$XDG_STATE_HOME/zorvaflash/history.sqlite" || fail "the history was not written"

# "Save Log As..." is the last entry of the log's context menu.
saved="$workdir/saved-log.txt"
dialog=""
save_dialog_shown() {
  dialog="$(xdotool search --onlyvisible --name '^Save Log As$' 2>/dev/null | head -n 1)"
  [ -n "$dialog" ]
}
# A right click that lands as the pointer arrives may be lost: a few tries, each waited for.
open_log_menu() {
  press_pause
  xdotool mousemove --sync --window "$window" 400 250 click 3
  wait_until 30 test "$(visible_windows)" -eq 2
}
if ! { open_log_menu || open_log_menu || open_log_menu; }; then
  fail "the log's context menu did not open"
elif ! { xdotool key --delay 250 Up Return && wait_until 120 save_dialog_shown; }; then
  fail "Save Log As... did not open its dialog"
else
  timeout 30 xdotool windowfocus --sync "$dialog" 2>/dev/null
  press_pause
  xdotool type --delay 20 "$saved"
  xdotool key Return
  wait_until 120 test -s "$saved" || fail "the log was not saved"
fi

expect_line() {
  grep -qxF "$1" "$saved" 2>/dev/null || fail "the saved log lacks the line: $1"
}
new_compact="$(bench list | awk '$1 == "compact" { print $5 }')"
new_dual="$(bench list | awk '$1 == "pcie_dual" { print $5 }')"
expect_line "Results: 2 of 6 programmed; 2 changed version"
# Columns padded to the widest entry; "!" marks each device that needs attention.
device_line() { printf '%s %-23s  %-6s  %-6s -> %-6s  %s' "$@"; }
expect_line "$(device_line ' ' 'Vandrel USB-CAN Compact' 104217 3.4.12 "$new_compact" updated)"
expect_line "$(device_line ' ' 'Vandrel PCIe-CAN Dual' 208841 2.1.7 "$new_dual" updated)"
expect_line "$(device_line '!' 'Vandrel Marvo' 310552 1.8.40 1.8.40 'programming failed (code 3)')"
expect_line "$(device_line '!' 'Vandrel Marvo II' 312907 2.0.15 2.0.15 \
  'not programmed: an earlier device failed')"
expect_line "$(device_line '!' 'Vandrel Marvo PCI' 315260 1.7.33 1.7.33 \
  'not programmed: an earlier device failed')"
expect_line "$(device_line '!' 'Vandrel USB-CAN Light' 120388 1.2.5 1.2.5 \
  'no package for it in this folder')"
expect_line "== Vandrel Marvo, serial 310552 =="
# The results block comes after every device's output.
[ "$(tail -n 7 "$saved" 2>/dev/null | head -n 1)" = "Results: 2 of 6 programmed; 2 changed version" ] ||
  fail "the results block is not at the end of the log"
for traced in 'zorvaflash.library: DoProgram(0) = 3' 'zorvaflash.library: SetFilename("dunroflash.ini") = 0' \
  'zorvaflash.library: cleanup_and_reset_zorva("tolmi", 1) = 0'; do
  grep -qF "$traced" "$workdir/stderr.txt" || fail "the trace lacks: $traced"
done

[ -n "${ZORVAFLASH_SCREENSHOT:-}" ] && import -window root "$ZORVAFLASH_SCREENSHOT"
[ $failures -eq 0 ] || kill "$pid"  # a dialog may still be open
press Tab  # out of the log, where Escape is the log's own
press Escape
expect_exit_code_zero

[ $failures -eq 0 ] && echo "results: all checks passed"
exit $failures
