#!/usr/bin/env python3
"""Both programs' windows as an X11 desktop sees them, on a private X display (Xvfb).

The score-sheet printer, started as a launcher starts it (DESKTOP_STARTUP_ID set), must show a
window whose class (WM_CLASS) is the desktop entry's StartupWMClass, carry an icon (_NET_WM_ICON)
and end the start-up notification ("remove: ID=..." on the root window), which its desktop entry
promises with StartupNotify=true. Every window of the installer must carry the icon too.

usage: x11_identity.py PRINTER_PROGRAM DIST_DIR DESKTOP_ENTRY
"""

import ctypes
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../tests/support"))
import process_group  # noqa: E402
from virtual_display import start_xvfb  # noqa: E402

TIMEOUT = 20.0
STARTUP_ID = f"ledgra-identity-test-{os.getpid()}_TIME0"


class Failure(Exception):
    pass


def expect(condition, message):
    if not condition:
        raise Failure(message)


class StartupMessages(threading.Thread):
    """Collects the start-up notification messages sent to the root window (_NET_STARTUP_INFO_BEGIN
    and its continuations, 20 bytes each, the message ending at a zero byte)."""

    PROPERTY_CHANGE_MASK = 1 << 22
    CLIENT_MESSAGE = 33

    def __init__(self, display):
        super().__init__(daemon=True)
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        self.x11.XInternAtom.restype = ctypes.c_ulong
        self.x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        self.x11.XPending.argtypes = [ctypes.c_void_p]
        self.x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.display = self.x11.XOpenDisplay(display.encode())
        expect(self.display, "cannot open the display")
        self.begin = self.x11.XInternAtom(self.display, b"_NET_STARTUP_INFO_BEGIN", 0)
        self.more = self.x11.XInternAtom(self.display, b"_NET_STARTUP_INFO", 0)
        self.x11.XSelectInput(self.display, self.x11.XDefaultRootWindow(self.display),
                              self.PROPERTY_CHANGE_MASK)
        self.messages = []
        self.stopping = False

    def run(self):
        # XEvent is a union of 24 longs; a client message has its type at 0, the message type at
        # byte 40, the format at 48 and its data at 56.
        event = (ctypes.c_long * 24)()
        current = b""
        while not self.stopping:
            if not self.x11.XPending(self.display):
                time.sleep(0.02)
                continue
            self.x11.XNextEvent(self.display, event)
            raw = bytes(event)
            if int.from_bytes(raw[0:4], "little") != self.CLIENT_MESSAGE:
                continue
            kind = int.from_bytes(raw[40:48], "little")
            if kind not in (self.begin, self.more):
                continue
            if kind == self.begin:
                current = b""
            current += raw[56:76]
            if b"\0" in current:
                self.messages.append(current.split(b"\0", 1)[0].decode())
                current = b""

    def stop(self):
        self.stopping = True
        self.join(5)
        self.x11.XCloseDisplay(self.display)


def xprop(env, window, *names):
    return subprocess.run(["xprop", "-id", window, *names], env=env, capture_output=True,
                          text=True).stdout


def windows(env, title):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", title], env=env,
                           capture_output=True, text=True).stdout.split()
    return found


def wait_for(what, condition, process):
    deadline = time.monotonic() + TIMEOUT
    while time.monotonic() < deadline:
        if process.poll() is not None:
            raise Failure(f"the program ended (exit code {process.returncode}) before {what}")
        result = condition()
        if result:
            return result
        time.sleep(0.1)
    raise Failure(f"no {what}")


def icon_sizes(env, window):
    return re.findall(r"Icon \((\d+) x (\d+)\)", xprop(env, window, "_NET_WM_ICON"))


def startup_wm_class(entry):
    with open(entry, encoding="utf-8") as file:
        for line in file:
            if line.startswith("StartupWMClass="):
                return line.strip().split("=", 1)[1]
    return None


def run(printer, dist, entry):
    scratch = tempfile.mkdtemp(prefix="x11-identity-")
    xvfb, display = start_xvfb(1024, 768)
    processes = [xvfb]
    listener = None
    try:
        expect(display, "Xvfb did not start")
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": scratch, "DISPLAY": display,
               "QT_QPA_PLATFORM": "xcb", "XDG_RUNTIME_DIR": scratch,
               "DBUS_SESSION_BUS_ADDRESS": "unix:path=" + os.path.join(scratch, "no-bus")}
        listener = StartupMessages(display)
        listener.start()

        printer_process = process_group.start([printer], env=dict(env, DESKTOP_STARTUP_ID=STARTUP_ID),
                                           cwd=scratch)
        processes.append(printer_process)
        window = wait_for("printer window", lambda: windows(env, "^Ledgra$"), printer_process)[0]
        wm_class = re.findall(r'"([^"]*)"', xprop(env, window, "WM_CLASS"))
        expect(len(wm_class) == 2, f"WM_CLASS {wm_class}")
        expect(wm_class[1] == startup_wm_class(entry),
               f"class {wm_class[1]!r}, StartupWMClass {startup_wm_class(entry)!r}")
        sizes = icon_sizes(env, window)
        expect(("48", "48") in sizes and ("16", "16") in sizes, f"printer icon sizes {sizes}")
        wait_for("end of the start-up notification",
                 lambda: f"remove: ID={STARTUP_ID}" in listener.messages, printer_process)

        installer = process_group.start(["./install"], env=env, cwd=dist)
        processes.append(installer)
        for title in ("^Quick Install$", "^Ledgra  - QUICK INSTALL$"):
            window = wait_for(f"installer window {title}", lambda: windows(env, title), installer)[0]
            sizes = icon_sizes(env, window)
            expect(("48", "48") in sizes, f"installer window {title}: icon sizes {sizes}")
        print(f"printer: class {wm_class}, icon, start-up notification ended; installer: icons")
    finally:
        if listener:
            listener.stop()
        for process in reversed(processes):
            process_group.stop(process)
        shutil.rmtree(scratch, ignore_errors=True)


def main():
    try:
        run(os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]), sys.argv[3])
    except Failure as failure:
        print(f"FAILED: {failure}", file=sys.stderr)
        return 1
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
