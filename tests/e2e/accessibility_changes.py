#!/usr/bin/python3
# SPDX-FileCopyrightText: 2027 The Konvert developers
# SPDX-License-Identifier: MIT
"""The real program while the desktop's accessibility changes under it:
assistive technology turned on after it started, off and on again, and the
registry of accessible programs ended and started anew. The program is read
back through the accessibility bus, and its focus events are taken as a
screen reader takes them.

    GSETTINGS_BACKEND=memory on_desktop.sh accessibility_changes.py KONVERT
"""
import os
import re
import subprocess
import sys

import pyatspi
from gi.repository import GLib

from session import FIELDS, eventually, expect, focused, launch, limit_time, run_session, start, texts, xdotool

konvert = sys.argv[1]
if os.environ.get("GSETTINGS_BACKEND") != "memory":
    # The accessibility bus keeps the status in the desktop's settings:
    # turned on here, it would stay on for the user's next session.
    sys.exit("accessibility_changes.py runs with GSETTINGS_BACKEND=memory (ctest sets it)")
limit_time(170)
focus_events = []  # the names of the program's objects that told of getting the focus


def deliver():
    """Hands the events that have come to their listeners."""
    while GLib.MainContext.default().iteration(False):
        pass


def pump(check, wanted, seconds=20):
    """`eventually`, with the events that came meanwhile delivered."""
    def pumped():
        deliver()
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


def tab():
    """Tab, once the program has taken it (its focus has moved): whether it
    told of the focus moving. Its event comes before its answer to the
    question that saw the move."""
    told, before = len(focus_events), focused(listed())
    xdotool("key", "Tab")
    pump(lambda: focused(listed()) != before, True)
    deliver()
    return len(focus_events) > told


def tab_until(told, tabs=10):
    """Tabs until one is told of (or untold), as the program takes the
    status when it hears of it; whether one was."""
    return any(tab() == told for _ in range(tabs))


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
        expect("... and tells of the focus on Tab", tab(), True)
        status(False)
        expect("turned off, the focus moves on Tab untold", tab_until(False), True)
        status(True)
        expect("turned on again, the program tells of the focus again", tab_until(True), True)
    quit(program)
    status(False)


def registry_restart():
    program, app = launch(konvert)
    before = texts(app)
    os.kill(registry_process(), 9)  # this session's own registry, which the bus starts anew when asked
    expect("the registry ended and started anew: the program is in its list again", lambda: listed() is not None, True)
    expect("... read through that list", lambda: listed() and texts(listed()), before)
    expect("... and tells of the focus", tab(), True)
    quit(program)


def run():
    pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
    registry_restart()
    status_changes()


run_session(run)
