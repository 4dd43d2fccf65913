#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 The Konvert developers
# SPDX-License-Identifier: MIT
"""The real program as clients call it at the D-Bus level (a D-Bus browser,
a script with raw calls, a screen reader's odd request): exact calls first,
then a client that sends random members, signatures and arguments to live
and dead objects, from the program's own states, with a fixed seed and a
bounded time. Every call must be answered (an error counts) within a
second, and the program must live on.

    dbus_clients.py KONVERT [SEED]   (inside dbus-run-session, see on_desktop.sh)
"""
import os
import random
import subprocess
import sys
import time

import pyatspi
from gi.repository import Gio, GLib

from session import (FIELDS, box, button, close_boxes, eventually, expect, failures, field, focused, launch,
                     limit_time, run_session, texts, xdotool)

konvert = sys.argv[1]
seed = int(sys.argv[2]) if len(sys.argv) > 2 else 20261216
limit_time(200)

PROPERTIES = "org.freedesktop.DBus.Properties"
TEXT = "org.a11y.atspi.Text"
EDITABLE = "org.a11y.atspi.EditableText"
WORD_START, WORD_END = 1, 2


def a11y_address():
    session = Gio.bus_get_sync(Gio.BusType.SESSION)
    return session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                             GLib.VariantType("(s)"), 0, 5000, None).unpack()[0]


def a11y_bus():
    return Gio.DBusConnection.new_for_address_sync(
        a11y_address(), Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
        None, None)


class Client:
    """Raw calls to the program: each answers with its values, or with the
    D-Bus error's name; None when no answer came in time."""

    def __init__(self, app, program):
        self.bus = a11y_bus()
        self.name = app.app.bus_name
        self.program = program

    def call(self, path, interface, member, signature="", *values, timeout=1000):
        arguments = GLib.Variant(f"({signature})", values) if signature else None
        try:
            return self.bus.call_sync(self.name, path, interface, member, arguments, None, 0, timeout, None).unpack()
        except GLib.Error as error:
            remote = Gio.DBusError.get_remote_error(error)
            if remote:
                return remote
            return None if error.matches(Gio.io_error_quark(), Gio.IOErrorEnum.TIMED_OUT) else str(error)

    def alive(self):
        return self.program.poll() is None


def put(app, index, text):
    """Field `index` holds `text` and has the focus."""
    node = field(app, FIELDS[index])
    node.queryComponent().grabFocus()
    node.queryEditableText().setTextContents(text)
    eventually(lambda: (focused(app), texts(app)[index]), (FIELDS[index], text))


def boundaries(app, client):
    """Every text-boundary query on every offset of texts a user meets,
    negative numbers among them, is answered at once."""
    signed = field(app, FIELDS[0])
    for text in ["-5", "-1", "+7", "0", "", "-32768", "12 34", " -5 "]:
        put(app, 0, text)
        for offset in [-1, 0, 1, 2, len(text) - 1, len(text), len(text) + 1, 2**31 - 1]:
            for kind in range(7):
                for member in ["GetTextAtOffset", "GetTextBeforeOffset", "GetTextAfterOffset"]:
                    answer = client.call(signed.path, TEXT, member, "iu", offset, kind)
                    if not isinstance(answer, tuple) or not client.alive():
                        expect(f"{member}({offset}, {kind}) on {text!r} answers", answer, "an answer")
                        return
    put(app, 0, "-5")
    words = [client.call(signed.path, TEXT, "GetTextAtOffset", "iu", at, WORD_START) for at in range(3)]
    expect("the word at each offset of -5 is -5", words, [("-5", 0, 2)] * 3)
    expect("a word before and after -5: none",
           [client.call(signed.path, TEXT, member, "iu", 1, WORD_END) for member in
            ["GetTextBeforeOffset", "GetTextAfterOffset"]], [("", 0, 0), ("", 2, 2)])
    put(app, 0, "12 34")
    expect("words of '12 34' at 1, 3 and after 1",
           [client.call(signed.path, TEXT, "GetTextAtOffset", "iu", 1, WORD_START),
            client.call(signed.path, TEXT, "GetTextAtOffset", "iu", 3, WORD_START),
            client.call(signed.path, TEXT, "GetTextAfterOffset", "iu", 1, WORD_START)],
           [("12 ", 0, 3), ("34", 3, 5), ("34", 3, 5)])
    put(app, 0, "-5")
    expect("characters of -5: at 0, before 1, after 1, at the end",
           [client.call(signed.path, TEXT, "GetTextAtOffset", "iu", 0, 0),
            client.call(signed.path, TEXT, "GetTextBeforeOffset", "iu", 1, 0),
            client.call(signed.path, TEXT, "GetTextAfterOffset", "iu", 0, 0),
            client.call(signed.path, TEXT, "GetTextAtOffset", "iu", 2, 0)],
           [("-", 0, 1), ("-", 0, 1), ("5", 1, 2), ("", 2, 2)])
    expect("the line of -5", client.call(signed.path, TEXT, "GetTextAtOffset", "iu", 1, 5), ("-5", 0, 2))
    expect("an unknown boundary is refused", client.call(signed.path, TEXT, "GetTextAtOffset", "iu", 0, 7),
           "org.freedesktop.DBus.Error.InvalidArgs")
    put(app, 0, "\u22125")
    expect("the code of the character at 0 of \u22125 and past the end",
           [client.call(signed.path, TEXT, "GetCharacterAtOffset", "i", at) for at in (0, 1, 2)],
           [(0x2212,), (ord("5"),), (0,)])

    # Orca's word navigation, which asks for the word at the caret.
    put(app, 0, "-5")
    xdotool("key", "End", "ctrl+Left", "ctrl+Left", "Tab")
    converted = ["-5", "65531", "1111111111111011", "FFFB"]
    expect("-5, Ctrl+Left twice and Tab: the program still answers and converts",
           (client.alive(), eventually(lambda: texts(app), converted)), (True, converted))


