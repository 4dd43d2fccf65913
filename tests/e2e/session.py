# SPDX-FileCopyrightText: 2026 The Konvert developers
# SPDX-License-Identifier: MIT
"""What the desktop tests share: starting processes that end with the test
whichever way it ends, a time limit, driving keys and the pointer with
xdotool, and reading the program back through the accessibility bus."""
import os
import signal
import subprocess
import sys
import time
from typing import NamedTuple, Optional

import pyatspi
from gi.repository import GLib

started = []  # processes to end, each the leader of its own group


def start(*command, **options):
    process = subprocess.Popen(list(command), start_new_session=True, **options)
    started.append(process)
    return process


def end_started():
    for process in started:
        try:
            os.killpg(process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        process.wait()


def give_up(signum, frame):
    sys.exit(f"desktop test stopped by signal {signum}")


def limit_time(seconds):
    """Ends the test with a message after `seconds`, and on SIGTERM."""
    signal.signal(signal.SIGTERM, give_up)
    signal.signal(signal.SIGALRM, lambda *_: sys.exit(f"desktop test took over {seconds} s"))
    signal.alarm(seconds)

FIELDS = ["Oznacen dekadni", "Neoznacen dekadni", "Binarni", "Heksadekadni"]
failures = []


class Step(NamedTuple):
    """A step of the conversion scenario that every harness drives (see
    tests/shared/conversion_steps.txt): `field` an index into FIELDS (None at
    start), `focus` the accessible name of what has the focus after, `shows`
    "refusal", "box" or ""."""
    field: Optional[int]
    typed: str
    leave: str
    texts: list
    focus: str
    shows: str
    words: str

    def after(self, before):
        """The four texts after this step, from the four before it."""
        return [was if text == "=" else text for text, was in zip(self.texts, before)]


def read_steps(path):
    """The steps of the table at `path`, by name."""
    names = ["signed", "unsigned", "binary", "hex"]
    steps = {}
    with open(path, encoding="utf-8") as table:
        for number, line in enumerate(table, 1):
            if not line.strip() or line.startswith("#"):
                continue
            cells = [cell.strip() for cell in line.split("|")]
            if len(cells) != 11 or cells[1] not in ["", *names] or cells[8] not in [*names, "Konvert"]:
                sys.exit(f"{path}:{number}: not a step: {line.rstrip()}")
            name, where, typed, leave, *shown, focus, shows, words = cells
            steps[name] = Step(names.index(where) if where else None, typed, leave, shown,
                               FIELDS[names.index(focus)] if focus in names else focus, shows, words)
    return steps


STEPS = read_steps(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "shared", "conversion_steps.txt"))


def keys_of(step):
    """The keys that leave a field as `step` does once its text is typed: an
    empty text is the field's text erased first."""
    return ([] if step.typed else ["BackSpace"]) + [{"Tab": "Tab", "Shift+Tab": "shift+Tab"}[step.leave]]


def take(app, step):
    """Types `step`'s text into the focused field, its text selected, and
    leaves the field as the step says."""
    if step.typed:
        xdotool("type", "--", step.typed)
    if step.leave == "Konvert":
        click(button(app))
    else:
        xdotool("key", *keys_of(step))


def whole(text):
    """The selection of the whole of `text`."""
    return (0, len(text))


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True)


def eventually(check, wanted, seconds=20):
    """What `check()` gives once it gives `wanted`, or after `seconds`: a
    busy machine may take that long. The tests wait this way for what they
    check next, never for a fixed time."""
    deadline = time.monotonic() + seconds
    while True:
        got = check()
        if got == wanted or time.monotonic() > deadline:
            return got
        time.sleep(0.05)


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


def application(program):
    for _ in range(300):  # up to 30 s: a busy machine can take that long
        if program.poll() is not None:
            sys.exit(f"konvert ended with exit code {program.returncode} before it appeared on the accessibility bus")
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == "konvert":
                return app
        time.sleep(0.1)
    sys.exit("konvert never appeared on the accessibility bus")


def field(app, name):
    return find(app, lambda n: n.getRole() == pyatspi.ROLE_TEXT and n.name == name)


def launch(konvert, **extra):
    """The program on X with assistive technology on (and `extra` in its
    environment), once its window has the focus, as (process, application)."""
    environment = {**os.environ, "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", "QT_QPA_PLATFORM": "xcb", **extra}
    environment.pop("WAYLAND_DISPLAY", None)
    program = start(konvert, env=environment)
    app = application(program)
    eventually(lambda: focused(app) is not None, True)
    return program, app


def button(app):
    return find(app, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON and n.name == "Konvert")


