#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2027 The Konvert developers
# SPDX-License-Identifier: MIT
"""A paste while the program holding the clipboard (or the X selection) never
answers: by Shift+Insert, the context menu, a middle click and assistive
technology's PasteText. While the paste waits the window takes keys, draws
them and answers assistive technology; then the paste is refused, saying
why, and nothing changed, the key typed meanwhile included. The figures
printed are how long the answers took.
    hung_clipboard.py KONVERT HUNG_OWNER"""
import subprocess
import sys
import time

import pyatspi
from gi.repository import Gio, GLib

from session import (FIELDS, click, eventually, expect, field, launch, limit_time, menu_open, run_session, start, texts,
                     tooltip, xdotool)

konvert, hung_owner = sys.argv[1], sys.argv[2]
limit_time(150)
HOLDER = "Not pasted: the program holding the {} did not answer within 2 seconds."


def pixels(window):
    """The window's pixels as the X server holds them (xwd's image, its
    header and colours left out)."""
    image = subprocess.run(["xwd", "-silent", "-id", window], capture_output=True, check=True).stdout
    header, colours = int.from_bytes(image[0:4], "big"), int.from_bytes(image[76:80], "big")
    return image[header + 12 * colours:]


def text_of(node):
    """The field's text over AT-SPI, and how long the answer took (ms);
    None for a call that had no answer in time."""
    began = time.monotonic()
    try:
        got = node.queryText().getText(0, -1)
    except GLib.GError:
        got = None
    return got, (time.monotonic() - began) * 1000


def run():
    program, app = launch(konvert)
    window = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^DAZUDOV IRIVEDAZOZ$"],
                            capture_output=True, text=True, check=True).stdout.split()[0]
    unsigned = field(app, FIELDS[1])
    # First a holder that answers: a text of 5,000,000 characters comes in
    # pieces (INCR), and is read whole (and refused for its length).
    copy = start("xclip", "-quiet", "-selection", "clipboard", stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                 stderr=subprocess.DEVNULL)
    copy.stdin.write(b"1" * 5_000_000)
    copy.stdin.close()
    eventually(lambda: "UTF8_STRING" in subprocess.run(["xclip", "-o", "-selection", "clipboard", "-t", "TARGETS"],
                                                       capture_output=True, text=True).stdout, True)
    unsigned.queryComponent().grabFocus()
    eventually(lambda: unsigned.getState().contains(pyatspi.STATE_FOCUSED), True)
    xdotool("key", "shift+Insert")
    expect("a text in pieces is read whole", lambda: tooltip(app),
           "Not pasted: 5000000 characters, and a field takes at most 4096.")
    owner = start(hung_owner, "CLIPBOARD", "PRIMARY", stdout=subprocess.PIPE, text=True)
    expect("the hung program holds the clipboard and the selection", owner.stdout.readline().strip(), "owned")
    a11y = Gio.DBusConnection.new_for_address_sync(
        Gio.bus_get_sync(Gio.BusType.SESSION).call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                                                         GLib.VariantType("(s)"), 0, 5000, None).unpack()[0],
        Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
    answers = []

    def from_menu():
        click(unsigned, button=3)
        eventually(menu_open, True)
        xdotool("key", "p")
        eventually(menu_open, False)  # the keys are the window's again

    def from_assistive_technology():
        # Called without waiting for the answer, which comes once the paste
        # has been refused.
        a11y.call(app.app.bus_name, unsigned.path, "org.a11y.atspi.EditableText", "PasteText", GLib.Variant("(i)", (0,)),
                  GLib.VariantType("(b)"), 0, 30000, None, lambda bus, result: answers.append(bus.call_finish(result)))

    for route, holder, act in [("Shift+Insert", "clipboard", lambda: xdotool("key", "shift+Insert")),
                               ("the context menu's Paste", "clipboard", from_menu),
                               ("a middle click", "selection", lambda: click(unsigned, button=2)),
                               ("assistive technology's PasteText", "clipboard", from_assistive_technology)]:
        unsigned.queryComponent().grabFocus()
        unsigned.queryEditableText().setTextContents("12")
        unsigned.queryText().setCaretOffset(2)
        xdotool("mousemove", "0", "0")
        expect(f"before a paste by {route}, the unsigned field holds 12 with the focus, and no tooltip shows",
               lambda: (texts(app)[1], unsigned.queryText().caretOffset, tooltip(app)), ("12", 2, None))
        before = pixels(window)
        asked = time.monotonic()
        act()
        # While the paste waits: a key goes in and is drawn, and assistive
        # technology is answered.
        xdotool("type", "3")
        typed = eventually(lambda: text_of(unsigned)[0], "123")
        answered = time.monotonic()
        drawn = eventually(lambda: pixels(window) != before, True)
        refused = tooltip(app) == HOLDER.format(holder)
        expect(f"while a paste by {route} waits, a key typed goes in and is drawn, before the paste is refused",
               (typed, drawn, refused), ("123", True, False))
        calls = [text_of(unsigned)[1] for _ in range(10)]
        print(f"     a paste by {route}: the key shown {(answered - asked) * 1000:.0f} ms after the paste was asked; "
              f"AT-SPI answered in at most {max(calls):.1f} ms while it waited")
        expect(f"the paste by {route} is refused, saying why, and nothing changed",
               lambda: (tooltip(app), texts(app)[1]), (HOLDER.format(holder), "123"))
        print(f"     ... refused {(time.monotonic() - asked) * 1000:.0f} ms after it was asked")
    GLib.MainContext.default().iteration(False)
    expect("assistive technology's PasteText is answered as refused", lambda: (
        GLib.MainContext.default().iteration(False), [tuple(answer) for answer in answers])[1], [(False,)])
    expect("the program still runs", program.poll(), None)


run_session(run)