def standard_calls(app, client):
    """A D-Bus browser's calls: introspection and every property at once."""
    signed, konvert = field(app, FIELDS[0]), button(app)
    window = signed.parent
    for name, path in [("a field", signed.path), ("Konvert", konvert.path), ("the window", window.path),
                       ("the application", "/org/a11y/atspi/accessible/root")]:
        shown = subprocess.run(["gdbus", "introspect", "--address", a11y_address(),
                                "--dest", client.name, "--object-path", path], capture_output=True, text=True,
                               timeout=10)
        expect(f"gdbus introspect on {name} succeeds", (shown.returncode, client.alive()), (0, True))
    put(app, 0, "-5")
    everything = {interface: client.call(signed.path, PROPERTIES, "GetAll", "s", interface)
                  for interface in ["org.a11y.atspi.Accessible", TEXT, "org.a11y.atspi.Action"]}
    expect("GetAll on a field's Text", everything[TEXT], ({"CharacterCount": 2, "CaretOffset": 2},))
    expect("GetAll on a field's Accessible names it and its parent",
           (everything["org.a11y.atspi.Accessible"][0]["Name"],
            everything["org.a11y.atspi.Accessible"][0]["Parent"][1]), (FIELDS[0], window.path))
    expect("GetAll on an interface the field lacks",
           client.call(signed.path, PROPERTIES, "GetAll", "s", "org.a11y.atspi.Table"),
           "org.freedesktop.DBus.Error.UnknownInterface")
    root = "/org/a11y/atspi/accessible/root"
    application_all = client.call(root, PROPERTIES, "GetAll", "s", "org.a11y.atspi.Application")
    expect("GetAll on the application", sorted(application_all[0]) if isinstance(application_all, tuple) else application_all,
           ["Id", "ToolkitName", "Version"])
    identity = client.call(root, PROPERTIES, "Get", "ss", "org.a11y.atspi.Application", "Id")
    began = time.monotonic()
    answer = client.call(root, PROPERTIES, "Set", "ssv", "org.a11y.atspi.Application", "Id", GLib.Variant("i", identity[0]),
                         timeout=5000)
    expect("setting the application's id is answered at once", (answer, time.monotonic() - began < 1), ((), True))
    expect("... and holds", client.call(root, PROPERTIES, "Get", "ss", "org.a11y.atspi.Application", "Id"), identity)
    expect("setting it as a string is refused",
           client.call(root, PROPERTIES, "Set", "ssv", "org.a11y.atspi.Application", "Id", GLib.Variant("s", "7")),
           "org.freedesktop.DBus.Error.InvalidArgs")
    expect("setting a read-only property is refused",
           client.call(signed.path, PROPERTIES, "Set", "ssv", TEXT, "CaretOffset", GLib.Variant("i", 0)),
           "org.freedesktop.DBus.Error.PropertyReadOnly")
    expect("... and the caret stays", client.call(signed.path, PROPERTIES, "Get", "ss", TEXT, "CaretOffset"),
           (GLib.Variant("i", 2).unpack(),))


