#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 The Konvert developers
# SPDX-License-Identifier: MIT
"""The real program with Orca, as a blind user hears it: keys sent with
xdotool, Orca's words taken from its debug log ("SPEECH OUTPUT" lines) and
the window read back through the accessibility bus. Whichever way it ends,
the processes it started end with it.

    screen_reader_session.py KONVERT WORK   (inside dbus-run-session, see screen_reader_session.sh)
"""
import os
import re
import sys
import time

from session import (FIELDS, STEPS, application, eventually, expect, field, focused, keys_of, limit_time, run_session, start,
                     texts, xdotool)

konvert, work = sys.argv[1], sys.argv[2]
limit_time(210)
log_path = os.path.join(work, "orca.log")

# Orca writes its debug log through a buffer it never flushes: open that one
# file line-buffered, then run Orca as its own script would.
ORCA = """
import builtins, runpy, sys
log, plain_open = sys.argv[1], builtins.open
def line_buffered(file, mode="r", *args, **kwargs):
    if file == log:
        return plain_open(file, mode, buffering=1, encoding="utf-8")
    return plain_open(file, mode, *args, **kwargs)
builtins.open = line_buffered
sys.argv = ["orca", "--debug-file=" + log, *sys.argv[2:]]
runpy.run_path("/usr/bin/orca", run_name="__main__")
"""
SPEECH = re.compile(r"SPEECH OUTPUT: '(.*)'\s*[\[{]")
heard = 0  # utterances already taken
RANGES = ["−32768 … 32767", "0 … 65535", "up to 16 binary digits", "up to 4 hexadecimal digits"]  # each field's description


def utterances():
    try:
        with open(log_path, encoding="utf-8", errors="replace") as log:
            return [m.group(1).strip() for m in map(SPEECH.search, log) if m]
    except FileNotFoundError:
        return []


BRAILLE = re.compile(r"BRAILLE LINE:\s+'(.*)'\s*$")
VISIBLE = re.compile(r"VISIBLE:\s+'(.*)', cursor=(\d+)")


def brailled():
    """Orca's braille lines as its log gives them, each as (line, the part
    shown on the display, the caret's cell in that part: 1 for the first,
    0 for none)."""
    lines = []
    try:
        with open(log_path, encoding="utf-8", errors="replace") as log:
            for text in log:
                if m := BRAILLE.search(text):
                    lines.append((m.group(1), None, None))
                elif (m := VISIBLE.search(text)) and lines:
                    lines[-1] = (lines[-1][0], m.group(1), int(m.group(2)))
    except FileNotFoundError:
        pass
    return lines


def field_line(app, name):
    """True when Orca's last braille line is field `name`'s: its name, its
    whole value, the caret in the value where it stands; else that line."""
    lines = brailled()
    if not lines or lines[-1][1] is None:
        return lines[-1:]
    text = field(app, name).queryText()
    value = text.getText(0, -1)
    line, shown, cell = lines[-1]
    at = shown.find(value)
    return (name in line and at >= 0 and cell == at + text.caretOffset + 1) or lines[-1]


def spoken(*keys, typed=None):
    """What Orca says after the keys (and typed text), once it has been
    quiet for a second; key echo ("tab", "left shift") left out. Orca marks
    no end of what it says, so that end is a time of silence."""
    global heard
    if typed is not None:
        xdotool("type", "--", typed)
    if keys:
        xdotool("key", *keys)
    said, quiet_since, deadline = [], time.monotonic(), time.monotonic() + 20
    while time.monotonic() < deadline and time.monotonic() - quiet_since < 1.2:
        time.sleep(0.1)
        now = utterances()
        if len(now) > heard:
            said += now[heard:]
            heard = len(now)
            quiet_since = time.monotonic()
    echo = {"tab", "left shift", "return", "backspace", "dash"}
    return [s for s in said if s and s not in echo and not re.fullmatch(r"\d", s)]


def wait_for_speech(text, seconds):
    global heard
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        now = utterances()
        if any(text in s for s in now[heard:]):
            heard = len(now)
            return True
        time.sleep(0.1)
    return False


def meaning(said):
    """What utterances say, in one text without Orca's own wording, which
    differs between its versions: a run of one character said as its count
    or as itself ("16 1 characters" or "1111111111111111"), a button with its
    kind or without ("OK push button" or "OK button"), a notification named
    so or not, the full stops."""
    text = " ".join(said)
    text = re.sub(r"\b(\d+) (\S) characters\b", lambda m: m.group(2) * int(m.group(1)), text)
    text = re.sub(r"\bpush button\b", "button", text)
    text = re.sub(r"\bnotification\b\.?", "", text)
    return " ".join(text.replace(". ", " ").rstrip(".").split())


