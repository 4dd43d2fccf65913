#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 The Konvert developers
# SPDX-License-Identifier: MIT
"""The real program as assistive tools call it over AT-SPI (a dictation
tool, voice control, switch access, a second screen reader): exact calls
first, then a client that calls at random, with a fixed seed and a bounded
time, checking the contract after every call.

    assistive_clients.py KONVERT [SEED]   (inside dbus-run-session, see on_desktop.sh)
"""
import os
import random
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

from session import (FIELDS, box, button, close_box, close_boxes, deselect, eventually, expect, failures, field,
                     focused, launch, limit_time, run_session, selection, start, texts, xdotool)

konvert = sys.argv[1]
seed = int(sys.argv[2]) if len(sys.argv) > 2 else 20261216
limit_time(170)


def timed(call):
    """The call's result (the error, if it failed) and how long it took, in
    seconds."""
    began = time.monotonic()
    try:
        result = call()
    except Exception as error:
        result = error
    return result, time.monotonic() - began


def enter(app, index, text):
    """Gives field `index` the focus by a click-free route and `text`."""
    field(app, FIELDS[index]).queryComponent().grabFocus()
    eventually(lambda: focused(app), FIELDS[index])
    field(app, FIELDS[index]).queryEditableText().setTextContents(text)
    eventually(lambda: texts(app)[index], text)


def clipboard():
    return subprocess.run(["xclip", "-o", "-selection", "clipboard"], capture_output=True, text=True).stdout


def clipboard_held():
    return subprocess.run(["xclip", "-o", "-selection", "clipboard"], capture_output=True).returncode == 0


