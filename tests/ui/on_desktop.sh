#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2027 The Konvert developers
# SPDX-License-Identifier: MIT
# Runs a widget test on a private X display with a window manager, where a
# desktop's platform theme gives the palette.   on_desktop.sh COMMAND [ARGUMENT …]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../scripts/xsession.sh"
start_x_session 1024x768 openbox
"$@"
