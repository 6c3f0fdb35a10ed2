#!/usr/bin/env python3
"""The score-sheet printer as a screen reader meets it: through the accessibility bus.

Reads the main window's tree, presses "+" and "-", opens the stave-width dialog with its menu
item and comes back with "OK", all through the accessibility actions, and checks what a screen
reader is told on the way: the roles and names, the counter's new value, the dialog opening.
The trees read are printed.

usage: dbus-run-session -- atspi_end_to_end.py PATH_TO_LEDGRA
"""

import os
import sys

from atspi_session import Session, run, describe, expect, find_all, find_one, press

# What the main window must hold for a screen reader, (role, name), in the order read.
MAIN_WINDOW = [
    ("label", "Ledgra  V4.0"),
    ("radio button", "Full Score"),
    ("radio button", "Short Score "),
    ("label", "1"),
    ("push button", "+"),
    ("push button", "-"),
    ("push button", "Print"),
    ("push button", "Quit"),
    ("menu item", "Stave width setting"),
]
DIALOG = [
    ("label", "Stave width setting:"),
    ("label", "Stave width:"),
    ("text", "Stave width:"),
    ("push button", "Up"),
    ("push button", "Down"),
    ("push button", "OK"),
]


def named_nodes(window, wanted):
    """The (role, name) pairs below a window that a screen reader reads, among those wanted."""
    roles = {role for role, _ in wanted}
    return [(node.getRoleName(), node.name) for node in find_all(window)
            if node.getRoleName() in roles and node.name]


def check_tree(window, wanted):
    print("\n".join(describe(window)))
    found = named_nodes(window, wanted)
    expect(found == wanted, f"read {found}")


def counter_changes_to(session, window, value):
    session.wait_for(f"counter {value}", lambda: find_all(window, "label", value))
    session.wait_for(f"name change of the counter to {value}",
                     lambda: session.announced("object:property-change:accessible-name", "label",
                                               value))


def walk_through(session):
    main_window = session.window("frame", "Ledgra")
    check_tree(main_window, MAIN_WINDOW)

    press(find_one(main_window, "push button", "+"))
    counter_changes_to(session, main_window, "2")
    press(find_one(main_window, "push button", "+"))
    counter_changes_to(session, main_window, "3")
    press(find_one(main_window, "push button", "-"))
    session.wait_for("counter 2 again", lambda: find_all(main_window, "label", "2"))

    press(find_one(main_window, "menu item", "Stave width setting"))
    dialog = session.window("frame", "Ledgra ")
    session.wait_for("the dialog announced as the active window",
                     lambda: session.announced("window:activate", "frame", "Ledgra "))
    check_tree(dialog, DIALOG)

    # "0" typed into the entry while "OK" keeps the focus: "OK" pressed through the
    # accessibility action still brings it into range.
    entry = find_one(dialog, "text", "Stave width:")
    expect(entry.queryEditableText().setTextContents("0"), "the entry refused a text")
    session.wait_for("0 in the entry", lambda: entry.queryText().getText(0, -1) == "0")
    press(find_one(dialog, "push button", "OK"))
    session.window("frame", "Ledgra")
    session.wait_for("the main window announced as the active window again",
                     lambda: session.announced("window:activate", "frame", "Ledgra"))
    expect(entry.queryText().getText(0, -1) == "1",
           f'the entry holds "{entry.queryText().getText(0, -1)}" after OK')
    expect(find_all(main_window, "label", "2"), "the counter did not keep its value")

    press(find_one(main_window, "push button", "Quit"))
    code = session.program.wait(30)
    expect(code == 0, f"exit code {code}")


def main():
    program = os.path.abspath(sys.argv[1])
    return run(lambda: Session([program], os.path.dirname(program), "Ledgra"), walk_through)


if __name__ == "__main__":
    sys.exit(main())
