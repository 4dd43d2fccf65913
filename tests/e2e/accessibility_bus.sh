# SPDX-FileCopyrightText: 2026 The Konvert developers
# SPDX-License-Identifier: MIT
# Sourced by the desktop tests: `on_accessibility_bus SCRIPT.py ARGUMENT …`
# runs a test script in a D-Bus session of its own, with an accessibility
# bus that ends with it.
on_accessibility_bus() {
    dbus-run-session -- bash -c '
        /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
        launcher=$!
        trap "kill $launcher 2>/dev/null || true" EXIT
        sleep 0.5
        /usr/bin/python3 "$0" "$@"' "$@"
}
