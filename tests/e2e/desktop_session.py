#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 The Konvert developers
# SPDX-License-Identifier: MIT
"""The real program on a real X server (Xvfb with openbox), driven with
xdotool by keyboard and mouse as a user would, and read back through the
accessibility bus as a screen reader would. Whichever way it ends, the
processes it started end with it.

    desktop_session.py KONVERT ICON   (inside dbus-run-session, see on_desktop.sh)
"""
import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

from session import (FIELDS, STEPS, active, application, box, check_start_and_a_conversion, click, deselect, eventually,
                     expect, field, find, focused, keys_of, limit_time, menu_open, run_session, selection, start, take, texts,
                     tooltip, whole, xdotool)

konvert, icon_pixels = sys.argv[1], sys.argv[2]
limit_time(120)
def x_windows(name):
    """The ids of the X windows whose name matches `name` (a regex)."""
    found = subprocess.run(["xdotool", "search", "--name", name], capture_output=True, text=True)
    return found.stdout.split()


def xprop(window, prop):
    """A property's value as comma-separated numbers or names, "" if unset."""
    out = subprocess.run(["xprop", "-id", window, "-notype", "-f", prop, "32c", "=$0+", prop],
                         capture_output=True, text=True, check=True).stdout
    return out.split("=", 1)[1].strip() if "=" in out else ""


def transient_for(window):
    value = xprop(window, "WM_TRANSIENT_FOR")
    return int(value, 0) if value else None


def viewable(window):
    out = subprocess.run(["xwininfo", "-id", window], capture_output=True, text=True).stdout
    return "IsViewable" in out


def frame_of(window):
    """(x, y, width, height) of the window with the window manager's frame."""
    out = subprocess.run(["xwininfo", "-id", window], capture_output=True, text=True, check=True).stdout
    value = {key.strip(): int(v) for key, v in
             (line.split(":", 1) for line in out.splitlines() if ":" in line) if v.strip().lstrip("-").isdigit()}
    left, right, top, bottom = (int(v) for v in xprop(window, "_NET_FRAME_EXTENTS").split(","))
    return (value["Absolute upper-left X"] - left, value["Absolute upper-left Y"] - top,
            value["Width"] + left + right, value["Height"] + top + bottom)


def box_window():
    for _ in range(20):
        ids = [w for w in x_windows("^konvert$") if viewable(w)]
        if ids:
            return ids[0]
        time.sleep(0.1)
    return None


