#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Konvert developers
# SPDX-License-Identifier: MIT
# Runs wayland_session.py against weston, a real Wayland compositor, shown
# through its X11 backend on a private Xvfb display, with an accessibility bus
# of its own.   wayland_session.sh KONVERT
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

. "$here/../../scripts/xsession.sh"
. "$here/accessibility_bus.sh"
start_x_session 1024x768
XDG_RUNTIME_DIR=$(mktemp -d)
export XDG_RUNTIME_DIR
chmod 700 "$XDG_RUNTIME_DIR"
trap 'end_x_session; rm -rf "$XDG_RUNTIME_DIR"' EXIT
# No panel, no screen lock, no animations (a closing box would keep the
# focus from its window while it fades), and an input method that exits at
# once, so that weston's on-screen keyboard stays away.
cat > "$XDG_RUNTIME_DIR/weston.ini" <<INI
[core]
idle-time=0
[shell]
panel-position=none
locking=false
animation=none
close-animation=none
startup-animation=none
focus-animation=none
[input-method]
path=$(command -v true)
INI
weston --backend=x11-backend.so --config="$XDG_RUNTIME_DIR/weston.ini" --socket=konvert-test \
    --width=800 --height=600 --debug >"$XDG_RUNTIME_DIR/weston.log" 2>&1 &
x_session_pids+=($!)
x_session_wait weston "$!" test -S "$XDG_RUNTIME_DIR/konvert-test" || { cat "$XDG_RUNTIME_DIR/weston.log"; exit 1; }
export WAYLAND_DISPLAY=konvert-test
on_accessibility_bus "$here/wayland_session.py" "$1"
