#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Konvert developers
# SPDX-License-Identifier: MIT
# Runs a desktop test (one of the Python scripts beside it) on a private
# Xvfb display with openbox and an accessibility bus of its own; the screen
# is 1024x768 unless X_SCREEN_SIZE says otherwise.
#   on_desktop.sh SCRIPT.py ARGUMENT …
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

. "$here/../../scripts/xsession.sh"
. "$here/accessibility_bus.sh"
start_x_session "${X_SCREEN_SIZE:-1024x768}" openbox
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
on_accessibility_bus "$here/$1" "${@:2}"
