#!/usr/bin/python3
# SPDX-FileCopyrightText: 2027 The Konvert developers
# SPDX-License-Identifier: MIT
"""A desktop portal with only its settings, on the session bus: Read (its
value wrapped once more, as portals give it) and ReadOne, and SettingChanged,
which a test raises by calling Set(namespace, key, value).
    fake_portal.py"""
from gi.repository import Gio, GLib

SETTINGS = """<node><interface name="org.freedesktop.portal.Settings">
  <method name="Read"><arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="v" direction="out"/></method>
  <method name="ReadOne"><arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="v" direction="out"/></method>
  <method name="Set"><arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="v" direction="in"/></method>
  <signal name="SettingChanged"><arg type="s"/><arg type="s"/><arg type="v"/></signal>
  <property name="version" type="u" access="read"/>
</interface></node>"""
values = {}


def call(connection, sender, path, interface, method, parameters, invocation):
    if method == "Set":
        space, key, value = parameters.unpack()[0], parameters.unpack()[1], parameters.get_child_value(2).get_variant()
        values[(space, key)] = value
        connection.emit_signal(None, path, interface, "SettingChanged", GLib.Variant("(ssv)", (space, key, value)))
        invocation.return_value(None)
        return
    space, key = parameters.unpack()
    if (space, key) not in values:
        invocation.return_dbus_error("org.freedesktop.portal.Error.NotFound", "Requested setting not found")
        return
    value = values[(space, key)]
    invocation.return_value(GLib.Variant("(v)", (GLib.Variant("v", value) if method == "Read" else value,)))


def acquired(connection, name):
    connection.register_object("/org/freedesktop/portal/desktop", Gio.DBusNodeInfo.new_for_xml(SETTINGS).interfaces[0], call,
                               lambda *_: GLib.Variant("u", 2), None)


Gio.bus_own_name(Gio.BusType.SESSION, "org.freedesktop.portal.Desktop", Gio.BusNameOwnerFlags.NONE, acquired, None, None)
GLib.MainLoop().run()
