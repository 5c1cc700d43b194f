#!/usr/bin/env bash
# Start-up, Next and Back between the pages, F5, and Escape ending the program with code 0.
source "$(dirname "$0")/window_session.sh"

start_program
# The window appears only after the list was built and the library initialised once more.
[ "$(calls qelUnloadLibrary)" -eq 1 ] || fail "start-up did not rebuild the list once"
[ "$(calls qelInitializeLibrary)" -eq 2 ] || fail "start-up did not initialise twice"

# A normal top-level window, so that task bars and Alt+Tab list it, of a fixed size.
properties="$(xprop -id "$window" _NET_WM_WINDOW_TYPE WM_TRANSIENT_FOR WM_NORMAL_HINTS WM_CLASS)"
grep -q '_NET_WM_WINDOW_TYPE(ATOM) = _NET_WM_WINDOW_TYPE_NORMAL$' <<<"$properties" ||
  fail "the window is not of the normal type: $properties"
grep -q 'WM_TRANSIENT_FOR(WINDOW): window id' <<<"$properties" &&
  fail "the window is transient for another: $properties"
grep -q 'program specified minimum size: 800 by 433' <<<"$properties" &&
  grep -q 'program specified maximum size: 800 by 433' <<<"$properties" ||
  fail "the window is not of a fixed size: $properties"
# Motif hints: functions and decorations may close but neither minimise (8, 32) nor maximise
# (16, 64).
read -r functions decorations < <(xprop -id "$window" _MOTIF_WM_HINTS |
  awk -F'[=,]' '{ gsub(/ /, ""); print $3, $4 }')
[ $((functions & 0x20)) -ne 0 ] && [ $((functions & 0x18)) -eq 0 ] &&
  [ $((decorations & 0x60)) -eq 0 ] ||
  fail "the title bar offers more than closing: functions $functions, decorations $decorations"
grep -q 'WM_CLASS(STRING) = "zorvaflash_gui"' <<<"$properties" ||
  fail "the window's class does not name the program: $properties"

# Next, Next: the release-notes page resolves every listed device.
press Return
press Return
identities='GetEan|GetEanZorva'
wait_until 120 calls_reach "$identities" 1 || fail "Next, Next did not reach the release-notes page"
first_arrival="$(calls "$identities")"

# Back and Next again: a second arrival, a second round of resolutions.
press alt+b
press Return
wait_until 120 calls_reach "$identities" $((first_arrival * 2)) ||
  fail "Back then Next did not arrive at the release-notes page again"

# Back to page 0 and forward again with the Next button's mnemonic.
press alt+b
press alt+b
press alt+n
press alt+n
wait_until 120 calls_reach "$identities" $((first_arrival * 3)) ||
  fail "Back to the readme page and forward again did not reach the release-notes page"

press F5
wait_until 120 calls_reach qelUnloadLibrary 2 || fail "F5 did not rebuild the device list"

# A device plugged in while the window is open rebuilds the list at once.
bench unplug "$(bench list | awk 'NR > 1 && / yes / { print $1; exit }')" >/dev/null
wait_until 120 calls_reach qelUnloadLibrary 3 || fail "unplugging a device did not rebuild the list"

# With no row selected, the list's context menu offers Flash LEDs disabled: a click on it does
# not choose it, so the menu stays open until Escape.
press alt+b
press_pause
xdotool mousemove --window "$window" 400 200 click 3
wait_until 60 test "$(visible_windows)" -eq 2 || fail "the context menu did not open"
# The menu opens at the pointer, Flash LEDs its first entry.
xdotool mousemove --window "$window" 420 210 click 1
press_pause
xdotool key Escape
# Escape comes after the click: once it has closed the menu, the click has been handled, and
# had it chosen Flash LEDs, the LEDs would have been called and Escape would have closed the
# window.
wait_until 60 test "$(visible_windows)" -eq 1 ||
  fail "Escape did not close the context menu, or the click closed it and Escape the window"
[ "$(calls 'qelOpenChannel|vdFlashLeds')" -eq 0 ] || fail "Flash LEDs was enabled with no row selected"
process_ended && fail "a click chose a disabled Flash LEDs and Escape then closed the window"

# The list's context menu on a selected row flashes that device's LEDs: one open, ten LED calls.
press_pause
xdotool mousemove --window "$window" 100 74 click 1
xdotool mousemove --window "$window" 100 74 click 3
press Down Return
wait_until 120 calls_reach vdFlashLeds 10 || fail "Flash LEDs did not blink the selected device"
[ "$(calls qelOpenChannel)" -eq 1 ] || fail "Flash LEDs did not open exactly one channel"

press Escape
expect_exit_code_zero
echo "resolutions per arrival at the release-notes page: $first_arrival"
[ $failures -eq 0 ] && echo "navigation: all checks passed"
exit $failures
