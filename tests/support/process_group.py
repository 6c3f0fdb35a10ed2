"""Processes for tests, each started in a process group of its own, so that stopping one also
stops what it started: a bus launcher's bus daemon, the services that bus started, a compositor's
helper clients. Nothing a test starts this way outlives stop(), even when the test fails."""

import os
import signal
import subprocess
import time


def start(command, **options):
    """subprocess.Popen(command, **options), the process leading a new session and process group."""
    return subprocess.Popen(command, start_new_session=True, **options)


def stop(process, grace=2.0):
    """Asks the process's group to end (SIGTERM), gives the process `grace` seconds to do so and end
    its own children, then kills whatever is left of the group; the process is waited for."""
    _signal_group(process, signal.SIGTERM)
    try:
        process.wait(grace)
    except subprocess.TimeoutExpired:
        pass
    _signal_group(process, signal.SIGKILL)
    process.wait()


def _signal_group(process, number):
    try:
        os.killpg(process.pid, number)
    except (ProcessLookupError, PermissionError):
        pass
