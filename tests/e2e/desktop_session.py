#!/usr/bin/python3
"""The real program on a real X server (Xvfb with openbox), driven with
xdotool by keyboard and mouse as a user would, and read back through the
accessibility bus as a screen reader would.

    desktop_session.py KONVERT   (inside dbus-run-session, see desktop_session.sh)
"""
import os
import subprocess
import sys
import time

import pyatspi

konvert = sys.argv[1]
FIELDS = ["Oznacen dekadni", "Neoznacen dekadni", "Binarni", "Heksadekadni"]
failures = []


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True)


def settle():
    time.sleep(0.4)


def find(root, predicate):
    stack = [root]
    while stack:
        node = stack.pop()
        if node is None:
            continue
        try:
            if predicate(node):
                return node
            stack.extend(node)
        except Exception:
            pass
    return None


def application():
    for _ in range(100):
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == "konvert":
                return app
        time.sleep(0.1)
    sys.exit("konvert never appeared on the accessibility bus")


def field(app, name):
    return find(app, lambda n: n.getRole() == pyatspi.ROLE_TEXT and n.name == name)


def texts(app):
    return [field(app, name).queryText().getText(0, -1) for name in FIELDS]


def focused(app):
    node = find(app, lambda n: n.getState().contains(pyatspi.STATE_FOCUSED))
    return node.name if node else None


def selection(app, name):
    text = field(app, name).queryText()
    return text.getSelection(0)[:2] if text.getNSelections() else None


def click(node):
    x, y, w, h = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    xdotool("mousemove", str(x + w // 2), str(y + h // 2), "click", "1")
    settle()


def box():
    """The box on screen, as (caption, message), or None."""
    for app in pyatspi.Registry.getDesktop(0):
        if app is None or app.name != "konvert":
            continue
        for window in app:
            if window.getRole() in (pyatspi.ROLE_ALERT, pyatspi.ROLE_DIALOG):
                label = find(window, lambda n: n.getRole() == pyatspi.ROLE_LABEL and n.name)
                return window.name, label.name if label else ""
    return None


def expect(what, actual, wanted):
    if actual != wanted:
        failures.append(f"{what}: got {actual!r}, wanted {wanted!r}")
        print(f"FAIL {what}: got {actual!r}, wanted {wanted!r}")
    else:
        print(f"ok   {what}")


program = subprocess.Popen([konvert], env={**os.environ, "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"})
app = application()
for _ in range(50):
    if focused(app):
        break
    time.sleep(0.1)

expect("at start, all four read 0", texts(app), ["0", "0", "0", "0"])
expect("at start, the signed field has the focus", focused(app), FIELDS[0])
expect("at start, its 0 is selected", selection(app, FIELDS[0]), (0, 1))

xdotool("type", "--", "-1")
xdotool("key", "Tab")
settle()
expect("-1 and Tab", texts(app), ["-1", "65535", "1111111111111111", "FFFF"])
expect("Tab enters the unsigned field", focused(app), FIELDS[1])
expect("... with its text selected", selection(app, FIELDS[1]), (0, 5))

xdotool("type", "70000")
xdotool("key", "Tab")
settle()
expect("70000 is refused silently", (texts(app), box()), (["-1", "70000", "1111111111111111", "FFFF"], None))
expect("... the focus stays", focused(app), FIELDS[1])
expect("... with the text selected", selection(app, FIELDS[1]), (0, 5))

xdotool("type", "12")
click(field(app, FIELDS[3]))
xdotool("key", "End", "shift+Home")
xdotool("type", "7fff")
button = find(app, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON and n.name == "Konvert")
click(button)
expect("a click on Konvert leaves the hex field", texts(app), ["32767", "32767", "0111111111111111", "7fff"])
expect("... and the button has the focus", focused(app), "Konvert")

xdotool("key", "shift+Tab", "shift+Tab", "shift+Tab", "shift+Tab")
settle()
expect("Shift+Tab four times comes back to the signed field", focused(app), FIELDS[0])
xdotool("key", "BackSpace", "Tab")
settle()
expect("an empty signed field shows the error box", box(), ("konvert", "'' is not a valid integer value."))
xdotool("key", "Return")
settle()
# Shift+Tab through the binary field rewrote the hex field in capitals.
expect("... which changes nothing", texts(app), ["", "32767", "0111111111111111", "7FFF"])
expect("... and the focus is where it was going", focused(app), FIELDS[1])

xdotool("key", "shift+Tab")
xdotool("type", "99999")
settle()
other = subprocess.Popen(["xmessage", "-geometry", "+600+500", "another application"])
time.sleep(1)
xdotool("search", "--sync", "--name", "xmessage", "windowactivate", "--sync")
settle()
expect("switching away runs no handler", (texts(app), box()), (["99999", "32767", "0111111111111111", "7FFF"], None))
xdotool("search", "--name", "DAZUDOV IRIVEDAZOZ", "windowactivate", "--sync")
settle()
other.kill()
expect("coming back, the focus is still in the signed field", focused(app), FIELDS[0])

xdotool("key", "Tab")
settle()
expect("leaving 99999 shows Prekoracenje", box(), ("konvert", "Prekoracenje"))
xdotool("key", "Escape")
settle()
expect("... then the focus is back", focused(app), FIELDS[0])
expect("... with 99999 selected", selection(app, FIELDS[0]), (0, 5))
expect("... and nothing changed", texts(app), ["99999", "32767", "0111111111111111", "7FFF"])

xdotool("key", "alt+F4")  # the window manager asks the window to close
expect("closing the window ends the program with 0", program.wait(timeout=10), 0)

print(f"{len(failures) == 0 and 'all' or 'not all'} desktop checks passed")
sys.exit(1 if failures else 0)