def methods_of(client, path):
    """The methods the object at `path` introspects, as (interface, member,
    signature of its arguments)."""
    xml = client.call(path, "org.freedesktop.DBus.Introspectable", "Introspect")[0]
    info = Gio.DBusNodeInfo.new_for_xml(xml)
    return [(interface.name, method.name, "".join(arg.signature for arg in method.in_args))
            for interface in info.interfaces for method in interface.methods]


def wrong_arguments(app, client):
    """Every member called with no, too few and mistyped arguments gets an
    error and changes nothing; the program lives on."""
    put(app, 3, "ABC")
    put(app, 0, "5")
    before = texts(app)
    paths = [field(app, name).path for name in FIELDS] + [button(app).path, "/org/a11y/atspi/accessible/root"]
    refused = 0
    for path in paths:
        for interface, member, signature in methods_of(client, path):
            tries = [("", ())] if signature else []
            tries += [(signature[:-1], ()), ("x" * len(signature), (-2 * 10**9,) * len(signature)),
                      ("u" * len(signature), (2 * 10**9,) * len(signature)), ("s" * len(signature), ("1",) * len(signature))]
            for sent, values in tries:
                if sent == signature:
                    continue
                if not values:
                    values = tuple({"i": 0, "u": 0, "b": True, "s": "1"}[c] for c in sent)
                answer = client.call(path, interface, member, sent, *values)
                refused += 1
                if answer != "org.freedesktop.DBus.Error.InvalidArgs" or not client.alive():
                    expect(f"{interface}.{member}({sent}) is refused as invalid", answer,
                           "org.freedesktop.DBus.Error.InvalidArgs")
                    return
        for sent, values in [("", ()), ("s", (PROPERTIES,)), ("sss", ("a", "b", "c"))]:
            answer = client.call(path, PROPERTIES, "Get", sent, *values)
            expect(f"Properties.Get({sent}) is refused", answer, "org.freedesktop.DBus.Error.InvalidArgs")
    print(f"{refused} calls with wrong arguments refused")
    expect("... and nothing changed", texts(app), before)
    signed = field(app, FIELDS[0])
    expect("Get of a property the interface lacks",
           client.call(signed.path, PROPERTIES, "Get", "ss", TEXT, "BoundedRanges"),
           "org.freedesktop.DBus.Error.UnknownProperty")
    expect("a member no interface has", client.call(signed.path, TEXT, "Explode", "i", 1),
           "org.freedesktop.DBus.Error.UnknownMethod")
    expect("a call to a dead object", client.call("/org/a11y/atspi/accessible/12345", TEXT, "GetText", "ii", 0, -1),
           "org.freedesktop.DBus.Error.UnknownObject")


def far_points(app, client):
    """A point at either end of int's range, on the screen, the window or
    the parent, is answered, and the program lives."""
    signed = field(app, FIELDS[0])
    for interface, member in [("org.a11y.atspi.Component", "GetAccessibleAtPoint"),
                              ("org.a11y.atspi.Component", "Contains"), (TEXT, "GetOffsetAtPoint")]:
        for end in (-2**31, 2**31 - 1):
            for kind in (0, 1, 2):
                answer = client.call(signed.path, interface, member, "iiu", end, end, kind)
                expect(f"{member}({end}, {end}, {kind}) is answered and the program lives",
                       (isinstance(answer, tuple), client.alive()), (True, True))


def delete_to_the_end(app, client):
    """-1 as the end of a range is the end of the text the write meets: the
    signed field left for binary rewrites binary first."""
    binary = field(app, FIELDS[2])
    for member in ["DeleteText", "CutText"]:
        for pending, wanted in [("0", ["0", "0"]), ("-1", ["-1", "65535"])]:
            put(app, 2, "0")
            put(app, 0, pending)  # binary keeps the "0" it was left with
            client.call(binary.path, EDITABLE, member, "ii", 0, -1)  # answered once done
            now = texts(app)
            expect(f"{member}(0, -1) on binary showing 0, {pending} pending in the signed field",
                   (now[:2], now[2]), (wanted, ""))
            close_boxes()
    put(app, 2, "0")
    put(app, 0, "0")


