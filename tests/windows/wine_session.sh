#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Konvert developers
# SPDX-License-Identifier: MIT
# Runs the Windows driver against the Windows program under Wine, on a
# private Xvfb display with openbox.   wine_session.sh WINE DRIVER KONVERT
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

. "$here/../../scripts/xsession.sh"
start_x_session 1024x768 openbox
wine=$1
konvert=$("$wine" winepath -w "$3" 2>/dev/null)
status=0
timeout 120 "$wine" "$2" "$konvert" || status=$?
"$(dirname "$wine")/wineserver" -k 2>/dev/null || true
exit "$status"
