#!/usr/bin/env python3
"""Starts the score-sheet printer and the installer on a Wayland compositor of their own, as on a
desktop whose session is Wayland, and waits until each has shown its window.

The compositor is Weston on its headless backend, with a private runtime directory and a socket
name of its own, so runs in parallel do not meet. Both programs run with the wayland platform of the
toolkit and WAYLAND_DEBUG=1, and their protocol logs say what the compositor saw: a toplevel with
its title, its app id, its parent, the compositor's configure, a buffer attached after it (the window is on
screen), and the answer to a frame after that (the compositor has shown it). The installer's licence screen must be the backdrop's child (xdg_toplevel.set_parent), which
keeps it above the backdrop on Wayland, and the printer's app id must be its desktop entry's name,
org.ledgra.Ledgra, which ties its window to its launcher. A crash, an early end, a protocol error or a window that never
appears fails the run.

usage: wayland_session.py WESTON PRINTER_PROGRAM DIST_DIR
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../tests/support"))
import process_group  # noqa: E402

TIMEOUT = 30.0

PRINTER_TITLE = "Ledgra"
PRINTER_APP_ID = "org.ledgra.Ledgra"
BACKDROP_TITLE = "Quick Install"
LICENCE_TITLE = "Ledgra  - QUICK INSTALL"

GET_XDG_SURFACE = re.compile(r"-> xdg_wm_base@\d+\.get_xdg_surface\(new id xdg_surface@(\d+), wl_surface@(\d+)\)")
GET_TOPLEVEL = re.compile(r"-> xdg_surface@(\d+)\.get_toplevel\(new id xdg_toplevel@(\d+)\)")
SET_TITLE = re.compile(r'-> xdg_toplevel@(\d+)\.set_title\("(.*)"\)')
SET_APP_ID = re.compile(r'-> xdg_toplevel@(\d+)\.set_app_id\("(.*)"\)')
SET_PARENT = re.compile(r"-> xdg_toplevel@(\d+)\.set_parent\(xdg_toplevel@(\d+)\)")
DESTROY = re.compile(r"-> xdg_toplevel@(\d+)\.destroy\(\)")
CONFIGURE = re.compile(r"^\[[\d. ]+\] xdg_surface@(\d+)\.configure\(")
ATTACH = re.compile(r"-> wl_surface@(\d+)\.attach\(wl_buffer@")
FRAME = re.compile(r"-> wl_surface@(\d+)\.frame\(new id wl_callback@(\d+)\)")
DONE = re.compile(r"^\[[\d. ]+\] wl_callback@(\d+)\.done\(")
PROTOCOL_ERROR = re.compile(r"wl_display@\d+\.error\(")
# What the toolkit or the program says (outside the protocol log) when a window or the connection fails.
COMPLAINT = re.compile(r"fail|error|crash|abort|segmentation", re.IGNORECASE)


class Failure(Exception):
    pass


class Toplevel:
    def __init__(self, xdg_surface, surface):
        self.xdg_surface = xdg_surface
        self.surface = surface
        self.title = None
        self.app_id = None
        self.parent = None
        self.configured = False
        self.shown = False
        # The compositor has shown a frame of it since, and the program has taken its answer.
        self.presented = False


def toplevels(log):
    """Every toplevel a client made, in order, read from its WAYLAND_DEBUG log."""
    surfaces = {}  # xdg_surface id -> wl_surface id
    current = {}   # xdg_toplevel id -> Toplevel, while it lives (ids are reused)
    callbacks = {}  # wl_callback id -> the Toplevel whose frame it waits for
    made = []
    for line in log.splitlines():
        if match := GET_XDG_SURFACE.search(line):
            surfaces[match[1]] = match[2]
        elif match := GET_TOPLEVEL.search(line):
            toplevel = Toplevel(match[1], surfaces.get(match[1]))
            current[match[2]] = toplevel
            made.append(toplevel)
        elif match := SET_TITLE.search(line):
            if match[1] in current:
                current[match[1]].title = match[2]
        elif match := SET_APP_ID.search(line):
            if match[1] in current:
                current[match[1]].app_id = match[2]
        elif match := SET_PARENT.search(line):
            if match[1] in current:
                current[match[1]].parent = current.get(match[2])
        elif match := DESTROY.search(line):
            current.pop(match[1], None)
        elif match := CONFIGURE.search(line):
            for toplevel in current.values():
                if toplevel.xdg_surface == match[1]:
                    toplevel.configured = True
        elif match := ATTACH.search(line):
            for toplevel in current.values():
                if toplevel.surface == match[1] and toplevel.configured:
                    toplevel.shown = True
        elif match := FRAME.search(line):
            # Asked for with the commit that brings the buffer, or with a later one.
            for toplevel in current.values():
                if toplevel.surface == match[1]:
                    callbacks[match[2]] = toplevel
        elif match := DONE.search(line):
            if (toplevel := callbacks.pop(match[1], None)) and toplevel.shown:
                toplevel.presented = True
    return made


def shown(made, title):
    return next((toplevel for toplevel in made if toplevel.title == title and toplevel.shown), None)


class Program:
    """A program run on the compositor with its protocol log in a file."""

    def __init__(self, name, command, cwd, env, scratch):
        self.name = name
        self.log_path = os.path.join(scratch, name + ".log")
        with open(self.log_path, "wb") as log:
            self.process = process_group.start(command, cwd=cwd, env=env, stdout=log, stderr=log)

    def log(self):
        with open(self.log_path, encoding="utf-8", errors="replace") as file:
            return file.read()

    def check_alive(self):
        """Fails on an end of the program, a protocol error or a complaint, with what it said."""
        lines = self.log().splitlines()
        said = [line for line in lines if not line.startswith("[")]
        errors = [line for line in lines if PROTOCOL_ERROR.search(line)]
        code = self.process.poll()
        if code is not None or errors or any(COMPLAINT.search(line) for line in said):
            ended = f"ended with {code}" if code is not None else "is still running"
            raise Failure(f"{self.name} {ended}; protocol errors: {errors}; said: {said[-15:]}")

    def stop(self):
        process_group.stop(self.process)


def start_compositor(weston, scratch, runtime):
    socket = f"ledgra-test-{os.getpid()}"
    config = os.path.join(scratch, "config")
    os.mkdir(config)
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "XDG_RUNTIME_DIR": runtime,
           "XDG_CONFIG_HOME": config, "HOME": scratch}
    log = open(os.path.join(scratch, "weston.log"), "wb")
    # Its own process group: weston starts helper clients of its own (the desktop shell's).
    compositor = process_group.start([weston, "--backend=headless-backend.so", "--socket=" + socket,
                                   "--idle-time=0", "--no-config"],
                                  env=env, stdout=log, stderr=log)
    log.close()
    deadline = time.monotonic() + TIMEOUT
    while not os.path.exists(os.path.join(runtime, socket)):
        if compositor.poll() is not None or time.monotonic() > deadline:
            with open(os.path.join(scratch, "weston.log"), errors="replace") as said:
                raise Failure(f"weston did not start: {said.read()[-2000:]}")
        time.sleep(0.1)
    return compositor, socket


def run(weston, printer, dist):
    scratch = tempfile.mkdtemp(prefix="wayland-")
    runtime = os.path.join(scratch, "runtime")
    os.mkdir(runtime, 0o700)
    home = os.path.join(scratch, "home")
    os.mkdir(home)
    compositor, socket = start_compositor(weston, scratch, runtime)
    programs = []
    try:
        env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": home,
            "XDG_RUNTIME_DIR": runtime,
            "XDG_CACHE_HOME": os.path.join(scratch, "cache"),
            "XDG_CONFIG_HOME": os.path.join(scratch, "config"),
            "WAYLAND_DISPLAY": socket,
            "QT_QPA_PLATFORM": "wayland",
            "WAYLAND_DEBUG": "1",
            # No session bus: neither program needs one to show its window.
            "DBUS_SESSION_BUS_ADDRESS": "unix:path=" + os.path.join(scratch, "no-bus"),
        }
        printer_program = Program("Ledgra", [printer], scratch, env, scratch)
        programs.append(printer_program)
        installer = Program("install", ["./install"], dist, env, scratch)
        programs.append(installer)

        deadline = time.monotonic() + TIMEOUT
        while True:
            for program in programs:
                program.check_alive()
            printer_windows = toplevels(printer_program.log())
            installer_windows = toplevels(installer.log())
            printer_window = shown(printer_windows, PRINTER_TITLE)
            backdrop = shown(installer_windows, BACKDROP_TITLE)
            licence = shown(installer_windows, LICENCE_TITLE)
            if printer_window and backdrop and licence:
                break
            if time.monotonic() > deadline:
                raise Failure("windows shown: printer " + str([w.title for w in printer_windows if w.shown])
                              + ", installer " + str([w.title for w in installer_windows if w.shown]))
            time.sleep(0.2)
        if licence.parent is not backdrop:
            raise Failure("the licence screen is not the backdrop's child (xdg_toplevel.set_parent)")
        # The compositor ties the printer's window to its launcher, org.ledgra.Ledgra.desktop.
        if printer_window.app_id != PRINTER_APP_ID:
            raise Failure(f"the printer's app id is {printer_window.app_id!r}, not {PRINTER_APP_ID!r}")
        # Still there once the compositor has shown a frame of each window and the program has
        # taken its answer: a crash while drawing them would show by then.
        while True:
            for program in programs:
                program.check_alive()
            windows = [shown(toplevels(printer_program.log()), PRINTER_TITLE),
                       shown(toplevels(installer.log()), BACKDROP_TITLE),
                       shown(toplevels(installer.log()), LICENCE_TITLE)]
            if all(window and window.presented for window in windows):
                break
            if time.monotonic() > deadline:
                raise Failure("no frame of these windows was shown: "
                              + str([window.title for window in windows if not (window and window.presented)]))
            time.sleep(0.2)
    finally:
        for program in programs:
            program.stop()
        process_group.stop(compositor, grace=10)
        shutil.rmtree(scratch, ignore_errors=True)


def main():
    weston, printer, dist = sys.argv[1:4]
    if not os.path.isfile(weston):
        print(f"FAILED: no weston ({weston}); it comes with the Debian package weston", file=sys.stderr)
        return 1
    try:
        run(weston, os.path.abspath(printer), os.path.abspath(dist))
    except Failure as failure:
        print(f"FAILED: {failure}", file=sys.stderr)
        return 1
    print("both programs showed their windows on Wayland: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
