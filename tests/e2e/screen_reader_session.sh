#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Konvert developers
# SPDX-License-Identifier: MIT
# Runs screen_reader_session.py on a private Xvfb display with openbox, an
# accessibility bus of its own, and a speech dispatcher and an Orca of its
# own that speak to nobody.   screen_reader_session.sh KONVERT
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

# Orca does not start while a process of the same user is named orca, as it
# asks pgrep, which reads /proc: the user's own screen reader, another run of
# this test, one left defunct. So the session runs in a PID namespace of its
# own, with a /proc of its own, where its Orca sees no other; nothing outside
# is seen or stopped, and everything inside ends with it. Beside it runs a
# process named orca, as the user's own screen reader would, which must
# still run afterwards. Where no namespace can be made, the session runs as
# it is and needs no other Orca.
if [ -z "${KONVERT_OWN_PIDS:-}" ]; then
    # unshare makes every mount private first, which it cannot in a chroot
    # (its root is no mount); as root, /proc alone is made private and
    # mounted again.
    own=(unshare --pid --fork --mount-proc --kill-child)
    [ "$(id -u)" -eq 0 ] || own=(unshare --user --map-current-user --pid --fork --mount-proc --kill-child)
    if ! why=$("${own[@]}" true 2>&1); then
        own=(unshare --pid --fork --mount --propagation unchanged --kill-child
             sh -c 'mount --make-rprivate /proc && mount -t proc proc /proc && exec "$@"' own)
        if [ "$(id -u)" -ne 0 ] || ! "${own[@]}" true 2>/dev/null; then
            echo "screen_reader_session: no PID namespace here (${why%%$'\n'*}); Orca needs no other Orca of this" \
                "user to be running" >&2
            own=()
        fi
    fi
fi
if [ -z "${KONVERT_OWN_PIDS:-}" ] && ((${#own[@]})); then
    outside=$(mktemp -d)
    # It, and the namespace with all in it, end with this script however
    # the script ends; it in a quarter of an hour at most.
    cp "$(command -v sleep)" "$outside/orca"
    setpriv --pdeathsig KILL "$outside/orca" 900 &
    beside=$!
    trap 'kill "$beside" 2>/dev/null || true; rm -rf "$outside"' EXIT
    status=0
    KONVERT_OWN_PIDS=1 setpriv --pdeathsig KILL "${own[@]}" "$0" "$@" || status=$?
    if [ "$(cat "/proc/$beside/comm" 2>/dev/null)" != orca ]; then
        echo "FAIL the process named orca beside the test no longer runs" >&2
        status=1
    fi
    exit $status
fi

. "$here/../../scripts/xsession.sh"
. "$here/accessibility_bus.sh"
start_x_session 1024x768 openbox
work=$(mktemp -d)
trap 'end_x_session; rm -rf "$work"' EXIT
# Everything the speech dispatcher and Orca read or write stays in $work: no
# sound device (libao's null driver; speech-dispatcher blocks Orca when it
# has no audio), and the generic module only writes what it would say.
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run XDG_DATA_HOME=$work/data
mkdir -p "$HOME" "$XDG_CONFIG_HOME/speech-dispatcher/modules" "$XDG_RUNTIME_DIR" "$XDG_DATA_HOME" "$work/orca"
chmod 700 "$XDG_RUNTIME_DIR"
echo "default_driver=null" > "$HOME/.libao"
cat > "$XDG_CONFIG_HOME/speech-dispatcher/speechd.conf" <<CONF
AudioOutputMethod "libao"
AddModule "generic" "sd_generic" "generic.conf"
DefaultModule generic
DefaultLanguage "en"
CONF
cat > "$XDG_CONFIG_HOME/speech-dispatcher/modules/generic.conf" <<CONF
GenericExecuteSynth "printf '%s\\\\n' \'\$DATA\' >> $work/spoken.txt"
AddVoice "en" "MALE1" "en"
CONF
on_accessibility_bus "$here/screen_reader_session.py" "$1" "$work"
