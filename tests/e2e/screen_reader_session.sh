#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Konvert developers
# SPDX-License-Identifier: MIT
# Runs screen_reader_session.py on a private Xvfb display with openbox, an
# accessibility bus of its own, and a speech dispatcher and an Orca of its
# own that speak to nobody.   screen_reader_session.sh KONVERT
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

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
