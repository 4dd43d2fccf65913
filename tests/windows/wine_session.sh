#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Konvert developers
# SPDX-License-Identifier: MIT
# Runs the Windows driver's scenarios against the Windows program under Wine,
# on a private Xvfb display with openbox; then the small-screen driver on a
# 640x480 screen at 192 dpi, where the window as designed does not fit, with
# no window manager: under openbox, Wine's X11 window comes out fitted to the
# screen (a plain X window of the same size, from xmessage, does not),
# whatever size the program gave it.
#   wine_session.sh WINE DRIVER SMALL_SCREEN KONVERT
# With --random SEED first, only the random MSAA client runs, from SEED.
#   wine_session.sh --random SEED WINE RANDOM_CLIENT KONVERT
# The drivers are GoogleTest programs: GTEST_FILTER in the environment picks
# their scenarios, as --gtest_filter does.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
seed=
if [ "$1" = --random ]; then
    seed=$2
    shift 2
fi
wine=$1 driver=$2
if [ -n "$seed" ]; then
    small_screen=
    konvert=$3
else
    small_screen=$3
    konvert=$4
fi
wineserver=$(dirname "$wine")/wineserver
konvert=$("$wine" winepath -w "$konvert" 2>/dev/null)
. "$here/../../scripts/xsession.sh"

if [ -n "$seed" ]; then
    status=0
    (
        start_x_session 1024x768 openbox
        KONVERT_RANDOM_SEED=$seed timeout 300 "$wine" "$driver" "$konvert"
    ) || status=$?
    "$wineserver" -k 2>/dev/null || true
    exit "$status"
fi

status=0
(
    start_x_session 1024x768 openbox
    timeout 240 "$wine" "$driver" "$konvert"
) || status=$?
"$wineserver" -k 2>/dev/null || true

desktop='HKCU\Control Panel\Desktop'
"$wine" reg add "$desktop" /v LogPixels /t REG_DWORD /d 192 /f >/dev/null 2>&1
(
    start_x_session 640x480
    timeout 120 "$wine" "$small_screen" "$konvert"
) || status=$?
"$wine" reg delete "$desktop" /v LogPixels /f >/dev/null 2>&1 || true
"$wineserver" -k 2>/dev/null || true
exit "$status"
