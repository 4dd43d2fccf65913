#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2027 The Konvert developers
# SPDX-License-Identifier: MIT
"""Where assistive technology (a magnifier, a screen reader's highlight) is
told things stand, at Qt scale factors 1, 1.5 and 2: in the screen's own
pixels, as X has the window, for a field, a character and a point.
    scaled_session.py KONVERT"""
import os
import re
import subprocess
import sys

import pyatspi

from session import FIELDS, application, eventually, expect, field, run_session, start, texts, xdotool

konvert = sys.argv[1]
SCREEN, WINDOW = pyatspi.DESKTOP_COORDS, pyatspi.WINDOW_COORDS


def main_window():
    return subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^DAZUDOV IRIVEDAZOZ$"],
                          capture_output=True, text=True).stdout.split()[0]


def client_origin():
    """The top left of the main window's inside on the screen, as X has it."""
    info = subprocess.run(["xwininfo", "-id", main_window()], capture_output=True, text=True).stdout
    return (int(re.search(r"Absolute upper-left X:\s+(-?\d+)", info).group(1)),
            int(re.search(r"Absolute upper-left Y:\s+(-?\d+)", info).group(1)))


def run():
    designed = None
    for scale in ["1", "1.5", "2"]:
        environment = {**os.environ, "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", "QT_QPA_PLATFORM": "xcb",
                       "QT_SCALE_FACTOR": scale}
        program = start(konvert, env=environment)
        app = application(program)
        signed = field(app, FIELDS[0])
        component, text = signed.queryComponent(), signed.queryText()
        x, y, width, height = component.getExtents(SCREEN)
        left, top = client_origin()
        inside = tuple(component.getExtents(WINDOW))
        if designed is None:
            designed = inside
        expect(f"at {scale}x, the field's place on the screen is its place in the window plus the window's, as X has it",
               lambda: tuple(component.getExtents(SCREEN)), (left + inside[0], top + inside[1], inside[2], inside[3]))
        expect(f"... its place in the window is the designed one at {scale}x",
               tuple(round(v / float(scale)) for v in inside), designed)
        expect(f"... and its position and size say the same", (tuple(component.getPosition(SCREEN)), tuple(component.getSize())),
               ((left + inside[0], top + inside[1]), (inside[2], inside[3])))
        cx, cy, cw, ch = text.getCharacterExtents(0, SCREEN)
        expect(f"... its first character lies inside it", (x <= cx < x + width and y <= cy and cy + ch <= y + height + 1), True)
        expect(f"... the point at that character's middle is the field's, at offset 0",
               (component.contains(cx + cw // 2, cy + ch // 2, SCREEN),
                text.getOffsetAtPoint(cx + max(cw // 2 - 1, 0), cy + ch // 2, SCREEN)), (True, 0))
        expect(f"... and a point past the field's right edge is not", component.contains(x + width + 2, y + height // 2, SCREEN),
               False)
        # Ranges as any client may give them: reversed, past either end, to
        # the end (-1); a range spans its first to its last character.
        xdotool("type", "12345")
        expect(f"... typed into, the field holds 12345", lambda: texts(app)[0], "12345")
        whole = tuple(text.getRangeExtents(0, -1, SCREEN))
        first, last = text.getCharacterExtents(0, SCREEN), text.getCharacterExtents(text.characterCount - 1, SCREEN)
        expect(f"... a range from the first character to the last spans their boxes",
               whole, (first[0], first[1], last[0] + last[2] - first[0], max(first[3], last[3])))
        expect(f"... and reversed or past the ends it is the same range",
               (tuple(text.getRangeExtents(text.characterCount, 0, SCREEN)), tuple(text.getRangeExtents(-7, 2**31 - 1, SCREEN))),
               (whole, whole))
        # Moved by the window manager's way, the window takes its field along.
        before = client_origin()
        subprocess.run(["xdotool", "windowmove", main_window(), "30", "20"], check=True)
        moved = eventually(lambda: client_origin() != before, True)
        left, top = client_origin()
        expect(f"... and once the window is moved, the field is where X has it then",
               lambda: (moved, tuple(component.getExtents(SCREEN))), (True, (left + inside[0], top + inside[1], inside[2], inside[3])))
        program.kill()
        program.wait()


run_session(run)
