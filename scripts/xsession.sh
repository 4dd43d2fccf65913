# SPDX-FileCopyrightText: 2026 The Konvert developers
# SPDX-License-Identifier: MIT
# Sourced by scripts that need a private X display: `start_x_session SIZE [openbox]`
# starts Xvfb (and openbox) on a free display, exports DISPLAY once the server
# (and the window manager) answer, and ends them when the script exits.
start_x_session() {
    local size=$1 wm=${2:-}
    local number=$((100 + RANDOM % 400))
    while [ -e "/tmp/.X$number-lock" ]; do number=$((number + 1)); done
    Xvfb ":$number" -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
    x_session_pids=($!)
    trap 'kill "${x_session_pids[@]}" 2>/dev/null || true' EXIT
    export DISPLAY=:$number
    for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
    if [ "$wm" = openbox ]; then
        openbox >/dev/null 2>&1 &
        x_session_pids+=($!)
        for _ in $(seq 50); do  # until the window manager has taken over the screen
            xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
            sleep 0.1
        done
    fi
}
