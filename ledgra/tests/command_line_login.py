#!/usr/bin/env python3
"""`ledgra --print` to a print server that asks for a login (the private scheduler of the login
fixture, over TCP and over TLS, named wherever libcups looks): the password asked for on the
terminal, never echoed, asked again when wrong; end of input and Ctrl+C at the question; and no
terminal at all, where the command fails at once naming the server and CUPS_USER. The terminal
is a pseudo-terminal.

usage: command_line_login.py PATH_TO_LEDGRA   (environment: the login fixture's, from ctest)
"""

import glob
import os
import tempfile
import pty
import select
import signal
import subprocess
import sys
import termios
import time
import unittest

import process_group

LEDGRA = None
QUEUE = "ledgra-login"
CANCELLED = "Printing was cancelled: the print server needs a login"


def scheduler_dir():
    return os.environ["LEDGRA_CUPSD_DIR"]


def jobs_on_queue(queue=QUEUE):
    """How many jobs `queue` has had, asked on the scheduler's own socket."""
    env = dict(os.environ, CUPS_SERVER=os.path.join(scheduler_dir(), "cups.sock"))
    # Every job, not the queue's: naming the queue would have lpstat list the printers, which
    # needs the login.
    out = subprocess.run(["lpstat", "-W", "all", "-o"], env=env, check=True,
                         capture_output=True, text=True).stdout
    return sum(line.startswith(queue + "-") for line in out.splitlines())