def icon_matches_drawing(window):
    """Whether _NET_WM_ICON holds the drawing, pixel for pixel (the drawing
    is premultiplied ARGB in memory order; X has it plain, one number a pixel)."""
    values = [int(v) for v in xprop(window, "_NET_WM_ICON").split(",")]
    with open(icon_pixels, "rb") as f:
        drawing = f.read()
    if values[:2] != [64, 64] or len(values) < 2 + 64 * 64:
        return False
    for i, argb in enumerate(values[2:2 + 64 * 64]):
        a = argb >> 24
        shown = [((argb >> shift) & 255) * a // 255 for shift in (0, 8, 16)] + [a]
        if any(abs(x - y) > 1 for x, y in zip(shown, drawing[4 * i:4 * i + 4])):
            return False
    return True


def selection_owned(name):
    """What X's selection `name` holds."""
    return subprocess.run(["xclip", "-o", "-selection", name], capture_output=True, text=True).stdout


def box_active():
    """Whether the box's window is the active one."""
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "konvert":
            try:
                return any(window.getState().contains(pyatspi.STATE_ACTIVE) for window in app
                           if window is not None and window.getRole() in (pyatspi.ROLE_ALERT, pyatspi.ROLE_DIALOG))
            except GLib.GError:  # a box closing while it is read: asked again
                return False
    return False


def run():
    global program
    input_method()  # first: the session below changes keyboard layouts
    environment = {**os.environ, "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", "QT_QPA_PLATFORM": "xcb"}
    environment.pop("WAYLAND_DISPLAY", None)
    program = start(konvert, env=environment)
    session(application(program))


def session(app):
    check_start_and_a_conversion(app)
    main = x_windows("^DAZUDOV IRIVEDAZOZ$")[0]
    runs = [tuple(field(app, name).queryText().getAttributeRun(0)[1:]) for name in FIELDS]
    expect("each field's text is one attribute run", runs, [(0, len(text)) for text in texts(app)])

    refused, before = STEPS["over_unsigned"], texts(app)
    take(app, refused)
    expect("... with the text selected", lambda: selection(app, refused.focus), whole(refused.typed))
    expect("70000 is refused silently", (texts(app), box()), (refused.after(before), None))
    expect("... the focus stays", focused(app), refused.focus)
    expect("... and the reason shows under the field", lambda: tooltip(app), refused.words)
    xdotool("key", "ctrl+F1")
    expect("Ctrl+F1 shows the field's hint", lambda: tooltip(app), "0 … 65535")

    xdotool("type", "12")
    clicked = STEPS["hex_by_button"]
    click(field(app, FIELDS[clicked.field]))
    xdotool("key", "End", "shift+Home")
    take(app, clicked)
    expect("a click on Konvert leaves the hex field", lambda: texts(app), clicked.texts)
    expect("... and the button has the focus", lambda: focused(app), clicked.focus)

    xdotool("key", "shift+Tab", "shift+Tab", "shift+Tab", "shift+Tab")
    expect("Shift+Tab four times comes back to the signed field", lambda: focused(app), FIELDS[0])
    empty = STEPS["empty_signed"]
    # Shift+Tab through the binary field rewrote the hex field in capitals.
    before = texts(app)
    take(app, empty)
    expect("an empty signed field shows the error box", lambda: box(), ("konvert", empty.words))
    expect("... which stands over the main window", transient_for(box_window()), int(main))
    xdotool("key", "Return")
    expect("... and the focus is where it was going", lambda: (box(), focused(app)), (None, empty.focus))
    expect("... which changes nothing", texts(app), empty.after(before))

    over = STEPS["over_signed"]
    xdotool("key", "shift+Tab")
    eventually(lambda: focused(app), FIELDS[over.field])  # the unsigned field left, its exit run
    before = texts(app)
    xdotool("type", over.typed)
    eventually(lambda: texts(app)[over.field], over.typed)
    other = start("xmessage", "-geometry", "+600+500", "another application")
    xdotool("search", "--sync", "--name", "xmessage", "windowactivate", "--sync")
    eventually(lambda: active(app), False)
    expect("switching away runs no handler", (texts(app), box()), (over.after(before), None))
    xdotool("search", "--name", "DAZUDOV IRIVEDAZOZ", "windowactivate", "--sync")
    expect("coming back, the focus is still in the signed field", lambda: focused(app), FIELDS[over.field])
    other.kill()

    xdotool("key", *keys_of(over))
    expect("leaving 40000 shows Prekoracenje", lambda: box(), ("konvert", over.words))
    xdotool("key", "Escape")
    expect("... then the focus is back", lambda: (box(), focused(app)), (None, over.focus))
    expect("... with 40000 selected", lambda: selection(app, over.focus), whole(over.typed))
    expect("... and nothing changed", texts(app), over.after(before))

    expect("the window icon is the drawing, read back through X", icon_matches_drawing(main), True)

    # A move that is refused leaves nothing of its click behind.
    xdotool("type", "1")
    xdotool("key", "Tab", "Tab")
    xdotool("type", "1" * 17)
    primary = start("xclip", "-quiet", "-selection", "primary", stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                    stderr=subprocess.DEVNULL)
    primary.stdin.write(b"ABC")
    primary.stdin.close()
    eventually(lambda: (texts(app)[2], selection_owned("primary")), ("1" * 17, "ABC"))
    click(field(app, FIELDS[3]), button=2)
    expect("... with its text selected", lambda: selection(app, FIELDS[2]), (0, 17))
    expect("a middle click after a refused move pastes nothing", texts(app), ["1", "1", "1" * 17, "0001"])
    expect("... the focus stays in the binary field", focused(app), FIELDS[2])
    # Each refusal selects the text again: that is the sign it was taken.
    deselect(app, FIELDS[2])
    click(field(app, FIELDS[3]), button=3)
    eventually(lambda: selection(app, FIELDS[2]), (0, 17))
    expect("a right click after a refused move opens no menu", (menu_open(), focused(app)), (False, FIELDS[2]))
    deselect(app, FIELDS[2])
    # Off the middle, where the next click goes: a click right after, at the
    # same place, would make a triple click.
    x, y, w, h = field(app, FIELDS[3]).queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    xdotool("mousemove", str(x + w // 4), str(y + h // 2), "click", "--repeat", "2", "--delay", "150", "3")
    eventually(lambda: selection(app, FIELDS[2]), (0, 17))
    expect("... nor does a right double click", (menu_open(), focused(app), texts(app)),
           (False, FIELDS[2], ["1", "1", "1" * 17, "0001"]))
    xdotool("type", "101")
    click(field(app, FIELDS[3]), button=3)
    expect("a right click on another field leaves this one first", lambda: texts(app), ["5", "5", "101", "0005"])
    expect("... enters that field and opens its menu", lambda: (focused(app), menu_open()), (FIELDS[3], True))
    xdotool("key", "Escape")
    eventually(menu_open, False)

    # A screen reader moving the focus runs the exit as a Tab would.
    click(field(app, FIELDS[over.field]))
    xdotool("key", "End", "shift+Home")
    eventually(lambda: focused(app), FIELDS[over.field])  # the hex field left, its exit run
    before = texts(app)
    xdotool("type", over.typed)
    eventually(lambda: texts(app)[over.field], over.typed)
    field(app, FIELDS[3]).queryComponent().grabFocus()
    expect("a screen reader moving the focus out of 40000 gets Prekoracenje", lambda: box(), ("konvert", over.words))
    window = box_window()
    x, y, width, height = frame_of(window)
    off_centre = (x + width / 2 - 512, y + height / 2 - 384)
    expect("... its frame centred on the screen", all(abs(d) <= 1 for d in off_centre), True)
    expect("... over the main window", transient_for(window), int(main))
    # Motif hints: flags, then functions, where 8 is minimise and 16 maximise.
    flags, functions = (int(v, 0) for v in xprop(window, "_MOTIF_WM_HINTS").split(",")[:2])
    expect("... asking for no minimise or maximise", (flags & 1, functions & (1 | 8 | 16)), (1, 0))
    subprocess.run(["xdotool", "windowminimize", "--sync", window])
    subprocess.run(["xdotool", "windowactivate", main])
    expect("a box minimised anyway comes back with the main window", lambda: viewable(window), True)
    # The box has the keyboard again once it is active.
    eventually(lambda: box_active(), True)
    xdotool("key", "Return")
    expect("... and once closed, the focus is back", lambda: (box(), focused(app), selection(app, over.focus)),
           (None, over.focus, whole(over.typed)))
    expect("... with nothing converted", texts(app), over.after(before))
    minus_one = STEPS["minus_one"]
    xdotool("type", "--", minus_one.typed)
    eventually(lambda: texts(app)[minus_one.field], minus_one.typed)
    field(app, FIELDS[3]).queryComponent().grabFocus()
    expect("a screen reader moving the focus out of -1 converts", lambda: texts(app), minus_one.texts)
    expect("... and the focus is where it moved", lambda: focused(app), FIELDS[3])

    # Ctrl chords type through the filters.
    click(field(app, FIELDS[1]))
    xdotool("key", "End", "shift+Home")
    xdotool("type", "5")
    # A digit after the keys shows that they were taken.
    xdotool("key", "ctrl+KP_Subtract", "ctrl+KP_Add", "ctrl+BackSpace")
    xdotool("type", "6")
    expect("Ctrl with keypad - or +, and Ctrl+Backspace, type nothing here", lambda: texts(app)[1], "56")
    xdotool("key", "ctrl+h", "ctrl+h")
    xdotool("type", "7")
    expect("Ctrl+H erases", lambda: texts(app)[1], "7")

    # A keypad key types the character of its own symbol, Ctrl held or not
    # (X11 turns Ctrl+2 … Ctrl+8 into control codes); with NumLock off the
    # same keys only move. By keycode, so that NumLock alone picks the symbol:
    # KP_0 … KP_9, then KP_Decimal, KP_Divide, KP_Multiply.
    digits = ["90", "87", "88", "89", "83", "84", "85", "79", "80", "81"]
    others = ["91", "106", "63"]
    xdotool("key", "Num_Lock")
    for chord in ([], ["37"]):
        name = "Ctrl+keypad" if chord else "keypad"
        xdotool("key", "End", "shift+Home")
        xdotool(*[a for c in chord for a in ("keydown", c)], *[a for c in digits + others for a in ("key", c)],
                *[a for c in chord for a in ("keyup", c)])
        expect(f"{name} keys with NumLock on type their digits", lambda: texts(app)[1], "0123456789")
    xdotool("key", "Num_Lock")
    for chord in ([], ["37"]):
        name = "Ctrl+keypad" if chord else "keypad"
        xdotool("key", "End", "shift+Home")
        xdotool("type", "0123456789")
        # End, Down, Next, Left, Begin, Right, Home, Up, Prior: without Ctrl
        # the cursor ends at the start; with Ctrl, a 5 typed at the end
        # shows that they were taken.
        xdotool(*[a for c in chord for a in ("keydown", c)], *[a for c in digits[1:] for a in ("key", c)],
                *[a for c in chord for a in ("keyup", c)])
        xdotool(*(["key", "End"] if chord else []), "type", "5")
        expect(f"{name} keys with NumLock off type nothing", lambda: texts(app)[1],
               "01234567895" if chord else "50123456789")
    xdotool("key", "End", "shift+Home")
    xdotool("type", "7")

    # A refused paste says why under the field, whichever route brought it.
    reason = "Not pasted: 5000 characters, and a field takes at most 4096."
    for selection_name in ("clipboard", "primary"):
        copy = start("xclip", "-quiet", "-selection", selection_name, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                     stderr=subprocess.DEVNULL)
        copy.stdin.write(b"1" * 5000)
        copy.stdin.close()
    eventually(lambda: (selection_owned("clipboard"), selection_owned("primary")), ("1" * 5000,) * 2)
    unsigned = field(app, FIELDS[1])

    def from_menu():
        click(unsigned, button=3)
        eventually(menu_open, True)
        xdotool("key", "p")

    for route, act in [("Shift+Insert", lambda: xdotool("key", "shift+Insert")),
                       ("the context menu's Paste", from_menu),
                       ("a middle click", lambda: click(unsigned, button=2))]:
        xdotool("mousemove", "0", "0")
        expect(f"before a paste by {route}, no tooltip shows", lambda: tooltip(app), None)
        act()
        expect(f"a paste of 5000 characters by {route} is refused, saying why",
               lambda: (texts(app)[1], tooltip(app)), ("7", reason))
    xdotool("key", "End", "shift+Home")

    # No chord on any layout gets past the filter, and a refused key leaves
    # the selection: every key of the letter rows but H (Ctrl+H erases),
    # pressed by keycode with Ctrl, Ctrl+Super, Ctrl+AltGr or
    # Ctrl+Shift+AltGr held, in the layouts of Serbian Cyrillic, German and
    # Persian.
    letters = [str(code) for code in [*range(10, 22), *range(24, 36), *range(38, 43), *range(44, 49), *range(51, 62)]]
    chords = {"Ctrl": ["37"], "Ctrl+Super": ["37", "133"], "Ctrl+AltGr": ["37", "108"],
              "Ctrl+Shift+AltGr": ["37", "50", "108"]}
    for layout in ("rs", "de", "ir"):
        subprocess.run(["setxkbmap", layout], check=True)
        for chord, held in chords.items():
            xdotool("key", "End", "shift+Home")
            xdotool(*[arg for code in held for arg in ("keydown", code)], *[arg for code in letters for arg in ("key", code)],
                    *[arg for code in reversed(held) for arg in ("keyup", code)])
            # A 9 typed after them takes the place of the selection.
            xdotool("type", "9")
            expect(f"{chord} on the {layout} layout types nothing and leaves the selection", lambda: texts(app)[1], "9")
    subprocess.run(["setxkbmap", "us"], check=True)

    # The window manager asks the window to close. After a layout change it
    # takes its keys again in its own time (on a busy machine an Alt+F4 right
    # after setxkbmap was seen to reach the program instead, which ignores
    # it), so the chord is pressed again until the program has ended. That
    # one close request is enough is checked by the screen reader session,
    # which changes no layout first.
    for _ in range(10):
        xdotool("key", "alt+F4")
        try:
            program.wait(timeout=1)
            break
        except subprocess.TimeoutExpired:
            pass
    expect("closing the window ends the program with 0", program.poll(), 0)


def input_method():
    """ibus's code entry (Ctrl+Shift+U, then hexadecimal digits) in the signed
    field with "234" of "12345" selected: a commit is one input, and a
    composition given up or refused leaves the text and selection as they
    were."""
    ibus = start("ibus-daemon", "--panel=disable", "--config=/usr/libexec/ibus-memconf", "--replace",
                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for _ in range(100):
        if subprocess.run(["ibus", "engine", "xkb:us::eng"], capture_output=True).returncode == 0:
            break
        time.sleep(0.2)
    else:
        sys.exit("ibus-daemon did not start")
    environment = {**os.environ, "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", "QT_QPA_PLATFORM": "xcb", "QT_IM_MODULE": "ibus"}
    environment.pop("WAYLAND_DISPLAY", None)
    program = start(konvert, env=environment)
    app = application(program)
    eventually(lambda: focused(app), FIELDS[0])
    signed = field(app, FIELDS[0])

    def select_234():
        signed.queryEditableText().setTextContents("12345")
        signed.queryText().setSelection(0, 1, 4)
        eventually(lambda: (texts(app)[0], selection(app, FIELDS[0])), ("12345", (1, 4)))

    def composing():
        # The selection gives way to the code being typed.
        return eventually(lambda: texts(app)[0], "15", seconds=2) == "15"

    def until_ibus_listens():
        # ibus takes the program's keys once it has seen the field's focus:
        # until a code entry shows in the field, it is not listening yet, and
        # a code typed then goes in as the keys it is made of.
        for _ in range(20):
            select_234()
            xdotool("key", "ctrl+shift+u")
            listening = composing()
            xdotool("key", "Escape")
            eventually(lambda: texts(app)[0], "12345")
            if listening:
                break

    until_ibus_listens()
    # Backspace over the code's last digit and then its "u" gives it up.
    for name, typed, keys, wanted in [
            ("a code given up with Escape", "e9", ["Escape"], ("12345", (1, 4))),
            ("a code given up with Backspace", "e9", ["BackSpace", "BackSpace"], ("12345", (1, 4))),
            ("a code for a character the field refuses (é)", "e9", ["space"], ("12345", (1, 4))),
            ("a code for a digit", "31", ["space"], ("115", None))]:
        select_234()
        xdotool("key", "ctrl+shift+u")
        expect(f"a code entry begins in the signed field, for {name}", composing(), True)
        xdotool("type", typed)
        xdotool("key", *keys)
        expect(f"{name} in the signed field", lambda: (texts(app)[0], selection(app, FIELDS[0])), wanted)

    # A code still being typed when the field is left, by a screen reader's
    # focus move, a click on hex or one on Konvert.
    press = find(app, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON and n.name == "Konvert")
    for route, leave in [("a screen reader's focus move to hex", lambda: field(app, FIELDS[3]).queryComponent().grabFocus()),
                         ("a click on hex", lambda: click(field(app, FIELDS[3]))),
                         ("a click on Konvert", lambda: click(press))]:
        if focused(app) != FIELDS[0]:
            click(signed)
            until_ibus_listens()
        select_234()
        xdotool("key", "ctrl+shift+u")
        expect(f"a code entry begins in the signed field, before {route}", composing(), True)
        xdotool("type", "ff11")
        leave()
        expect(f"a code still being typed when {route} leaves the field goes in as nothing", lambda: texts(app),
               ["12345", "12345", "0011000000111001", "3039"])
    program.kill()
    program.wait()
    ibus.kill()
    ibus.wait()


run_session(run)
