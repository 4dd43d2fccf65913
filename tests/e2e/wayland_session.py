#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 The Konvert developers
# SPDX-License-Identifier: MIT
"""The real program on weston with Qt's Wayland platform: keys and clicks
sent with xdotool to weston's window, the texts read back through the
accessibility bus, and where weston put each window read from its scene
graph. A Wayland client cannot place its windows, so where they stand is the
compositor's; the rest is as on X11.

    wayland_session.py KONVERT   (inside dbus-run-session, see wayland_session.sh)
"""
import os
import re
import subprocess
import sys
import time

import pyatspi

from session import (FIELDS, STEPS, application, box, check_start_and_a_conversion, deselect, eventually, expect, field,
                     focused, limit_time, run_session, selection, start, take, texts, whole, xdotool)

konvert = sys.argv[1]
limit_time(120)


def windows():
    """Weston's top-level windows: {title: (app id, left, top, right, bottom)}."""
    out = subprocess.run(["weston-debug", "scene-graph"], capture_output=True, text=True, timeout=10).stdout
    found = {}
    for match in re.finditer(r"top-level window '([^']*)' of ([^,]*),[^\n]*\n\s*position: \((-?\d+), (-?\d+)\) -> "
                             r"\((-?\d+), (-?\d+)\)", out):
        found[match.group(1)] = (match.group(2), *(int(match.group(i)) for i in range(3, 7)))
    return found


def wait_for_window(title, present=True):
    for _ in range(50):
        if (title in windows()) == present:
            return True
        time.sleep(0.1)
    return False


def on_field(app, name, dx, dy):
    """Where (dx, dy) of a field lies on weston's output. The accessibility
    bus gives places inside the window's client area, which stands in the
    window's frame with equal margins left, right and below."""
    _, left, _, right, bottom = windows()["DAZUDOV IRIVEDAZOZ"]
    _, _, width, height = app[0].queryComponent().getExtents(pyatspi.WINDOW_COORDS)
    margin = (right - left - width) // 2
    x, y, _, _ = field(app, name).queryComponent().getExtents(pyatspi.WINDOW_COORDS)
    return left + margin + x + dx, bottom - margin - height + y + dy


def menu_open(app):
    """Whether a context menu is on weston's output: a popup there (a tooltip
    is one too) while the program shows a menu."""
    out = subprocess.run(["weston-debug", "scene-graph"], capture_output=True, text=True, timeout=10).stdout
    if "role xdg_popup" not in out:
        return False
    for child in app:
        try:
            if child is not None and child.getRole() == pyatspi.ROLE_POPUP_MENU \
                    and child.getState().contains(pyatspi.STATE_SHOWING):
                return True
        except Exception:  # gone between the listing and the question
            continue
    return False


def click_at(x, y):
    """Clicks at (x, y) of weston's output, through weston's X11 window."""
    xdotool("mousemove", "--window", output_window, str(x), str(y))
    # The window's own title bar was seen to miss a click sent at once after
    # the pointer came; no sign of it being ready was found to wait for, so
    # this one wait is a time.
    time.sleep(0.4)
    xdotool("click", "1")