def landing(name, value, described):
    """What a landing in a field says: its name, whole value and range, once."""
    return meaning([f"{name} text.", f"{value} selected.", f"{described}."])


def run():
    speechd = start("speech-dispatcher", "-s", "-t", "0", "-C", os.path.join(os.environ["XDG_CONFIG_HOME"], "speech-dispatcher"),
                    stdout=open(os.path.join(work, "speechd.out"), "w"), stderr=open(os.path.join(work, "speechd.err"), "w"))
    socket = os.path.join(os.environ["XDG_RUNTIME_DIR"], "speech-dispatcher", "speechd.sock")
    eventually(lambda: os.path.exists(socket) or speechd.poll() is not None, True)
    if speechd.poll() is not None or not os.path.exists(socket):
        sys.exit("speech-dispatcher did not start: " + open(os.path.join(work, "speechd.err")).read())
    start("/usr/bin/python3", "-c", ORCA, log_path, "-u", os.path.join(work, "orca"),
          stdout=open(os.path.join(work, "orca.out"), "w"), stderr=open(os.path.join(work, "orca.err"), "w"))
    if not wait_for_speech("Screen reader on", 90):  # a busy machine was seen to take over 30 s
        sys.exit("Orca did not start: " + "".join(open(os.path.join(work, name)).read()[-2000:] for name in ("orca.out", "orca.err")))

    environment = {**os.environ, "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", "QT_QPA_PLATFORM": "xcb"}
    environment.pop("WAYLAND_DISPLAY", None)
    program = start(konvert, env=environment)
    app = application(program)
    opening, minus_one = STEPS["start"], STEPS["minus_one"]
    expect("at start Orca names the signed field, its whole 0 and its range",
           wait_for_speech("32767", 15) and meaning(utterances()[heard - 3:heard]),
           landing(opening.focus, opening.texts[0], RANGES[0]))
    expect("... and the window has the focus there", focused(app), opening.focus)

    said = spoken(*keys_of(minus_one), typed=minus_one.typed)
    expect("a conversion by Tab: the unsigned field, 65535 once, its range", meaning(said[-3:]),
           landing(minus_one.focus, minus_one.texts[1], RANGES[1]))
    expect("... 65535 said once", sum(s.startswith(minus_one.texts[1]) for s in said), 1)
    expect("... and converted", texts(app), minus_one.texts)

    for key, into in [("Tab", 2), ("Tab", 3), ("shift+Tab", 2), ("shift+Tab", 1), ("shift+Tab", 0), ("Tab", 1)]:
        expect(f"{key} into {FIELDS[into]}: its name, whole value and range, once", meaning(spoken(key)),
               landing(FIELDS[into], minus_one.texts[into], RANGES[into]))

    refused = STEPS["over_unsigned"]
    lines = len(brailled())
    said = spoken(*keys_of(refused), typed=refused.typed)
    expect("a silent refusal is announced, with what the field takes",
           meaning(said[next((i for i, s in enumerate(said) if s.startswith("notification") or "does not fit" in s), len(said)):]),
           refused.words)
    expect("... the focus stays", focused(app), refused.focus)
    expect("... it is brailled", lambda: refused.words in [line for line, *_ in brailled()[lines:]], True)
    expect("... then the braille line is the field's again, with its value and caret",
           lambda: field_line(app, refused.focus), True)
    expect("... and again on a second Tab", meaning(spoken("Tab")), refused.words)

    fitting, over, empty = STEPS["five_back"], STEPS["over_signed"], STEPS["empty_signed"]
    spoken(typed=fitting.typed)
    said = spoken(*keys_of(fitting))
    expect("a fitting value then converts", texts(app), fitting.texts)
    said = spoken(*keys_of(over), typed=over.typed)
    expect("Prekoracenje is read, with its box and button", meaning(said[-3:]), f"alert konvert {over.words} OK button")
    expect("... and not announced again", any("does not fit" in s for s in said), False)
    spoken("Return")
    expect("closed, the focus is back in the signed field", focused(app), over.focus)

    said = spoken(*keys_of(empty), typed=empty.typed or None)
    expect("the error box is read with its message", meaning(said[-3:]), meaning([f"alert konvert {empty.words} OK button"]))
    spoken("Return")

    xdotool("key", "alt+F4")
    expect("closing the window ends the program with 0", program.wait(timeout=10), 0)


run_session(run)