def refused_focus_moves(app, client):
    """A focus move the form refuses is answered False."""
    hexes, konvert = field(app, FIELDS[3]), button(app)
    for name, path, call in [
            ("GrabFocus on hex", hexes.path, ("org.a11y.atspi.Component", "GrabFocus", "")),
            ("GrabFocus on Konvert", konvert.path, ("org.a11y.atspi.Component", "GrabFocus", "")),
            ("hex's SetFocus action", hexes.path, None)]:
        put(app, 0, "99999")
        if call is None:
            names = [hexes.queryAction().getName(i) for i in range(hexes.queryAction().nActions)]
            call = ("org.a11y.atspi.Action", "DoAction", "i", names.index("SetFocus"))
        answer = client.call(path, *call, timeout=5000)
        expect(f"{name} from 99999 is answered False", answer, (False,))
        shown = eventually(lambda: box() is not None, True)  # it opens once the call is answered
        expect("... Prekoracenje is shown, and the focus stays",
               (shown and close_boxes(), eventually(lambda: focused(app), FIELDS[0])), (True, FIELDS[0]))
    put(app, 0, "7")
    expect("GrabFocus on hex from 7 is answered True",
           client.call(hexes.path, "org.a11y.atspi.Component", "GrabFocus", timeout=5000), (True,))
    expect("... and converts", eventually(lambda: (focused(app), texts(app)), (FIELDS[3], ["7", "7", "0000000000000111", "0007"])),
           (FIELDS[3], ["7", "7", "0000000000000111", "0007"]))


def one_focused(app):
    """After the first Tab, one field is focused for a libatspi client that
    runs its event loop, as a screen reader does: it then keeps states as
    events tell them."""
    from gi.repository import Atspi
    pyatspi.Registry.registerEventListener(lambda event: None, "object:state-changed:focused")
    states = lambda: [field(app, name).getState().contains(pyatspi.STATE_FOCUSED) for name in FIELDS]
    seen = []
    deadline = time.monotonic() + 20

    def tab():
        states()  # into the client's cache
        xdotool("key", "Tab")
        GLib.timeout_add(50, watch)
        return False

    def watch():
        # Until only the unsigned field is focused, or a generous deadline.
        if states() == [False, True, False, False] or time.monotonic() > deadline:
            seen.append(states())
            Atspi.event_quit()
            return False
        return True

    GLib.idle_add(tab)
    Atspi.event_main()
    expect("after the first Tab, only the unsigned field is focused", seen[-1], [False, True, False, False])


# The random client's material.
MEMBERS = ["GetText", "GetTextAtOffset", "GetCharacterAtOffset", "GetRangeExtents", "GetAttributeRun", "SetCaretOffset",
           "SetSelection", "InsertText", "DeleteText", "CutText", "PasteText", "SetTextContents", "GrabFocus",
           "GetExtents", "DoAction", "GetName", "GetChildAtIndex", "GetChildren", "Get", "Set", "GetAll", "Introspect",
           "GetInterfaces", "GetState", "GetLocale", "Explode"]
INTERFACES = ["org.a11y.atspi.Accessible", "org.a11y.atspi.Component", "org.a11y.atspi.Action", TEXT, EDITABLE,
              "org.a11y.atspi.Application", "org.a11y.atspi.Table", "org.a11y.atspi.Value", PROPERTIES,
              "org.freedesktop.DBus.Introspectable", "org.example.Nothing"]
ALPHABET = "0123456789abcdefABCDEF+-\u2212xX$ \t\r\n\u00e9\U0001F600"
HOLDS = set(ALPHABET) - set("\r\n")


def random_value(rng, code):
    if code in "iuxtnqy":
        span = {"i": (-2**31, 2**31 - 1), "u": (0, 2**32 - 1), "x": (-2**63, 2**63 - 1), "t": (0, 2**64 - 1),
                "n": (-2**15, 2**15 - 1), "q": (0, 2**16 - 1), "y": (0, 255)}[code]
        return rng.choice([0, 1, -1 if span[0] < 0 else 2, 6, 7, span[0], span[1], rng.randint(*span)])
    if code == "d":
        return rng.choice([0.0, -2e9, 2e9, 1.5])
    if code == "b":
        return rng.choice([True, False])
    if code == "s":
        return "".join(rng.choice(ALPHABET) for _ in range(rng.choice([0, 1, 3, 17, 5000])))
    if code == "o":
        return rng.choice(["/", "/org/a11y/atspi/accessible/root", "/org/a11y/atspi/null"])
    if code == "v":
        kind = rng.choice("isb")
        return GLib.Variant(kind, random_value(rng, kind))
    if code == "as":
        return [random_value(rng, "s") for _ in range(rng.randint(0, 3))]
    return None


