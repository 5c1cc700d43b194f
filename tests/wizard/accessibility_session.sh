#!/usr/bin/env bash
# Runs a command as under a desktop with assistive tools on: a session bus, the accessibility
# bus started on it, and Qt's bridge told to stay on. Used under xvfb-run.
exec dbus-run-session -- bash -c '
  dbus-send --session --dest=org.a11y.Bus --print-reply /org/a11y/bus org.a11y.Bus.GetAddress \
    >/dev/null || { echo "the accessibility bus did not start"; exit 1; }
  QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 ZORVAFLASH_REQUIRE_ACCESSIBILITY=1 exec "$@"' bash "$@"
