#!/usr/bin/env python3
"""The program group under stress, run by hand (not in CI).

Drives the real installer of a build's distribution folder with the end-to-end driver of
install/tests/end_to_end.py, YES to the program group, while a load runs beside it:

- RUNS installations one after the other, each on a fresh private session bus, so that every one
  of them starts the program-group service through bus activation;
- PAIRS rounds of two installers at the same time on one fresh bus (one service, activated by
  whichever asks first), into two target directories of the same home.

Every run must end with the group's five items on disk and every command carried out: the service
logs each command it carries out (category ledgra.progman, debug level) and each one it refuses.
Prints one line per run and the totals; exits 1 when any item or command was lost.

With --first-start-fails the bus cannot start the service the first time on each bus (the program
ends at once, as one being replaced on disk does; platform/progman/tests/first-start-fails.sh).

usage: stress_program_group.py [--build DIR] [--runs N] [--pairs N] [--load stress|none]
                               [--first-start-fails] [--keep-logs DIR]
"""

import argparse
import functools
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "install", "tests"))
import end_to_end as e2e  # noqa: E402

# The distribution does not change during a stress run: expand each file for the checks once.
e2e.expanded = functools.lru_cache(maxsize=None)(e2e.expanded)

BUS_NAME = "org.ledgra.dde.progman"
FIRST_START_FAILS_SCRIPT = os.path.join(ROOT, "platform", "progman", "tests", "first-start-fails.sh")
FIRST_START_FAILS = False
TITLES = ("Ledgra", "Readme", "Vendor", "File_id", "License")
# The target-directory entry of the installer's second screen, at design size.
TARGET_EDIT = (168 + 201 // 2, 32 + 21 // 2)
BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <keep_umask/>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <servicedir>{services}</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


class PrivateBus:
    """A session bus of its own that activates the given service program; the daemon's (and so
    the service's) standard error goes to a log file."""

    def __init__(self, service_program, log_path):
        self.dir = tempfile.mkdtemp(prefix="stress-bus-")
        services = os.path.join(self.dir, "services")
        os.mkdir(services)
        if FIRST_START_FAILS:
            marker = os.path.join(self.dir, "started-once")
            service_program = f"/bin/sh {FIRST_START_FAILS_SCRIPT} {marker} {service_program}"
        with open(os.path.join(services, BUS_NAME + ".service"), "w") as file:
            file.write(f"[D-BUS Service]\nName={BUS_NAME}\nExec={service_program}\n")
        config = os.path.join(self.dir, "session.conf")
        with open(config, "w") as file:
            file.write(BUS_CONFIG.format(services=services))
        env = dict(os.environ, QT_LOGGING_RULES="ledgra.progman.debug=true")
        self.log_path = log_path
        self.log = open(log_path, "wb")
        self.daemon = subprocess.Popen(
            ["dbus-daemon", "--nofork", "--config-file=" + config, "--print-address=1"],
            stdout=subprocess.PIPE, stderr=self.log, env=env)
        self.address = self.daemon.stdout.readline().decode().strip()
        if not self.address:
            raise e2e.Failure("dbus-daemon did not start")

    def close(self):
        self.daemon.send_signal(signal.SIGTERM)
        self.daemon.wait()
        self.log.close()
        shutil.rmtree(self.dir, ignore_errors=True)



def read_text(path):
    with open(path, encoding="utf-8", errors="replace") as file:
        return file.read()


def commands_in_log(log):
    """Commands carried out and refused, as the service logged them."""
    carried = re.findall(r'carried out "(\[[A-Za-z]+)', log)
    refused = re.findall(r"^.*(?:refused|did not carry out).*$", log, re.MULTILINE)
    return carried, refused


def install_into(session, directory):
    """Licence, a target directory typed into the entry, INSTALL, YES; the installer's exit."""
    target = e2e.accept_licence(session)
    session.xdotool("windowfocus", "--sync", target)
    session.click(target, TARGET_EDIT)
    session.xdotool("key", "--clearmodifiers", "ctrl+a")
    session.xdotool("type", "--clearmodifiers", "--delay", "30", directory)
    session.click(target, e2e.TARGET_INSTALL)
    group = session.wait_for("program-group question", *e2e.GROUP)
    session.click(group, e2e.GROUP_YES)
    session.answer_message()
    e2e.expect(session.exit_code() == 0, f"exit code {session.installer.returncode}")


def one_installation(dist, service_program, log_path):
    """One installation on a fresh bus: (items expected, items found, failure or None)."""
    bus = PrivateBus(service_program, log_path)
    home = tempfile.mkdtemp(prefix="stress-home-")
    failure = None
    try:
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = bus.address
        e2e.yes_to_program_group(dist, home)
    except e2e.Failure as error:
        failure = str(error)
    finally:
        bus.close()
        shutil.rmtree(home, ignore_errors=True)
    carried, refused = commands_in_log(read_text(log_path))
    items = carried.count("[AddItem")
    if failure is None and (carried.count("[CreateGroup") != 1 or items != 5 or refused):
        failure = f"service carried out {carried}, refused {refused}"
    return 5, items if failure is None else min(items, 5), failure


def two_installations(dist, service_program, log_path, round_number):
    """Two installers at once on one bus into two directories of one home."""
    bus = PrivateBus(service_program, log_path)
    home = tempfile.mkdtemp(prefix="stress-home-")
    directories = [f"Ledgra{round_number}a", f"Ledgra{round_number}b"]
    failures = []
    sessions = []
    carried = []
    try:
        for _ in directories:
            sessions.append(e2e.Session(dist, home, bus=bus.address))

        def drive(session, directory):
            try:
                install_into(session, "C:\\" + directory)
            except e2e.Failure as error:
                failures.append(f"{directory}: {error}")

        threads = [threading.Thread(target=drive, args=(session, directory))
                   for session, directory in zip(sessions, directories)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()

        # The service writes where the last activation environment said: one of the sessions.
        expected_carried = 2 * 6
        deadline = time.monotonic() + e2e.TIMEOUT
        while time.monotonic() < deadline:
            carried, refused = commands_in_log(read_text(log_path))
            if len(carried) + len(refused) >= expected_carried:
                break
            time.sleep(0.1)
        carried, refused = commands_in_log(read_text(log_path))
        entries = {}
        for session in sessions:
            entries.update(e2e.desktop_entries(
                os.path.join(session.env["XDG_DATA_HOME"], "applications")))
        for directory in directories:
            e2e.check_installed(dist, os.path.join(home, directory), e2e.FILES)
        if sorted(entries) != sorted(TITLES):
            failures.append(f"menu entries {entries}")
        for title, command in entries.items():
            if not any(f"/{d}/" in command for d in directories):
                failures.append(f"{title} runs {command}")
        if refused or len(carried) != expected_carried:
            failures.append(f"service carried out {len(carried)} of {expected_carried} commands, "
                            f"refused {refused}")
    except e2e.Failure as error:
        failures.append(str(error))
    finally:
        for session in sessions:
            session.close()
        bus.close()
        shutil.rmtree(home, ignore_errors=True)
    return 10, min(carried.count("[AddItem"), 10), "; ".join(failures) or None


def start_load(kind):
    if kind == "none":
        return None
    workers = str(os.cpu_count() or 2)
    return subprocess.Popen(["stress-ng", "--cpu", workers, "--io", "1", "--vm", "1",
                             "--vm-bytes", "128M", "--timeout", "0", "--quiet"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            start_new_session=True)


def stop(signal_number, frame):
    raise KeyboardInterrupt


def main():
    signal.signal(signal.SIGTERM, stop)
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--runs", type=int, default=200)
    parser.add_argument("--pairs", type=int, default=20)
    parser.add_argument("--load", choices=("stress", "none"), default="stress")
    parser.add_argument("--first-start-fails", action="store_true")
    parser.add_argument("--keep-logs", default=None,
                        help="directory for the service logs of failed runs")
    args = parser.parse_args()
    global FIRST_START_FAILS
    FIRST_START_FAILS = args.first_start_fails
    build = os.path.abspath(args.build)
    dist = os.path.join(build, "dist")
    service_program = os.path.join(build, "platform", "progman", "ledgra-progman")
    logs = tempfile.mkdtemp(prefix="stress-logs-")
    keep = args.keep_logs
    if keep:
        os.makedirs(keep, exist_ok=True)

    load = start_load(args.load)
    started = time.monotonic()
    totals = {"runs": 0, "failed": 0, "expected": 0, "found": 0}
    try:
        plan = [("single", n) for n in range(args.runs)] + [("pair", n) for n in range(args.pairs)]
        for kind, number in plan:
            log_path = os.path.join(logs, f"{kind}-{number}.log")
            run_started = time.monotonic()
            if kind == "single":
                expected, found, failure = one_installation(dist, service_program, log_path)
            else:
                expected, found, failure = two_installations(dist, service_program, log_path, number)
            totals["runs"] += 1
            totals["expected"] += expected
            totals["found"] += found
            status = "ok" if failure is None else "FAILED: " + failure
            if failure is not None:
                totals["failed"] += 1
                if keep:
                    shutil.copy(log_path, keep)
            print(f"{kind} {number + 1}: items {found}/{expected} "
                  f"{time.monotonic() - run_started:.1f} s {status}", flush=True)
    finally:
        if load:
            os.killpg(load.pid, signal.SIGTERM)
            load.wait()
        shutil.rmtree(logs, ignore_errors=True)
    wall = time.monotonic() - started
    print(f"load: {args.load}{', first start fails' if FIRST_START_FAILS else ''}; runs: {totals['runs']} ({args.runs} single, {args.pairs} pairs), "
          f"failed: {totals['failed']}; items expected {totals['expected']}, found "
          f"{totals['found']}, lost {totals['expected'] - totals['found']}; wall {wall:.0f} s")
    return 0 if totals["failed"] == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
