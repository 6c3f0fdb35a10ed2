#!/usr/bin/env python3
"""The installer as a screen reader meets it: through the accessibility bus.

Runs the real installer from its distribution folder, with a home (drive C:) that already holds
Ledgra\\Readme.txt, and goes through a whole installation with the accessibility actions only:
YES on the licence, a refused directory and its message, INSTALL, "Yes" on the overwrite
question, NO on the program-group question and the closing message. Each window must be
announced (activated) with its role and title, and read with the roles and names below. The
trees read are printed.

usage: dbus-run-session -- atspi_end_to_end.py DIST_DIR
"""

import os
import sys

import pyatspi

from atspi_session import Session, run, describe, expect, find_all, find_one, press

TITLE = "Ledgra - QUICK INSTALL"
LICENCE_TITLE = "Ledgra  - QUICK INSTALL"
LICENCE_QUESTION = ("Do you accept the above license conditions?      (Only those that press "
                    "the YES button may proceed with the installation)")
OVERWRITE_QUESTION = ("A file with the same name already exits. Do you want to replace this file "
                      "with the new one?")

# (role, name) of what a screen reader reads in each window, in order; hidden stores are absent.
BACKDROP = [("label", "Ledgra V4.0")]
LICENCE = [("text", "license.txt"), ("label", LICENCE_QUESTION), ("push button", "YES"),
           ("push button", "NO")]
TARGET = [("label", "Enter target directory:"), ("text", "Enter target directory:"),
          ("push button", "INSTALL"), ("push button", "QUIT")]
OVERWRITE = [("label", OVERWRITE_QUESTION), ("push button", "Yes"), ("push button", "Yes to all"),
             ("push button", "No"), ("push button", "Quit"),
             ("label", "Installing file...Readme.txt")]
GROUP = [("label", "Would you like to create a new program group ?"), ("push button", "YES"),
         ("push button", "NO")]
READ_ROLES = {"label", "text", "push button"}


def read(window):
    """What a screen reader reads in a window: named labels, texts and buttons that are showing."""
    return [(node.getRoleName(), node.name) for node in find_all(window)
            if node.getRoleName() in READ_ROLES and node.name
            and node.getState().contains(pyatspi.STATE_SHOWING)]


def open_window(session, role, title, wanted, announced=True):
    """The showing window of that role and title that reads as wanted, once it has been announced
    (activated). Both questions carry the same title, so the window is told apart by what it
    reads."""
    def showing():
        for window in session.app:
            if (window is not None and window.getRoleName() == role and window.name == title
                    and window.getState().contains(pyatspi.STATE_SHOWING)
                    and read(window) == wanted):
                return window
        return None
    window = session.wait_for(f'{role} "{title}" reading {wanted}', showing)
    if announced:
        session.wait_for(f'{role} "{title}" announced',
                         lambda: session.announced("window:activate", role, title))
    print("\n".join(describe(window)))
    return window


def answer_message(session, text, last=False):
    """The message box with that text, announced as an alert; closed with its OK. After the last
    one the installer ends at once."""
    box = session.window("alert", "Information")
    session.wait_for("the message announced",
                     lambda: session.announced("window:activate", "alert", "Information"))
    print("\n".join(describe(box)))
    expect(find_all(box, "label", text), f'the message box does not read "{text}"')
    press(find_one(box, "push button", "OK"))
    if last:
        return
    session.wait_for("the message box closed",
                     lambda: not box.getState().contains(pyatspi.STATE_SHOWING))
    session.events.clear()


def prepare_home(home):
    os.makedirs(os.path.join(home, "Ledgra"))
    with open(os.path.join(home, "Ledgra", "Readme.txt"), "wb") as old:
        old.write(b"my own notes\n")


def walk_through(session):
    # The backdrop is never the active window: the licence screen comes above it at once.
    open_window(session, "frame", "Quick Install", BACKDROP, announced=False)
    licence = open_window(session, "frame", LICENCE_TITLE, LICENCE)
    text = find_one(licence, "text", "license.txt").queryText()
    expect(text.characterCount > 100, "the licence text is not readable")

    session.events.clear()
    press(find_one(licence, "push button", "YES"))
    target = open_window(session, "frame", TITLE, TARGET)
    entry = find_one(target, "text", "Enter target directory:")
    expect(entry.queryText().getText(0, -1) == "C:\\Ledgra",
           f'the entry reads "{entry.queryText().getText(0, -1)}"')

    expect(entry.queryEditableText().setTextContents("Ledgra"), "the entry refused a text")
    press(find_one(target, "push button", "INSTALL"))
    answer_message(session, "Invalid directory path!")

    expect(entry.queryEditableText().setTextContents("C:\\Ledgra"), "the entry refused a text")
    press(find_one(target, "push button", "INSTALL"))
    question = open_window(session, "dialog", TITLE, OVERWRITE)
    press(find_one(question, "push button", "Yes"))
    group = open_window(session, "dialog", TITLE, GROUP)
    press(find_one(group, "push button", "NO"))
    answer_message(session, "Program files installed succesfully!", last=True)
    code = session.program.wait(30)
    expect(code == 0, f"exit code {code}")
    with open(os.path.join(session.home, "Ledgra", "Readme.txt"), "rb") as replaced:
        expect(replaced.read() != b"my own notes\n", "Readme.txt was not replaced")


def main():
    dist = os.path.abspath(sys.argv[1])
    return run(lambda: Session([os.path.join(dist, "install")], dist, "install", prepare_home),
               walk_through)


if __name__ == "__main__":
    sys.exit(main())
