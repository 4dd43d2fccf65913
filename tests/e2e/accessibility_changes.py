#!/usr/bin/python3
# SPDX-FileCopyrightText: 2027 The Konvert developers
# SPDX-License-Identifier: MIT
"""The real program while the desktop's accessibility changes under it:
assistive technology turned on after it started, off and on again, and the
registry of accessible programs ended and started anew. The program is read
back through the accessibility bus, and its focus events are taken as a
screen reader takes them.

    accessibility_changes.py KONVERT   (inside on_desktop.sh, with the
    desktop's settings in memory: turning the status on must change no
    setting outside the test)
"""
import os
import re
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

from session import FIELDS, eventually, expect, focused, launch, limit_time, run_session, start, texts, xdotool

konvert = sys.argv[1]
limit_time(170)
focus_events = []  # the names of the program's objects that told of getting the focus


def pump(check, wanted, seconds=20):
    """`eventually`, with the events that came meanwhile delivered."""
    def pumped():
        while GLib.MainContext.default().iteration(False):
            pass
        return check()
    return eventually(pumped, wanted, seconds)


def on_focus(event):
    try:
        if event.detail1 and event.host_application and event.host_application.name == "konvert":
            focus_events.append(event.source.name)
    except GLib.GError:
        pass


def status(on):
    """Turns assistive technology on or off as GNOME's switch does: the
    accessibility bus's org.a11y.Status, IsEnabled and ScreenReaderEnabled,
    each told of by PropertiesChanged."""
    for name in ("IsEnabled", "ScreenReaderEnabled"):
        subprocess.run(["gdbus", "call", "--session", "--dest", "org.a11y.Bus", "--object-path", "/org/a11y/bus",
                        "--method", "org.freedesktop.DBus.Properties.Set", "org.a11y.Status", name,
                        "<true>" if on else "<false>"], check=True, stdout=subprocess.DEVNULL)


def listed():
    """The program as the registry lists it, or None."""
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "konvert":
            return app
    return None


def registry_process():
    """The process id of this session's registry (at-spi2-registryd)."""
    def call(*arguments):
        return subprocess.run(["gdbus", "call", *arguments], check=True, capture_output=True, text=True).stdout
    address = re.search(r"'(.*)'", call("--session", "--dest", "org.a11y.Bus", "--object-path", "/org/a11y/bus",
                                        "--method", "org.a11y.Bus.GetAddress")).group(1)
    answer = call("--address", address, "--dest", "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus",
                  "--method", "org.freedesktop.DBus.GetConnectionUnixProcessID", "org.a11y.atspi.Registry")
    return int(re.search(r"uint32 (\d+)", answer).group(1))


def tab_tells(name):
    """Tab, and whether the program then tells of the focus reaching `name`
    (after it has been seen there: a program that tells nothing still moves)."""
    told = len(focus_events)
    xdotool("key", "Tab")
    pump(lambda: name in focus_events[told:], True)
    return name in focus_events[told:]


def quit(program):
    xdotool("key", "alt+F4")
    expect("closing the window ends the program with 0", program.wait(timeout=10), 0)


def status_changes():
    # Qt 6.8 on X joins the accessibility bus whatever the status once the
    # root window names the bus; without that name (as on Wayland) the
    # status alone decides, which is what is checked here.
    subprocess.run(["xprop", "-root", "-remove", "AT_SPI_BUS"], check=True)
    environment = {**os.environ, "QT_QPA_PLATFORM": "xcb"}
    for name in ("WAYLAND_DISPLAY", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "AT_SPI_BUS_ADDRESS"):
        environment.pop(name, None)
    program = start(konvert, env=environment)
    subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--class", "konvert"], check=True,
                   stdout=subprocess.DEVNULL)

    status(True)
    expect("assistive technology turned on after the start: the program joins the registry's list",
           lambda: listed() is not None, True)
    if listed() is not None:
        expect("... is read", lambda: (texts(listed()), focused(listed())), (["0", "0", "0", "0"], FIELDS[0]))
        expect("... and tells of the focus on Tab", tab_tells(FIELDS[1]), True)
        status(False)
        told = len(focus_events)
        xdotool("key", "Tab")
        pump(lambda: focused(listed()), FIELDS[2])
        expect("turned off, the focus moves on Tab untold", (focused(listed()), focus_events[told:]), (FIELDS[2], []))
        status(True)
        expect("turned on again, the program tells of the focus again", tab_tells(FIELDS[3]), True)
    quit(program)
    status(False)


def registry_restart():
    program, app = launch(konvert)
    before = texts(app)
    os.kill(registry_process(), 9)  # this session's own registry, which the bus starts anew when asked
    expect("the registry ended and started anew: the program is in its list again", lambda: listed() is not None, True)
    expect("... read through that list", lambda: listed() and texts(listed()), before)
    expect("... and tells of the focus", tab_tells(FIELDS[1]), True)
    quit(program)


def run():
    pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
    registry_restart()
    status_changes()


run_session(run)
