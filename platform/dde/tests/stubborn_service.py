#!/usr/bin/python3
"""A program-group service that misbehaves, as a private session bus starts it for a test.

usage: stubborn_service.py MODE BUS_NAME
  never-takes-name  connects to the bus and never asks for its name: a start that hangs
  never-answers     takes its name and never carries out or answers anything it is sent
  leaves-midway     takes its name and leaves the bus at the first command it is sent

It ends with the bus (GLib ends a process whose session bus connection closes), and after two
minutes in any case, so that no test leaves it behind.
"""

import os
import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

LIFETIME_SECONDS = 120


def main():
    mode, name = sys.argv[1], sys.argv[2]
    connection = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    if mode != "never-takes-name":
        connection.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                             "RequestName", GLib.Variant("(su)", (name, 4)), GLib.VariantType("(u)"),
                             Gio.DBusCallFlags.NONE, -1, None)
    if mode == "leaves-midway":
        def leave_at_first_command(_connection, message, incoming):
            if incoming and message.get_member() == "Execute":
                os._exit(0)
            return message
        connection.add_filter(leave_at_first_command)
    loop = GLib.MainLoop()
    GLib.timeout_add_seconds(LIFETIME_SECONDS, loop.quit)
    loop.run()


main()
