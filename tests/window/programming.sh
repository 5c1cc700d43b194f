#!/usr/bin/env bash
# The whole road of an update in a real window: select the devices, the release notes, Start
# Upgrade, every device programmed and restarted, the list rebuilt with the new firmware; a run
# that succeeds ends with Enter, a run with a device that has no package does not. ROAD (1, 2
# or 3) takes one road on a fresh bench, so that ctest can run the three side by side; without
# it, all three run one after the other.
road="${ROAD:-all}"
source "$(dirname "$0")/window_session.sh"
takes() { [ "$road" = all ] || [ "$road" = "$1" ]; }

devices_with_a_package="compact pcie_dual marvo marvo2 marvo_pci"
no_package="light"
for device in $devices_with_a_package $no_package; do bench set "$device" program_ms 300 >/dev/null; done
firmware_of() { bench list | awk -v name="$1" '$1 == name { print $5 }'; }
declare -A before
for device in $devices_with_a_package; do before[$device]="$(firmware_of "$device")"; done

# run_update: Select All on page 1, on to the update page, Start Upgrade, wait for the rebuild.
run_update() {
  local restarts=$1
  start_update
  wait_until 300 calls_reach 'cleanup_and_reset|cleanup_and_reset_zorva' "$restarts" ||
    fail "not every selected device was restarted"
  wait_until 120 calls_reach qelUnloadLibrary $(($(calls qelUnloadLibrary) + 1)) ||
    fail "the device list was not rebuilt after the run"
}

# Road 1: the device without a package is selected too: the others are programmed, "Failure!".
if takes 1; then
start_program
run_update 6
[ "$(calls 'DoProgram|DoProgramZorva')" -eq 5 ] || fail "expected five programming calls"
press Return  # neither Next nor Close is the default button after a failure
# F5 after it rebuilds the list: once it has, the window has taken the Enter and still runs.
unloads=$(calls qelUnloadLibrary)
press F5
wait_until 120 calls_reach qelUnloadLibrary $((unloads + 1)) ||
  fail "the window did not take F5 after Enter on a failed run"
process_ended && fail "Enter ended the program after a failed run"
press Escape
expect_exit_code_zero
for device in $devices_with_a_package; do
  [ "$(firmware_of "$device")" != "${before[$device]}" ] || fail "$device kept its old firmware"
done
fi

# Road 2: without the device that has no package, the run succeeds and Enter closes the window.
if takes 2; then
rm -f "$ZORVAFLASH_SIM_TRACE"
bench unplug "$no_package" >/dev/null
start_program
run_update 5
[ "$(calls 'DoProgram|DoProgramZorva')" -eq 5 ] || fail "expected five programming calls"
press Return  # Close is the default button after a success
expect_exit_code_zero
fi

# Road 3: the close box during a run: the window stays until the run has ended, then the
# program ends with code 0.
if takes 3; then
rm -f "$ZORVAFLASH_SIM_TRACE"
bench unplug "$no_package" >/dev/null
bench set compact program_ms 6000 >/dev/null
start_program
start_update
wait_until 120 calls_reach 'DoProgram|DoProgramZorva' 1 || fail "the run did not start"
python3 "$(dirname "$0")/close_request.py" "$window" || fail "could not ask the window to close"
[ "$(calls 'cleanup_and_reset|cleanup_and_reset_zorva')" -eq 0 ] ||
  fail "the devices were restarted before the close request was sent"
# The next device's programming comes 6 s after the close request, long after the window took
# it: the program must still run then.
wait_until 120 calls_reach 'DoProgram|DoProgramZorva' 2 || fail "the run did not go on to the next device"
process_ended && fail "the close request ended the program during the run"
wait_until 300 process_ended || fail "the program did not end after the run"
[ "$(calls 'cleanup_and_reset|cleanup_and_reset_zorva')" -eq 5 ] ||
  fail "the run did not restart every device before the program ended"
expect_exit_code_zero
fi

[ $failures -eq 0 ] && echo "programming: all checks passed"
exit $failures
