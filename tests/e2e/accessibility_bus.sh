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
        # Up once it gives the address of the accessibility bus (a minute at most).
        for _ in $(seq 600); do
            gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus --method org.a11y.Bus.GetAddress \
                >/dev/null 2>&1 && break
            kill -0 $launcher 2>/dev/null || { echo "at-spi-bus-launcher ended" >&2; exit 1; }
            sleep 0.1
        done
        # -B: no bytecode beside the scripts, which the source tree would then
        # hold while the packaging test lints it.
        /usr/bin/python3 -B "$0" "$@"' "$@"
}
