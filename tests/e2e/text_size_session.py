#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2027 The Konvert developers
# SPDX-License-Identifier: MIT
"""The desktop's text made larger while the program runs, as GNOME's large
text makes it: its settings daemon raises Xft/DPI from 96 to 120 through
XSETTINGS (here xsettingsd), and back. The window follows each time, its
fields laid out at the new scale. Sizes are X's, in the screen's pixels.
    text_size_session.py KONVERT"""
import os
import re
import signal
import subprocess
import sys
import tempfile

import pyatspi

from session import FIELDS, button, expect, field, launch, run_session, start

konvert = sys.argv[1]


def main_window():
    return subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^DAZUDOV IRIVEDAZOZ$"],
                          capture_output=True, text=True).stdout.split()[0]


def inside():
    """The main window's inside: (width, height)."""
    info = subprocess.run(["xwininfo", "-id", main_window()], capture_output=True, text=True).stdout
    return tuple(int(re.search(pattern + r":\s+(\d+)", info).group(1)) for pattern in ["Width", "Height"])


def frame():
    """What the window manager's frame adds: (width, height)."""
    extents = subprocess.run(["xprop", "-id", main_window(), "_NET_FRAME_EXTENTS"], capture_output=True, text=True).stdout
    left, right, top, bottom = (int(v) for v in re.findall(r"\d+", extents.split("=")[-1]))
    return left + right, top + bottom


def run():
    settings = tempfile.NamedTemporaryFile("w", suffix=".conf", delete=False)
    dpi = lambda value: (settings.seek(0), settings.truncate(), settings.write(f"Xft/DPI {value * 1024}\n"), settings.flush())
    dpi(96)
    said = tempfile.NamedTemporaryFile("w+", suffix=".log")
    daemon = start("xsettingsd", "-c", settings.name, stderr=said)
    expect("the settings daemon has taken the screen's settings", lambda: "Created window" in open(said.name).read(), True)
    program, app = launch(konvert)
    designed, framed = inside(), frame()
    controls = [field(app, name) for name in FIELDS] + [button(app)]
    places = [tuple(c.queryComponent().getExtents(pyatspi.WINDOW_COORDS)) for c in controls]
    for value in [120, 96, 120]:
        scale = value / 96
        dpi(value)
        daemon.send_signal(signal.SIGHUP)
        expect(f"at Xft/DPI {value}, the window's inside is the design's at {scale}x (its frame not scaled)",
               lambda: all(abs(got - round(was * scale + (scale - 1) * extra)) <= 2
                           for got, was, extra in zip(inside(), designed, framed)), True)
        expect("... and every field and the button are laid out at that scale",
               lambda: all(all(abs(got - round(was * scale)) <= 1 for got, was in zip(
                   c.queryComponent().getExtents(pyatspi.WINDOW_COORDS), place)) for c, place in zip(controls, places)), True)
    program.kill()
    program.wait()
    os.unlink(settings.name)


run_session(run)
