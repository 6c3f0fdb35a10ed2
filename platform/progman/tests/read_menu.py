"""Prints, as JSON, the entries of one submenu of the applications menu as a menu reader sees them:
each entry's name and its Exec command line split into arguments by the Desktop Entry
Specification's rules (string escapes, then quoting, then field codes).

usage: read_menu.py ROOT_MENU_FILE SUBMENU_NAME  (with XDG_* variables naming the user's dirs)
"""
import json
import re
import sys

import xdg.Menu


def unescape_string(value):
    escapes = {"s": " ", "n": "\n", "t": "\t", "r": "\r", "\\": "\\"}
    return re.sub(r"\\(.)", lambda m: escapes.get(m.group(1), "\\" + m.group(1)), value)


def split_exec(value):
    args, current, i = [], None, 0
    while i < len(value):
        c = value[i]
        if c == '"':
            current = current or ""
            i += 1
            while value[i] != '"':  # an unterminated quote raises IndexError: a broken line
                if value[i] == "\\" and value[i + 1] in '"`$\\':
                    i += 1
                current += value[i]
                i += 1
        elif c == " ":
            if current is not None:
                args.append(current)
            current = None
        elif c in "\t\n'\\<>~|&;$*?#()`":
            raise ValueError("reserved character %r outside quotes in %r" % (c, value))
        else:
            current = (current or "") + c
        i += 1
    if current is not None:
        args.append(current)
    for arg in args:
        if "%" in arg.replace("%%", ""):
            raise ValueError("field code in %r" % value)
    return [arg.replace("%%", "%") for arg in args]


def main():
    root = xdg.Menu.parse(sys.argv[1])
    found = []
    for menu in root.getEntries():
        if isinstance(menu, xdg.Menu.Menu) and menu.getName() == sys.argv[2]:
            entries = [entry for entry in menu.getEntries() if isinstance(entry, xdg.Menu.MenuEntry)]
            found.append([{"name": entry.DesktopEntry.getName(),
                           "exec": split_exec(unescape_string(entry.DesktopEntry.getExec()))}
                          for entry in entries])
    print(json.dumps(found))


main()
