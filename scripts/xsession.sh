# SPDX-FileCopyrightText: 2026 The Konvert developers
# SPDX-License-Identifier: MIT
# Sourced by scripts that need a private X display: `start_x_session SIZE [openbox]`
# starts Xvfb (and openbox) on a free display, exports DISPLAY once the server
# (and the window manager) answer, and ends them when the script exits. If
# either is not up within a minute, the script stops with a message: a session
# without its window manager gives no window the focus, and every check after
# that would fail for a reason it does not name.
start_x_session() {
    local size=$1 wm=${2:-} ready
    ready=$(mktemp)
    # Xvfb picks a free display itself and writes its number once it accepts
    # connections, however long a busy machine makes it take.
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$ready" >/dev/null 2>&1 &
    x_session_pids=($!)
    trap 'kill "${x_session_pids[@]}" 2>/dev/null || true' EXIT
    x_session_wait "Xvfb" "${x_session_pids[0]}" test -s "$ready" || { rm -f "$ready"; exit 1; }
    export DISPLAY=:$(head -n 1 "$ready")
    rm -f "$ready"
    if [ "$wm" = openbox ]; then
        openbox >/dev/null 2>&1 &
        x_session_pids+=($!)
        x_session_wait "openbox" "$!" x_session_managed || exit 1
    fi
}

# Whether a window manager has taken over the screen.
x_session_managed() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

# x_session_wait NAME PID COMMAND...: waits until COMMAND succeeds; fails with
# a message if process PID ends first or a minute passes.
x_session_wait() {
    local name=$1 pid=$2
    shift 2
    for _ in $(seq 600); do
        "$@" && return 0
        kill -0 "$pid" 2>/dev/null || { echo "$name ended before it was ready" >&2; return 1; }
        sleep 0.1
    done
    echo "$name was not ready after a minute" >&2
    return 1
}
