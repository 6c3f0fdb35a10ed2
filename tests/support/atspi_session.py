"""A program on a private X display, seen through a private accessibility bus as a screen reader
sees it.

Run inside a private session bus (dbus-run-session): this starts the accessibility bus launcher
on it and a virtual display (Xvfb), starts the program with the toolkit's accessibility bridge
always on, and finds the program among the applications of the accessibility registry. Events
(window activations, name changes) are collected from the start so that a test can ask what a
screen reader was told.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

import gi

import process_group

gi.require_version("Atspi", "2.0")
from gi.repository import GLib  # noqa: E402
import pyatspi  # noqa: E402

TIMEOUT = 30.0
LAUNCHER = os.environ.get("LEDGRA_ATSPI_BUS_LAUNCHER", "/usr/libexec/at-spi-bus-launcher")


class Failure(Exception):
    pass


def expect(condition, message):
    if not condition:
        raise Failure(message)


def role_name(node):
    return node.getRoleName()


def describe(node, depth=0):
    """The tree below a node as a screen reader reads it: role, name, states that matter."""
    states = node.getState()
    flags = [name for name, state in (("showing", pyatspi.STATE_SHOWING),
                                      ("active", pyatspi.STATE_ACTIVE),
                                      ("focused", pyatspi.STATE_FOCUSED))
             if states.contains(state)]
    line = "  " * depth + f'{role_name(node)} "{node.name}"'
    lines = [line + (f" [{' '.join(flags)}]" if flags else "")]
    for child in node:
        if child is not None:
            lines.extend(describe(child, depth + 1))
    return lines


def find_all(node, role=None, name=None):
    """Every node below (and including) node with that role name and accessible name."""
    found = []
    if (role is None or role_name(node) == role) and (name is None or node.name == name):
        found.append(node)
    for child in node:
        if child is not None:
            found.extend(find_all(child, role, name))
    return found


def find_one(node, role, name):
    found = find_all(node, role, name)
    expect(len(found) == 1,
           f'{len(found)} nodes {role} "{name}" below {role_name(node)} "{node.name}"')
    return found[0]


def press(node, action="press"):
    """Runs a node's action of that name (in any letter case), as a screen reader's command
    would."""
    actions = node.queryAction()
    names = [actions.getName(i).lower() for i in range(actions.nActions)]
    expect(action in names, f'{role_name(node)} "{node.name}" has actions {names}, not {action}')
    expect(actions.doAction(names.index(action)), f'{action} on "{node.name}" refused')


class Session:
    """The accessibility bus, a virtual display and the program, each started here."""

    def __init__(self, command, cwd, app_name, prepare_home=None):
        """prepare_home, if given, is called with the program's fresh home directory first."""
        expect("DBUS_SESSION_BUS_ADDRESS" in os.environ,
               "no private session bus (run under dbus-run-session)")
        self.processes = []
        self.scratch = tempfile.mkdtemp(prefix="atspi-")
        self.events = []
        self.home = os.path.join(self.scratch, "home")
        env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": self.home,
            "DBUS_SESSION_BUS_ADDRESS": os.environ["DBUS_SESSION_BUS_ADDRESS"],
        }
        os.mkdir(self.home)
        if prepare_home:
            prepare_home(self.home)
        for variable in ("XDG_RUNTIME_DIR", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"):
            env[variable] = os.path.join(self.scratch, variable.lower())
            os.mkdir(env[variable], 0o700)
        try:
            self._start_bus(env)
            env["DISPLAY"] = self._start_display()
            env["QT_QPA_PLATFORM"] = "xcb"
            env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
            self._listen()
            self.program = process_group.start(command, cwd=cwd, env=env)
            self.processes.append(self.program)
            self.app = self._find_application(app_name)
        except BaseException:
            self.close()
            raise

    def _start_bus(self, env):
        # The launcher starts the accessibility bus daemon, and that bus the registry: stopping
        # the launcher's process group stops all three.
        launcher = process_group.start([LAUNCHER, "--launch-immediately"], env=env,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.processes.append(launcher)
        deadline = time.monotonic() + TIMEOUT
        while time.monotonic() < deadline:
            reply = subprocess.run(["dbus-send", "--session", "--print-reply",
                                    "--dest=org.a11y.Bus", "/org/a11y/bus",
                                    "org.a11y.Bus.GetAddress"],
                                   env=env, capture_output=True, text=True)
            if reply.returncode == 0:
                return
            time.sleep(0.1)
        raise Failure("the accessibility bus did not start")

    def _start_display(self):
        read_end, write_end = os.pipe()
        xvfb = process_group.start(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "640x480x24", "-nolisten", "tcp",
             "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.processes.append(xvfb)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        expect(number, "Xvfb did not start")
        return ":" + number

    def _listen(self):
        def record(event):
            try:
                source = (role_name(event.source), event.source.name)
            except Exception:  # the source may be gone by the time the event is read
                source = (None, None)
            self.events.append((event.type, source))
        self._record = record
        pyatspi.Registry.registerEventListener(
            record, "window:activate", "object:property-change:accessible-name",
            "object:state-changed:showing", "object:text-changed")

    def pump(self, seconds=0.0):
        """Lets events in for a while."""
        context = GLib.MainContext.default()
        deadline = time.monotonic() + seconds
        while True:
            while context.pending():
                context.iteration(False)
            if time.monotonic() >= deadline:
                return
            time.sleep(0.02)

    def wait_for(self, what, condition):
        """Waits until condition() gives something true, letting events in, and returns it."""
        deadline = time.monotonic() + TIMEOUT
        while time.monotonic() < deadline:
            self.pump()
            if self.program.poll() is not None:
                raise Failure(f"program ended (exit code {self.program.returncode}) "
                              f"while waiting for {what}")
            try:
                result = condition()
            except Exception:  # nodes change while the program builds them
                result = None
            if result:
                return result
            time.sleep(0.05)
        raise Failure(f"no {what}")

    def _find_application(self, name):
        def application():
            desktop = pyatspi.Registry.getDesktop(0)
            for app in desktop:
                if app is not None and app.name == name:
                    return app
            return None
        return self.wait_for(f"application {name} on the accessibility bus", application)

    def window(self, role, name):
        """The program's top-level window of that role and name that is showing."""
        def showing():
            for child in self.app:
                if (child is not None and role_name(child) == role and child.name == name
                        and child.getState().contains(pyatspi.STATE_SHOWING)):
                    return child
            return None
        return self.wait_for(f'{role} "{name}"', showing)

    def announced(self, event_type, role, name):
        """Whether an event of that type came from a node of that role and name."""
        return (event_type, (role, name)) in self.events

    def close(self):
        pyatspi.Registry.deregisterEventListener(
            getattr(self, "_record", lambda event: None), "window:activate",
            "object:property-change:accessible-name", "object:state-changed:showing",
            "object:text-changed")
        for process in reversed(self.processes):
            process_group.stop(process)
        shutil.rmtree(self.scratch, ignore_errors=True)


def run(start, case):
    """Starts a session, runs a case on it and ends it; the exit status of the test script."""
    try:
        session = start()
    except Failure as failure:
        print(f"FAILED: {failure}", file=sys.stderr)
        return 1
    try:
        case(session)
    except Failure as failure:
        print(f"FAILED: {failure}", file=sys.stderr)
        return 1
    finally:
        session.close()
    print("passed")
    return 0