def texts(app):
    return [field(app, name).queryText().getText(0, -1) for name in FIELDS]


def focused(app):
    node = find(app, lambda n: n.getState().contains(pyatspi.STATE_FOCUSED))
    return node.name if node else None


def active(app):
    """Whether the program's main window is the active one."""
    return any(window.getState().contains(pyatspi.STATE_ACTIVE) for window in app
               if window is not None and window.getRole() == pyatspi.ROLE_FRAME)


def deselect(app, name):
    """Puts the caret at the end of field `name`, its text no longer
    selected, so that a refusal, which selects it again, is seen."""
    text = field(app, name).queryText()
    text.setCaretOffset(text.characterCount)
    eventually(lambda: selection(app, name), None)


def selection(app, name):
    text = field(app, name).queryText()
    return text.getSelection(0)[:2] if text.getNSelections() else None


def click(node, button=1):
    """A click in the middle of `node`. The program takes X's events in the
    order they came, so keys and clicks after it need no wait; a check or a
    call over the accessibility bus waits for what the click did."""
    x, y, w, h = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    xdotool("mousemove", str(x + w // 2), str(y + h // 2), "click", str(button))


def tooltip(app):
    """The tooltip on screen, as assistive technology reads it, or None. A
    tooltip going away while it is read is none."""
    shown = []
    for child in app:
        try:
            if child is not None and child.getRole() == pyatspi.ROLE_TOOL_TIP:
                shown.append(child.name)
        except GLib.GError:  # gone between the listing and the question
            continue
    return shown[0] if shown else None


def menu_open():
    """Whether a popup menu (a window the window manager does not frame, and
    no tooltip) is shown."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--class", "konvert"], capture_output=True, text=True)
    for window in found.stdout.split():
        info = subprocess.run(["xwininfo", "-id", window], capture_output=True, text=True).stdout
        kind = subprocess.run(["xprop", "-id", window, "_NET_WM_WINDOW_TYPE"], capture_output=True, text=True).stdout
        if "Override Redirect State: yes" in info and "_NET_WM_WINDOW_TYPE_TOOLTIP" not in kind:
            return True
    return False


def box():
    """The box on screen, as (caption, message), or None."""
    for app in pyatspi.Registry.getDesktop(0):
        if app is None or app.name != "konvert":
            continue
        for window in app:
            try:
                if window.getRole() in (pyatspi.ROLE_ALERT, pyatspi.ROLE_DIALOG):
                    label = find(window, lambda n: n.getRole() == pyatspi.ROLE_LABEL and n.name)
                    return window.name, label.name if label else ""
            except GLib.GError:  # a box closing while it is read is none
                continue
    return None


def close_box():
    """Closes the box on screen with Return; what it said, if there was one."""
    shown = box()
    if shown:
        xdotool("key", "Return")
        eventually(lambda: box() is None, True)
    return shown


def close_boxes():
    """Closes every box on screen; whether there was one."""
    shown = False
    for _ in range(5):
        if not close_box():
            break
        shown = True
    return shown


def report():
    """Says how it went and exits with 0 when every check passed."""
    print(f"{len(failures) == 0 and 'all' or 'not all'} desktop checks passed")
    sys.exit(1 if failures else 0)


def expect(what, actual, wanted, seconds=20):
    """Checks `actual` against `wanted`. Given a function, it asks it until
    it gives `wanted`, for up to `seconds`; where the state wanted is the one
    before the action, the caller first waits for a sign that the action
    was taken."""
    if callable(actual):
        actual = eventually(actual, wanted, seconds)
    if actual != wanted:
        failures.append(f"{what}: got {actual!r}, wanted {wanted!r}")
        print(f"FAIL {what}: got {actual!r}, wanted {wanted!r}")
    else:
        print(f"ok   {what}")


def check_start_and_a_conversion(app):
    """The window as it starts, then -1 and Tab from the signed field."""
    opening, minus_one = STEPS["start"], STEPS["minus_one"]
    expect("at start, the signed field has the focus", lambda: focused(app), opening.focus)
    expect("at start, all four read 0", texts(app), opening.texts)
    expect("at start, its 0 is selected", selection(app, opening.focus), whole(opening.texts[0]))
    take(app, minus_one)
    expect("-1 and Tab", lambda: texts(app), minus_one.texts)
    expect("Tab enters the unsigned field with its text selected", lambda: (focused(app), selection(app, minus_one.focus)),
           (minus_one.focus, whole(minus_one.texts[1])))


def run_session(run):
    """Runs the checks, ends what they started whichever way they end, and reports."""
    try:
        run()
    finally:
        end_started()
    report()