class Terminal:
    """The printer program on a pseudo-terminal of its own, as a user at a shell runs it."""

    def __init__(self, arguments, **environment):
        env = dict(os.environ, **environment)
        env.pop("QT_QPA_PLATFORM", None)
        self.pid, self.master = pty.fork()
        if self.pid == 0:
            try:
                os.execve(LEDGRA, [LEDGRA] + arguments, env)
            finally:
                os._exit(127)
        self.output = b""
        self.status = None

    def read_until(self, text, timeout=15):
        end = time.monotonic() + timeout
        while text.encode() not in self.output and time.monotonic() < end:
            ready, _, _ = select.select([self.master], [], [], 0.1)
            if ready:
                try:
                    chunk = os.read(self.master, 4096)
                except OSError:  # the program ended and its side closed
                    break
                if not chunk:
                    break
                self.output += chunk
        return text.encode() in self.output

    def echoes(self):
        return bool(termios.tcgetattr(self.master)[3] & termios.ECHO)

    def type(self, text):
        os.write(self.master, text.encode())

    def wait(self, timeout=30):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            self.read_until("\0", 0.1)
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                self.status = os.waitstatus_to_exitcode(status)
                return self.status
        raise AssertionError("the program did not end: %r" % self.output)

    def close(self):
        if self.status is None:
            try:
                os.killpg(self.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            os.waitpid(self.pid, 0)
        os.close(self.master)


class CommandLineLoginTest(unittest.TestCase):
    def run_on_terminal(self, arguments, **environment):
        terminal = Terminal(arguments, **environment)
        self.addCleanup(terminal.close)
        return terminal

    def test_wrong_then_right_password_prints_and_never_echoes(self):
        before = jobs_on_queue()
        run = self.run_on_terminal(["--print", "--printer", QUEUE, "--sheets", "2"])
        self.assertTrue(run.read_until("Password for ledgra-tester on localhost:"), run.output)
        self.assertFalse(run.echoes(), "the password would show")
        run.type("wrong\n")
        self.assertTrue(run.read_until("The password was not accepted."), run.output)
        self.assertTrue(run.read_until("? "), run.output)
        run.type(os.environ["LEDGRA_LOGIN_PASSWORD"] + "\n")
        self.assertEqual(run.wait(), 0, run.output)
        self.assertIn(b"2 sheets were sent to ledgra-login", run.output)
        self.assertNotIn(b"wrong", run.output)
        self.assertNotIn(os.environ["LEDGRA_LOGIN_PASSWORD"].encode(), run.output)
        self.assertTrue(run.echoes(), "the terminal was left without echo")
        self.assertEqual(jobs_on_queue(), before + 2)

    def test_end_of_input_cancels(self):
        before = jobs_on_queue()
        run = self.run_on_terminal(["--print", "--printer", QUEUE])
        self.assertTrue(run.read_until("? "), run.output)
        run.type("\x04")  # Ctrl+D
        self.assertEqual(run.wait(), 1, run.output)
        self.assertIn(CANCELLED.encode(), run.output)
        self.assertTrue(run.echoes(), "the terminal was left without echo")
        self.assertEqual(jobs_on_queue(), before)

    def test_ctrl_c_at_the_question_stops_with_the_signal(self):
        run = self.run_on_terminal(["--print", "--printer", QUEUE])
        self.assertTrue(run.read_until("? "), run.output)
        run.type("\x03")  # Ctrl+C: SIGINT to the terminal's foreground group
        self.assertEqual(run.wait(), 128 + signal.SIGINT, run.output)
        self.assertIn(b"Printing was stopped", run.output)
        self.assertTrue(run.echoes(), "the terminal was left without echo")

    def test_without_a_terminal_the_failure_names_server_and_user(self):
        env = dict(os.environ)
        env.pop("QT_QPA_PLATFORM", None)
        started = time.monotonic()
        process = process_group.start([LEDGRA, "--print", "--printer", QUEUE], env=env,
                                      stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                      stderr=subprocess.PIPE, text=True)
        try:
            _, error = process.communicate(timeout=30)
        finally:
            process_group.stop(process)
        self.assertEqual(process.returncode, 1, error)
        port = open(os.path.join(scheduler_dir(), "port")).read().strip()
        self.assertIn("The print server localhost:%s needs the password of user ledgra-tester" % port, error)
        self.assertIn("CUPS_USER", error)
        self.assertLess(time.monotonic() - started, 10)

    def test_server_named_where_libcups_looks(self):
        """The user's ~/.cups/client.conf, CUPS_SERVER, and the system's client.conf (here the
        one under CUPS_SERVERROOT) each name the server; printing there asks for the login (of the
        queue that wants one: a run to a named queue asks for nothing else)."""
        port = open(os.path.join(scheduler_dir(), "port")).read().strip()
        home = tempfile.TemporaryDirectory()
        self.addCleanup(home.cleanup)
        os.makedirs(os.path.join(home.name, ".cups"))
        with open(os.path.join(home.name, ".cups", "client.conf"), "w") as conf:
            conf.write("ServerName localhost:%s\n" % port)
        nowhere = os.path.join(home.name, "no-settings")
        for name, environment in [
                ("~/.cups/client.conf", dict(HOME=home.name, CUPS_SERVERROOT=nowhere)),
                ("CUPS_SERVER", dict(CUPS_SERVER="localhost:%s" % port, CUPS_SERVERROOT=nowhere)),
                ("the system's client.conf", {})]:
            with self.subTest(name):
                before = jobs_on_queue()
                run = self.run_on_terminal(["--print", "--printer", QUEUE], **environment)
                self.assertTrue(run.read_until("Password for ledgra-tester on localhost:%s? " % port), run.output)
                run.type(os.environ["LEDGRA_LOGIN_PASSWORD"] + "\n")
                self.assertEqual(run.wait(), 0, run.output)
                self.assertEqual(jobs_on_queue(), before + 1)

    def test_over_tls_as_client_conf_asks(self):
        # The scheduler makes its certificate at its first TLS connection: none before.
        certificates = os.path.join(scheduler_dir(), "etc", "ssl", "*.crt")
        self.assertEqual(glob.glob(certificates), [])
        before = jobs_on_queue()
        run = self.run_on_terminal(["--print", "--printer", QUEUE],
                                   CUPS_SERVERROOT=os.path.join(scheduler_dir(), "client-tls"))
        self.assertTrue(run.read_until("? "), run.output)
        run.type(os.environ["LEDGRA_LOGIN_PASSWORD"] + "\n")
        self.assertEqual(run.wait(), 0, run.output)
        self.assertNotEqual(glob.glob(certificates), [], "the connection was not encrypted")
        self.assertEqual(jobs_on_queue(), before + 1)


if __name__ == "__main__":
    if os.geteuid() != 0:
        # 77: skipped, for ctest.
        print("skipped: the scheduler asking for a login needs root (a mount namespace)")
        sys.exit(77)
    LEDGRA = sys.argv.pop(1)
    unittest.main(verbosity=2)