def run():
    global output_window
    output_window = subprocess.run(["xdotool", "search", "--sync", "--class", "weston"], capture_output=True,
                                   text=True, check=True).stdout.split()[0]
    xdotool("windowfocus", output_window)
    # From outside weston's window, so that the pointer enters it when it moves there.
    xdotool("mousemove", "900", "700")
    environment = {**os.environ, "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", "QT_QPA_PLATFORM": "wayland"}
    environment.pop("DISPLAY", None)  # Wayland or nothing
    program = start(konvert, env=environment)
    app = application(program)
    expect("the window is on weston with its title and desktop file name",
           wait_for_window("DAZUDOV IRIVEDAZOZ") and windows()["DAZUDOV IRIVEDAZOZ"][0], "org.konvert.Konvert")
    check_start_and_a_conversion(app)

    refused, before = STEPS["over_unsigned"], texts(app)
    take(app, refused)
    eventually(lambda: selection(app, refused.focus), whole(refused.typed))
    expect("70000 is refused silently", (texts(app), box()), (refused.after(before), None))
    expect("... the focus stays with the text selected", (focused(app), selection(app, refused.focus)),
           (refused.focus, whole(refused.typed)))

    _, left, top, right, bottom = windows()["DAZUDOV IRIVEDAZOZ"]
    fitting, over = STEPS["five_back"], STEPS["over_signed"]
    take(app, fitting)
    expect("a fitting value then converts", lambda: (texts(app), focused(app)), (fitting.texts, fitting.focus))
    take(app, over)
    expect("leaving 40000 shows Prekoracenje", lambda: box(), ("konvert", over.words))
    expect("... in a window of its own", wait_for_window("konvert"), True)
    click_at(left + 10, bottom - 10)  # on the blocked main window
    xdotool("key", "Return")
    expect("after a click on the main window, Return still closes the box", lambda: (box(), wait_for_window("konvert", False)),
           (None, True))
    expect("... and the focus is back with 40000 selected",
           lambda: (focused(app), selection(app, over.focus)), (over.focus, whole(over.typed)))

    empty, before = STEPS["empty_signed"], texts(app)
    take(app, empty)
    expect("an empty signed field shows the error box", lambda: box(), ("konvert", empty.words))
    click_at(left + 10, bottom - 10)
    xdotool("key", "Return")
    expect("after a click on the main window, Return closes the error box", lambda: box(), None)
    expect("... and the focus is where it was going", lambda: focused(app), empty.focus)
    expect("... which changed nothing", texts(app), empty.after(before))

    # A right double click (two right clicks within the double-click time)
    # after a refused move: nothing of it reaches the other field, no menu.
    xdotool("key", "Tab")
    xdotool("type", "1" * 17)
    xdotool("key", "Tab")
    eventually(lambda: selection(app, FIELDS[2]), (0, 17))
    # A refusal selects the text again: the sign that the clicks were taken.
    deselect(app, FIELDS[2])
    x, y = on_field(app, FIELDS[3], 20, 14)
    xdotool("mousemove", "--window", output_window, str(x), str(y))
    xdotool("click", "--repeat", "2", "--delay", "150", "3")
    eventually(lambda: selection(app, FIELDS[2]), (0, 17))
    expect("a right double click after a refused move opens no menu", (menu_open(app), focused(app)), (False, FIELDS[2]))
    # Tab from the unsigned field converted its value: the two decimal fields and hex read as after that step.
    converted = [*fitting.texts[:2], "1" * 17, fitting.texts[3]]
    expect("... and changes nothing", (texts(app), selection(app, FIELDS[2])), (converted, (0, 17)))
    xdotool("key", "Escape")

    # A keypad key types its own character, Ctrl held or not (KP_1, KP_9,
    # KP_Subtract, KP_Add, by name as tools send them), in the signed field.
    xdotool("key", "End", "shift+Home")
    xdotool("type", "1")
    xdotool("key", "shift+Tab", "shift+Tab")
    eventually(lambda: focused(app), FIELDS[0])
    xdotool("key", "Num_Lock")
    # Ctrl+Alt with keypad - and + are the layout's video mode keys, which
    # type nothing, on X11 as here.
    for chord, typed in (("", "19-+"), ("ctrl+", "19-+"), ("ctrl+super+", "19-+"), ("alt+", "19-+"), ("ctrl+alt+", "19")):
        xdotool("key", "End", "shift+Home")
        xdotool("key", *[chord + key for key in ("KP_1", "KP_9", "KP_Subtract", "KP_Add")])
        # A 5 typed after them shows that they were all taken.
        xdotool("type", "5")
        expect(f"{chord}keypad keys type their characters in the signed field", lambda: texts(app)[0], typed + "5")
    xdotool("key", "Num_Lock")
    xdotool("key", "End", "shift+Home")
    xdotool("type", "1")

    click_at(right - 17, top + 15)  # the close button of the window's own title bar
    expect("closing the window ends the program with 0", program.wait(timeout=10), 0)


run_session(run)
