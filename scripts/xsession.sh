# SPDX-FileCopyrightText: 2026 The Konvert developers
# SPDX-License-Identifier: MIT
# Sourced by scripts that need a private X display: `start_x_session SIZE [openbox]`
# starts Xvfb (and openbox) on a free display, exports DISPLAY once the server
# (and the window manager) answer, and ends them when the script exits. If
# either is not up within a minute, the script stops with a message and what
# the helper printed: a session without its window manager gives no window
# the focus, and every check after that would fail for a reason it does not
# name.
#
# The server never resets: Xvfb resets when its last client leaves, and the
# first `xprop` that asks whether openbox is up can be that client; openbox
# connecting during the reset then fails to open the display (seen about once
# in sixty starts). A session ends only when its helpers have gone, so that
# none outlives the test that started it.
start_x_session() {
    local size=$1 wm=${2:-} ready
    x_session_log=$(mktemp -d)
    ready=$x_session_log/display
    x_session_pids=()
    trap end_x_session EXIT
    # Xvfb picks a free display itself and writes its number once it accepts
    # connections, however long a busy machine makes it take.
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$ready" >"$x_session_log/Xvfb" 2>&1 &
    x_session_pids+=($!)
    x_session_wait Xvfb "$!" test -s "$ready" || exit 1
    export DISPLAY=:$(head -n 1 "$ready")
    if [ "$wm" = openbox ]; then
        openbox >"$x_session_log/openbox" 2>&1 &
        x_session_pids+=($!)
        x_session_wait openbox "$!" x_session_managed || exit 1
    fi
}

# Ends the session's helpers, the server last, and waits until each has gone
# (ten seconds, then it is killed).
end_x_session() {
    local i pid
    for ((i = ${#x_session_pids[@]} - 1; i >= 0; i--)); do
        pid=${x_session_pids[i]}
        kill "$pid" 2>/dev/null || continue
        for _ in $(seq 100); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -9 "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    x_session_pids=()
    rm -rf "$x_session_log"
}

# Whether a window manager has taken over the screen.
x_session_managed() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

# x_session_wait NAME PID COMMAND...: waits until COMMAND succeeds; fails with
# a message (and what NAME printed, if it printed into the session's log) if
# process PID ends first or a minute passes.
x_session_wait() {
    local name=$1 pid=$2 why
    shift 2
    why="was not ready after a minute"
    for _ in $(seq 600); do
        "$@" && return 0
        kill -0 "$pid" 2>/dev/null || { why="ended before it was ready"; break; }
        sleep 0.1
    done
    echo "$name $why" >&2
    if [ -s "$x_session_log/$name" ]; then
        sed "s/^/$name: /" "$x_session_log/$name" >&2
    fi
    return 1
}