def random_signature(rng, known):
    """The right signature now and then, otherwise a random one."""
    if known is not None and rng.random() < 0.5:
        return known
    return "".join(rng.choice(["i", "u", "x", "t", "n", "q", "y", "d", "b", "s", "o", "v", "as"])
                   for _ in range(rng.choice([0, 1, 2, 3, 4, 8])))


def split(signature):
    codes, i = [], 0
    while i < len(signature):
        size = 2 if signature[i] == "a" else 1
        codes.append(signature[i:i + size])
        i += size
    return codes


def random_state(rng, app, client):
    """One of the program's own states to call from."""
    state = rng.choice(["negative", "pending", "box", "plain"])
    close_boxes()
    if focused(app) in FIELDS:  # a value there that the field refuses would keep the focus
        field(app, focused(app)).queryEditableText().setTextContents("0")
    if state == "negative":
        put(app, 0, rng.choice(["-5", "-1", "-32768"]))
        xdotool("key", "Tab")
        eventually(lambda: focused(app), FIELDS[1])
    elif state == "pending":
        put(app, rng.choice([0, 1]), "99999")
    elif state == "box":
        put(app, 0, "99999")
        xdotool("key", "Tab")
        eventually(lambda: box() is not None, True)
    return state


def random_client(app, client, seconds):
    rng = random.Random(seed)
    known = {}
    live = [field(app, name).path for name in FIELDS] + [button(app).path, field(app, FIELDS[0]).parent.path,
                                                         "/org/a11y/atspi/accessible/root"]
    for path in live:
        for interface, member, signature in methods_of(client, path):
            known[(path, interface, member)] = signature
    dead = ["/org/a11y/atspi/accessible/12345", "/org/a11y/atspi/accessible", "/org/a11y/atspi/accessible/root/x",
            "/org/a11y/atspi/accessible/4294967295"]
    began, calls, state = time.monotonic(), 0, "plain"
    while time.monotonic() - began < seconds and not failures:
        if calls % 25 == 0:
            state = random_state(rng, app, client)
        path = rng.choice(live * 4 + dead)
        if rng.random() < 0.6:
            interface, member = rng.choice([key[1:] for key in known if key[0] == path] or [(TEXT, "GetText")])
        else:
            interface, member = rng.choice(INTERFACES), rng.choice(MEMBERS)
        if interface == PROPERTIES and rng.random() < 0.7:
            member = rng.choice(["Get", "Set", "GetAll"])
            signature = {"Get": "ss", "Set": "ssv", "GetAll": "s"}[member]
            values = [rng.choice(INTERFACES), rng.choice(["Name", "CaretOffset", "Id", "NActions", "Nothing"]),
                      GLib.Variant("i", rng.randint(-5, 5))][:len(signature)]
        else:
            signature = random_signature(rng, known.get((path, interface, member)))
            values = [random_value(rng, code) for code in split(signature)]
        before = texts(app)
        where = f"seed {seed}, call {calls} from {state}: {path} {interface}.{member}({signature})"
        answer = client.call(path, interface, member, signature, *values)
        calls += 1
        if answer is None or not client.alive():
            expect(f"{where} answers within a second and the program lives", (answer is not None, client.alive()),
                   (True, True))
            break
        if isinstance(answer, str) and answer.startswith("org.freedesktop.DBus.Error.") and "NoReply" not in answer:
            writing = member in ("InsertText", "DeleteText", "CutText", "PasteText", "SetTextContents")
            if writing and not box() and texts(app) != before:
                expect(f"{where} refused with {answer}, changes nothing", texts(app), before)
        for name, value in zip(FIELDS, texts(app)):
            if not set(value) <= HOLDS:
                expect(f"{where}: {name} holds only what it could take", sorted(set(value) - HOLDS), [])
        if rng.random() < 0.05:
            close_boxes()
    print(f"random D-Bus client: {calls} calls in {time.monotonic() - began:.0f} s, seed {seed}")


def run():
    program, app = launch(konvert)
    client = Client(app, program)
    one_focused(app)
    boundaries(app, client)
    standard_calls(app, client)
    wrong_arguments(app, client)
    far_points(app, client)
    delete_to_the_end(app, client)
    refused_focus_moves(app, client)
    close_boxes()
    random_client(app, client, float(os.environ.get("KONVERT_RANDOM_SECONDS", "40")))
    expect("the program still runs", program.poll(), None)


run_session(run)