def exact_calls(app):
    # An inserted text is what the client sent, or a part of it, whatever
    # length the call gives: bytes of UTF-8 as documented, or characters.
    for index, before, sent, length, after in [
        (3, "A", "1", 40, "1A"), (3, "A", "1", 1, "1A"), (3, "A", "1", -1, "1A"), (3, "A", "12", 1, "1A"),
        (3, "A", "1", 0, "A"),
        (0, "5", "\u2212", 3, "\u22125"), (0, "5", "\u2212", 1, "\u22125"), (0, "5", "\u2212", 2, "5"),
        (0, "5", "\u22127", 3, "\u22125"), (0, "5", "\u22127", 2, "\u221275"), (0, "5", "\u22127", 400, "\u221275"),
    ]:
        enter(app, index, before)
        field(app, FIELDS[index]).queryEditableText().insertText(0, sent, length)
        expect(f"insertText(0, {sent!r}, {length}) into {before!r}", lambda: texts(app)[index], after)
    enter(app, 0, "5")

    # Offsets far past the text answer at once.
    hex_text = field(app, FIELDS[3]).queryText()
    for end in (1000000, 2**31 - 1):
        answer, seconds = timed(lambda: hex_text.getRangeExtents(0, end, pyatspi.DESKTOP_COORDS))
        expect(f"getRangeExtents(0, {end}) answers within a second", (seconds < 1, isinstance(answer, Exception)),
               (True, False))
    for call in (lambda: hex_text.getText(-7, 2**31 - 1), lambda: hex_text.getCharacterExtents(2**31 - 1, 0),
                 lambda: hex_text.getTextAtOffset(-(2**31), pyatspi.TEXT_BOUNDARY_WORD_START),
                 lambda: hex_text.getAttributeRun(2**31 - 1)):
        answer, seconds = timed(call)
        expect("a call with offsets out of range answers within a second", (seconds < 1, isinstance(answer, Exception)),
               (True, False))

    # An erasure changes what it names and nothing else; offsets in either
    # order name the same characters.
    enter(app, 1, "12345")
    unsigned = field(app, FIELDS[1])
    unsigned.queryText().setSelection(0, 3, 5)
    unsigned.queryEditableText().deleteText(0, 1)
    expect("deleteText(0, 1) keeps the selection after it", lambda: (texts(app)[1], selection(app, FIELDS[1])),
           ("2345", (2, 4)))
    unsigned.queryEditableText().setTextContents("12345")
    unsigned.queryEditableText().cutText(4, 1)
    expect("cutText(4, 1) cuts what cutText(1, 4) would", lambda: (texts(app)[1], clipboard()), ("15", "234"))
    expect("getText(1, 0) reads what getText(0, 1) does", unsigned.queryText().getText(1, 0), "1")

    # A write into a field without the focus leaves the focused one first,
    # unless the field refuses the text whole.
    enter(app, 0, "-2")
    hexes = field(app, FIELDS[3])
    before = texts(app)
    huge = "1" * 5000
    # Each call is answered once it is done: what follows reads what it left.
    refused = [hexes.queryEditableText().setTextContents(huge), hexes.queryEditableText().insertText(0, huge, len(huge))]
    expect("a write over the limit into hex is refused before the signed field is left",
           (refused, texts(app), focused(app)), ([False, False], before, FIELDS[0]))
    hexes.queryEditableText().setTextContents("7f")
    expect("a write into hex from the signed field leaves it first", lambda: texts(app), ["-2", "65534", "1" * 15 + "0", "7f"])
    expect("... and enters hex", lambda: focused(app), FIELDS[3])
    xdotool("key", "Tab")
    expect("... which converts when left", lambda: texts(app), ["127", "127", "0000000001111111", "7f"])

    # A paste of nothing changes nothing: the signed field is not left for
    # it, with an empty text on the clipboard or no program holding it.
    enter(app, 0, "5")
    before = texts(app)
    holder = start("xclip", "-quiet", "-selection", "clipboard", "-i", "/dev/null",
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    expect("an empty text is on the clipboard", lambda: (clipboard_held(), clipboard()), (True, ""))

    def paste_nothing(what):
        pasted = hexes.queryEditableText().pasteText(0)
        expect(f"pasteText into hex with {what} is refused, the signed field kept",
               (pasted, texts(app), focused(app)), (False, before, FIELDS[0]))

    paste_nothing("an empty text on the clipboard")
    holder.kill()
    holder.wait()
    expect("no program holds the clipboard", clipboard_held, False)
    paste_nothing("no program holding the clipboard")
    enter(app, 0, "99999")
    written, seconds = timed(lambda: hexes.queryEditableText().insertText(0, "1", 1))
    expect("a write refused by the field left answers at once, refused", (written, seconds < 1), (False, True))
    expect("... the field left says Prekoracenje", lambda: box(), ("konvert", "Prekoracenje"))
    close_box()
    expect("... and nothing was written", (texts(app)[3], focused(app)), ("7f", FIELDS[0]))

    # The button's press action is a click on it.
    konvert_button = button(app)
    action = konvert_button.queryAction()
    names = [action.getName(i).lower() for i in range(action.nActions)]
    _, seconds = timed(lambda: action.doAction(names.index("press")))
    expect("pressing Konvert from 99999 answers at once", seconds < 1, True)
    expect("... and the field left says Prekoracenje", lambda: box(), ("konvert", "Prekoracenje"))
    close_box()
    expect("... keeping the focus", lambda: focused(app), FIELDS[0])
    enter(app, 0, "-2")
    action.doAction(names.index("press"))
    expect("pressing Konvert from -2 converts", lambda: texts(app), ["-2", "65534", "1" * 15 + "0", "FFFE"])
    expect("... and the button has the focus", lambda: focused(app), "Konvert")


def events_during(action, seconds=1.5):
    """The text and selection events of the fields while `action` runs and
    for `seconds` after, as (type, field, text then) in order. What is
    checked is that no other event comes in that time, so it is a time."""
    seen = []

    def record(event):
        try:
            if event.source.name in FIELDS:
                seen.append((event.type, event.source.name, event.source.queryText().getText(0, -1)))
        except Exception:
            pass

    kinds = ["object:text-changed", "object:text-selection-changed"]
    for kind in kinds:
        pyatspi.Registry.registerEventListener(record, kind)
    action()
    context, end = GLib.MainContext.default(), time.monotonic() + seconds
    while time.monotonic() < end:
        context.iteration(False)
        time.sleep(0.01)
    for kind in kinds:
        pyatspi.Registry.deregisterEventListener(record, kind)
    return seen


def refusals_keep_the_selection(app):
    """A refused exit changes no text and drops no selection on the way: a
    screen reader on a slow machine hears no deletion it did not make."""
    enter(app, 0, "40000")
    deselect(app, FIELDS[0])
    seen = events_during(lambda: xdotool("key", "Tab"))
    expect("Prekoracenje's exit emits no text or selection event while the box is open", seen, [])
    seen = events_during(close_box)
    expect("... and closed, the text is selected again, no text changed", (seen, selection(app, FIELDS[0])),
           ([("object:text-selection-changed", FIELDS[0], "40000")], (0, 5)))
    field(app, FIELDS[0]).queryEditableText().setTextContents("0")
    enter(app, 1, "70000")
    deselect(app, FIELDS[1])
    seen = events_during(lambda: xdotool("key", "Tab"))
    expect("a silent refusal only selects the text again", (seen, selection(app, FIELDS[1])),
           ([("object:text-selection-changed", FIELDS[1], "70000")], (0, 5)))
    field(app, FIELDS[1]).queryEditableText().setTextContents("0")


# Every character the random client may send. A field may hold any of them
# but a line break (a paste brings its first line, and a text a field does
# not take is refused when the field is left); anything else came from
# somewhere else.
ALPHABET = "0123456789abcdefABCDEF+-\u2212xXbB$_ ,.\t\r\n\u2028\u2029\u0085\u00e9\u0436\U0001F600"
HOLDS = set(ALPHABET) - set("\r\n\u2028\u2029\u0085")


def random_text(rng):
    size = rng.choice([0, 1, 2, 4, 16, 17, 100, 4096, 4097, 5000])
    return "".join(rng.choice(ALPHABET) for _ in range(size))


def random_offset(rng, length):
    return rng.choice([0, 1, length, length + 1, -1, -2, rng.randint(-5, length + 5), 2**31 - 1, -(2**31)])


def random_call(rng, app):
    """A call on a random control, as (description, function)."""
    name = rng.choice(FIELDS + ["Konvert"])
    if name == "Konvert":
        node = button(app)
        choice = rng.choice(["action", "extents", "grab"])
        if choice == "action":
            index = rng.choice([0, 1, -1, 7])
            return f"Konvert doAction({index})", lambda: node.queryAction().doAction(index)
        if choice == "extents":
            return "Konvert getExtents", lambda: node.queryComponent().getExtents(rng.choice([0, 1]))
        return "Konvert grabFocus", lambda: node.queryComponent().grabFocus()
    node = field(app, name)
    length = len(node.queryText().getText(0, -1))
    a, b = random_offset(rng, length), random_offset(rng, length)
    text = random_text(rng)
    count = rng.choice([-1, 0, 1, len(text), len(text.encode()), len(text) + 40, 2**31 - 1])
    calls = {
        "getText": lambda: node.queryText().getText(a, b),
        "getRangeExtents": lambda: node.queryText().getRangeExtents(a, b, 0),
        "getCharacterExtents": lambda: node.queryText().getCharacterExtents(a, 0),
        "getTextAtOffset": lambda: node.queryText().getTextAtOffset(a, rng.randint(0, 6)),
        "getAttributeRun": lambda: node.queryText().getAttributeRun(a),
        "setCaretOffset": lambda: node.queryText().setCaretOffset(a),
        "setSelection": lambda: node.queryText().setSelection(0, a, b),
        "addSelection": lambda: node.queryText().addSelection(a, b),
        "removeSelection": lambda: node.queryText().removeSelection(rng.choice([0, 1, -1])),
        "getSelection": lambda: node.queryText().getSelection(rng.choice([0, 1, -1])),
        "setTextContents": lambda: node.queryEditableText().setTextContents(text),
        "insertText": lambda: node.queryEditableText().insertText(a, text, count),
        "deleteText": lambda: node.queryEditableText().deleteText(a, b),
        "cutText": lambda: node.queryEditableText().cutText(a, b),
        "copyText": lambda: node.queryEditableText().copyText(a, b),
        "pasteText": lambda: node.queryEditableText().pasteText(a),
        "grabFocus": lambda: node.queryComponent().grabFocus(),
        "getExtents": lambda: node.queryComponent().getExtents(rng.choice([0, 1])),
        "doAction": lambda: node.queryAction().doAction(rng.choice([0, 1, -1, 5])),
    }
    member = rng.choice(sorted(calls))
    shown = text if len(text) <= 20 else f"{text[:10]!r}…({len(text)} characters)"
    return f"{name} {member}(a={a}, b={b}, text={shown!r}, count={count})", calls[member]


def one_word(values, left):
    """Whether the fields other than the one left show one 16-bit word, as
    leaving a field writes it (the field left keeps the text it was left
    with)."""
    known = [i for i in range(4) if i != left]
    try:
        word = int(values[1]) if left != 1 else int(values[0]) % 65536
    except ValueError:
        return False
    shown = [str(word - 65536 if word > 32767 else word), str(word), f"{word:016b}", f"{word:04X}"]
    return all(values[i] == shown[i] for i in known)


WRITES = ("setTextContents", "insertText", "deleteText", "cutText", "pasteText")


def random_client(app, seconds):
    rng = random.Random(seed)
    began = time.monotonic()
    calls = 0
    while time.monotonic() - began < seconds and not failures:
        description, call = random_call(rng, app)
        where = f"seed {seed}, call {calls}: {description}"
        before = texts(app)
        started = time.monotonic()
        try:
            result = call()
        except Exception as error:  # a refusal is an answer; silence is not
            result = None
            if "timeout" in str(error).lower() or "noreply" in str(error).lower():
                expect(f"{where} answers", str(error), "an answer")
        took = time.monotonic() - started
        calls += 1
        if took > 1:
            expect(f"{where} answers within a second", round(took, 2), "< 1 s")
        boxed = close_boxes()
        now = texts(app)
        if result is False and any(f" {w}(" in description for w in WRITES) and not boxed:
            expect(f"{where} refused, changes nothing", now, before)
        for name, value in zip(FIELDS, now):
            if not set(value) <= HOLDS:
                expect(f"{where}: {name} holds only what it could take", sorted(set(value) - HOLDS), [])
        # Once the focus leaves a field without a box, the four fields
        # show one word.
        if rng.random() < 0.1:
            left = focused(app)
            if left in FIELDS:
                deselect(app, left)
            xdotool("key", "Tab")
            # Taken, the Tab moves the focus, opens a box or selects the
            # text again (an empty text cannot be).
            eventually(lambda: focused(app) != left or box() is not None or selection(app, left) is not None, True,
                       seconds=20 if left in FIELDS and texts(app)[FIELDS.index(left)] else 2)
            boxed = close_boxes()
            now = texts(app)
            if left in FIELDS and focused(app) != left and not boxed and not one_word(now, FIELDS.index(left)):
                expect(f"{where}, then Tab: the four fields show one word", now, "one word")
    print(f"random client: {calls} calls in {time.monotonic() - began:.0f} s, seed {seed}")


def on_the_bus():
    """The programs named konvert on the accessibility bus, each as the number
    of its fields there."""
    return [sum(field(app, name) is not None for name in FIELDS)
            for app in pyatspi.Registry.getDesktop(0) if app is not None and app.name == "konvert"]


def run():
    program, app = launch(konvert)
    exact_calls(app)
    refusals_keep_the_selection(app)
    random_client(app, float(os.environ.get("KONVERT_RANDOM_SECONDS", "40")))
    expect("the program still runs", program.poll(), None)
    program.kill()
    program.wait()

    # A platform theme that loads GTK keeps the program on the bus as it is.
    theme = "/usr/lib/x86_64-linux-gnu/qt6/plugins/platformthemes/libqgtk3.so"
    expect("Qt's GTK platform theme is installed", os.path.exists(theme), True)
    program, app = launch(konvert, QT_QPA_PLATFORMTHEME="gtk3")
    time.sleep(1)  # for a second program to show up, if one would
    expect("with the GTK platform theme, one konvert with four fields", on_the_bus(), [4])


run_session(run)
