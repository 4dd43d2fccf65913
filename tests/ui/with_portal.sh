#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2027 The Konvert developers
# SPDX-License-Identifier: MIT
# Runs a command on a session bus of its own where fake_portal.py is the
# desktop portal.   with_portal.sh COMMAND [ARGUMENT …]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${KONVERT_IN_PORTAL_BUS:-}" ]; then
    KONVERT_IN_PORTAL_BUS=1 exec dbus-run-session -- "$0" "$@"
fi
/usr/bin/python3 "$here/fake_portal.py" &
portal=$!
trap 'kill $portal 2>/dev/null; wait $portal 2>/dev/null || true' EXIT
gdbus wait --session --timeout 60 org.freedesktop.portal.Desktop
"$@"
