#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Konvert developers
# SPDX-License-Identifier: MIT
# Runs a command on a private Xvfb display of its own: a Windows test under
# Wine that opens windows needs one.   on_display.sh COMMAND [ARGUMENT …]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../scripts/xsession.sh"
start_x_session 800x600
"$@"
