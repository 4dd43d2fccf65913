#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2027 The Konvert developers
# SPDX-License-Identifier: MIT
"""The window moved between two monitors of one X screen, one at scale 1 and
one at scale 2 (QT_SCREEN_SCALE_FACTORS, as KDE Plasma on X11 sets it), there
and back twice: on each it is laid out for that monitor's scale, every
field, label and the button whole inside it, its frame on that monitor.
Sizes are X's, in the screen's own pixels.
    monitors_session.py KONVERT   (on a 2048x768 screen, see CMakeLists.txt)"""
import re
import subprocess
import sys

import pyatspi

from session import FIELDS, button, eventually, expect, field, launch, run_session

konvert = sys.argv[1]
MONITORS = {"left": (0, 0, 1024, 768), "right": (1024, 0, 1024, 768)}
SCALES = {"left": 1, "right": 2}


def main_window():
    return subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^DAZUDOV IRIVEDAZOZ$"],
                          capture_output=True, text=True).stdout.split()[0]


def inside():
    """The window's inside on the screen: (left, top, width, height)."""
    info = subprocess.run(["xwininfo", "-id", main_window()], capture_output=True, text=True).stdout
    return tuple(int(re.search(pattern + r":\s+(-?\d+)", info).group(1))
                 for pattern in ["Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"])


def frame():
    """The whole window, the window manager's frame and title bar included."""
    left, top, width, height = inside()
    extents = subprocess.run(["xprop", "-id", main_window(), "_NET_FRAME_EXTENTS"], capture_output=True, text=True).stdout
    l, r, t, b = (int(v) for v in re.findall(r"\d+", extents.split("=")[-1])) if "=" in extents else (0, 0, 0, 0)
    return left - l, top - t, width + l + r, height + t + b


def within(box, area):
    x, y, w, h = box
    ax, ay, aw, ah = area
    return ax <= x and ay <= y and x + w <= ax + aw and y + h <= ay + ah


def controls(app):
    return [field(app, name) for name in FIELDS] + [button(app)]


def run():
    for name, (x, y, w, h) in MONITORS.items():
        subprocess.run(["xrandr", "--setmonitor", name, f"{w}/271x{h}/203+{x}+{y}", "screen" if x == 0 else "none"],
                       check=True, capture_output=True)
    program, app = launch(konvert, QT_SCREEN_SCALE_FACTORS="left=1;right=2")
    expect("the window starts on the left monitor", within(frame(), MONITORS["left"]), True)
    designed = frame()[2:]
    places = [tuple(c.queryComponent().getExtents(pyatspi.WINDOW_COORDS)) for c in controls(app)]
    for trip in range(2):
        for monitor, (x, y) in [("right", (1100, 40)), ("left", (60, 300))]:
            scale = SCALES[monitor]
            subprocess.run(["xdotool", "windowmove", main_window(), str(x), str(y)], check=True)
            # The window manager's frame is drawn at its own size; the
            # margins it takes are rounded to the scale's pixels.
            expect(f"trip {trip + 1}: on the {monitor} monitor, the window's size is the design's at {scale}x",
                   lambda: all(abs(got - scale * was) <= 2 for got, was in zip(frame()[2:], designed)), True)
            expect(f"... its frame, title bar first, is on that monitor", lambda: within(frame(), MONITORS[monitor]), True)
            expect(f"... and every field and the button are laid out at {scale}x, whole inside the window",
                   lambda: [tuple(round(v / scale) for v in c.queryComponent().getExtents(pyatspi.WINDOW_COORDS))
                            for c in controls(app)], places)
            left, top, width, height = inside()
            expect(f"... where they stand on the screen too",
                   all(within(tuple(c.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)), (left, top, width, height))
                       for c in controls(app)), True)
    program.kill()
    program.wait()


run_session(run)
