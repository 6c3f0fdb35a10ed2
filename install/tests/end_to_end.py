#!/usr/bin/env python3
"""Runs the real installer from a distribution folder on a private X display, as a user would.

The installer gets a fresh home directory (its drive C:) and a display of its own (Xvfb, 640 pixels
wide, so every window has its design size and its controls lie at their design positions). It is
driven with xdotool: pointer clicks at control positions inside the window found by its title and
size, which also checks the stacking (a click on a screen hidden by the backdrop would land on the
backdrop), and the Return key for message boxes; or, in the keyboard case, with Tab and Return
alone, typed into whatever window has the keyboard focus. Each case checks what is left on disk and
the exit code.

usage: end_to_end.py DIST_DIR CASE
"""

import filecmp
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../tests/support"))
import process_group  # noqa: E402
from virtual_display import start_xvfb  # noqa: E402

TIMEOUT = 20.0
FILES = ["Ledgra.exe", "License.txt", "File_id.diz", "Readme.txt", "Vendor.txt"]

# Window titles, client sizes and the centres of their controls at design size.
LICENCE = ("^Ledgra  - QUICK INSTALL$", (397, 281))
TARGET = ("^Ledgra - QUICK INSTALL$", (438, 138))
GROUP = ("^Ledgra - QUICK INSTALL$", (387, 148))
OVERWRITE = ("^Ledgra - QUICK INSTALL$", (424, 171))
BACKDROP = "^Quick Install$"
INFORMATION = "^Information$"
LICENCE_YES = (56 + 81 // 2, 240 + 33 // 2)
TARGET_INSTALL = (64 + 129 // 2, 72 + 41 // 2)
TARGET_QUIT = (264 + 121 // 2, 72 + 41 // 2)
GROUP_YES = (64 + 97 // 2, 64 + 49 // 2)
GROUP_NO = (232 + 97 // 2, 64 + 49 // 2)
OVERWRITE_QUIT = (328 + 73 // 2, 64 + 57 // 2)


class Failure(Exception):
    pass


class Session:
    """A private X display with the installer started in a distribution folder."""

    def __init__(self, dist, home, bus=None, started_from=None):
        """started_from: the working directory to start the installer in (by its path from
        there), when not the distribution folder itself."""
        self.xvfb, display = start_xvfb()
        if not display:
            raise Failure("Xvfb did not start")
        self.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": home,
            "DISPLAY": display,
            "QT_QPA_PLATFORM": "xcb",
        }
        # Caches and settings of the toolkit and fontconfig go to a scratch folder, not the home.
        self.scratch = tempfile.mkdtemp(prefix="session-")
        for variable in ("XDG_RUNTIME_DIR", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"):
            self.env[variable] = os.path.join(self.scratch, variable.lower())
            os.mkdir(self.env[variable], 0o700)
        # Settings (GNOME's app folders) in a key file of this session's own.
        self.env["GSETTINGS_BACKEND"] = "keyfile"
        # No session bus unless a case gives one: then the program-group service it starts works
        # in this session's home, menu directories and settings.
        self.env["DBUS_SESSION_BUS_ADDRESS"] = bus or "unix:path=" + os.path.join(self.scratch, "no-bus")
        if bus:
            pairs = ",".join(f"{name},{self.env[name]}"
                             for name in ("HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "GSETTINGS_BACKEND"))
            subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                            "/org/freedesktop/DBus", "org.freedesktop.DBus.UpdateActivationEnvironment",
                            "dict:string:string:" + pairs],
                           env=self.env, check=True, stdout=subprocess.DEVNULL)
        if started_from:
            command = [os.path.relpath(os.path.join(dist, "install"), started_from)]
        else:
            command, started_from = ["./install"], dist
        self.installer = process_group.start(command, cwd=started_from, env=self.env)

    def close(self):
        for process in (self.installer, self.xvfb):
            process_group.stop(process)
        shutil.rmtree(self.scratch, ignore_errors=True)

    def xdotool(self, *args):
        result = subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True)
        return result.stdout.split()

    def visible(self, title):
        return self.xdotool("search", "--onlyvisible", "--name", title)

    def size(self, window):
        values = dict(line.split("=") for line in
                      subprocess.run(["xdotool", "getwindowgeometry", "--shell", window],
                                     env=self.env, capture_output=True, text=True).stdout.split())
        return int(values["WIDTH"]), int(values["HEIGHT"])

    def wait_for(self, what, title, size=None):
        """The one visible window with that title (and client size), waiting for it to appear."""
        deadline = time.monotonic() + TIMEOUT
        while time.monotonic() < deadline:
            if self.installer.poll() is not None:
                raise Failure(f"installer ended (exit code {self.installer.returncode}) "
                              f"while waiting for {what}")
            for window in self.visible(title):
                if size is None or self.size(window) == size:
                    return window
            time.sleep(0.1)
        raise Failure(f"no {what} window")

    def wait_for_focus(self, what, window):
        """Waits until the window has the keyboard focus, as a user waits to see it come up."""
        deadline = time.monotonic() + TIMEOUT
        while time.monotonic() < deadline:
            if self.xdotool("getwindowfocus") == [window]:
                return
            time.sleep(0.1)
        raise Failure(f"{what} never got the keyboard focus")

    def key(self, name):
        """A key typed on the keyboard: it goes to the window with the focus, not to a chosen one."""
        self.xdotool("key", "--clearmodifiers", name)

    def transient_for(self, window):
        """The window that WM_TRANSIENT_FOR names (as a decimal id, like xdotool's), or None."""
        output = subprocess.run(["xprop", "-id", window, "WM_TRANSIENT_FOR"], env=self.env,
                                capture_output=True, text=True).stdout
        match = re.search(r"window id # (0x[0-9a-fA-F]+)", output)
        return str(int(match.group(1), 16)) if match else None

    def pointer_window(self):
        """The window the pointer is over, as X tells it."""
        location = dict(pair.split("=", 1) for pair in self.xdotool("getmouselocation", "--shell"))
        return location.get("WINDOW")

    def click(self, window, position):
        """Clicks at a position in the window once the pointer, moved there, is over that very
        window: mapped, placed and not covered by another (a screen hidden by the backdrop
        fails here)."""
        deadline = time.monotonic() + TIMEOUT
        while True:
            self.xdotool("mousemove", "--window", window, str(position[0]), str(position[1]))
            if self.pointer_window() == window:
                break
            if time.monotonic() > deadline:
                raise Failure(f"the pointer at {position} in window {window} is over window "
                              f"{self.pointer_window()}")
            time.sleep(0.05)
        self.xdotool("click", "1")

    def answer_message(self):
        """Dismisses the information box with Return, once it has the keyboard focus, and gives
        its window id."""
        box = self.wait_for("message box", INFORMATION)
        self.xdotool("windowfocus", "--sync", box)
        self.wait_for_focus("message box", box)
        self.xdotool("key", "--clearmodifiers", "Return")
        return box

    def exit_code(self):
        try:
            return self.installer.wait(TIMEOUT)
        except subprocess.TimeoutExpired:
            raise Failure("installer did not end")


def expanded(path):
    """A distribution file as the installer must write it, expanded by Debian's msexpand."""
    with open(path, "rb") as file:
        data = file.read()
    if data.startswith(b"SZDD"):
        return subprocess.run(["msexpand"], input=data, capture_output=True, check=True).stdout
    return data


def expect(condition, message):
    if not condition:
        raise Failure(message)


def check_installed(dist, target, names):
    for name in names:
        path = os.path.join(target, name)
        expect(os.path.isfile(path), f"{name} not installed")
        with open(path, "rb") as file:
            expect(file.read() == expanded(os.path.join(dist, name)), f"{name} differs")


def check_file_set(installed):
    """The target holds the five files and no other, with the program expanded and executable."""
    expect(sorted(os.listdir(installed)) == sorted(FILES), f"target holds {os.listdir(installed)}")
    expect(os.access(os.path.join(installed, "Ledgra.exe"), os.X_OK), "Ledgra.exe not executable")
    with open(os.path.join(installed, "Ledgra.exe"), "rb") as program:
        expect(program.read(4) == b"\x7fELF", "Ledgra.exe is not the expanded program")


def accept_licence(session):
    """YES on the licence screen; gives the target-directory screen that replaces it."""
    licence = session.wait_for("licence screen", *LICENCE)
    session.click(licence, LICENCE_YES)
    return session.wait_for("target-directory screen", *TARGET)


def full_install(dist, home):
    """Licence accepted, default directory, all five files copied, NO to the program group."""
    session = Session(dist, home)
    try:
        session.wait_for("backdrop", BACKDROP)
        target = accept_licence(session)
        expect(not session.visible(LICENCE[0]), "licence screen still shown after YES")
        session.click(target, TARGET_INSTALL)
        group = session.wait_for("program-group question", *GROUP)
        session.click(group, GROUP_NO)
        session.answer_message()
        expect(session.exit_code() == 0, f"exit code {session.installer.returncode}")
    finally:
        session.close()
    installed = os.path.join(home, "Ledgra")
    check_installed(dist, installed, FILES)
    check_file_set(installed)


def started_from_the_folder_above(dist, home):
    """Typed as Ledgra-4.0-dist/install in the folder above the distribution, the installer works as
    in its own folder: the licence screen, then the whole copy."""
    above = tempfile.mkdtemp(prefix="above-")
    try:
        copy = os.path.join(above, "Ledgra-4.0-dist")
        shutil.copytree(dist, copy)
        session = Session(copy, home, started_from=above)
        try:
            target = accept_licence(session)
            session.click(target, TARGET_INSTALL)
            group = session.wait_for("program-group question", *GROUP)
            session.click(group, GROUP_NO)
            session.answer_message()
            expect(session.exit_code() == 0, f"exit code {session.installer.returncode}")
        finally:
            session.close()
        check_file_set(os.path.join(home, "Ledgra"))
        expect(sorted(os.listdir(above)) == ["Ledgra-4.0-dist"], f"folder above holds {os.listdir(above)}")
    finally:
        shutil.rmtree(above)


def no_licence(dist, home):
    """Without the licence text only the message box appears; then the installer ends with 0."""
    bare = tempfile.mkdtemp(prefix="dist-")
    try:
        for name in os.listdir(dist):
            if name.lower() != "license.txt":
                shutil.copy2(os.path.join(dist, name), bare)
        session = Session(bare, home)
        try:
            session.wait_for("message box", INFORMATION)
            expect(not session.visible(BACKDROP), "backdrop shown")
            expect(not session.visible("QUICK INSTALL"), "an installer screen shown")
            session.answer_message()
            expect(session.exit_code() == 0, f"exit code {session.installer.returncode}")
        finally:
            session.close()
    finally:
        shutil.rmtree(bare)
    expect(os.listdir(home) == [], f"home directory holds {os.listdir(home)}")


def quit_on_target_screen(dist, home):
    """QUIT ends the installer at once with exit code 0, nothing copied."""
    session = Session(dist, home)
    try:
        target = accept_licence(session)
        session.click(target, TARGET_QUIT)
        expect(session.exit_code() == 0, f"exit code {session.installer.returncode}")
    finally:
        session.close()
    expect(os.listdir(home) == [], f"home directory holds {os.listdir(home)}")


def quit_on_overwrite_question(dist, home):
    """Quit on the question keeps the file in question and what was copied before it."""
    installed = os.path.join(home, "Ledgra")
    os.makedirs(installed)
    with open(os.path.join(installed, "Readme.txt"), "wb") as old:
        old.write(b"my own notes\n")
    session = Session(dist, home)
    try:
        target = accept_licence(session)
        session.click(target, TARGET_INSTALL)
        question = session.wait_for("overwrite question", *OVERWRITE)
        session.click(question, OVERWRITE_QUIT)
        session.answer_message()
        expect(session.exit_code() == 0, f"exit code {session.installer.returncode}")
    finally:
        session.close()
    check_installed(dist, installed, FILES[:3])
    with open(os.path.join(installed, "Readme.txt"), "rb") as kept:
        expect(kept.read() == b"my own notes\n", "Readme.txt was replaced")
    expect(sorted(os.listdir(installed)) == sorted(FILES[:4]), f"target holds {os.listdir(installed)}")


def desktop_entries(applications):
    """Name and Exec of each .desktop file of the program-group service in a directory."""
    entries = {}
    for name in sorted(os.listdir(applications)) if os.path.isdir(applications) else []:
        if name.startswith("ledgra-progman-") and name.endswith(".desktop"):
            with open(os.path.join(applications, name), encoding="utf-8") as file:
                keys = dict(line.rstrip("\n").split("=", 1) for line in file if "=" in line)
            entries[keys["Name"]] = keys["Exec"]
    return entries


def check_program_group(session, home):
    """The program group's five menu entries name the installed files (the service may still be
    writing them when the installer has ended)."""
    installed = os.path.join(home, "Ledgra")
    expected = {"Ledgra": f'"{installed}/Ledgra.exe"'}
    for title, name in (("Readme", "Readme.txt"), ("Vendor", "Vendor.txt"),
                        ("File_id", "File_id.diz"), ("License", "License.txt")):
        expected[title] = f'"xdg-open" "{installed}/{name}"'
    applications = os.path.join(session.env["XDG_DATA_HOME"], "applications")
    deadline = time.monotonic() + TIMEOUT
    while desktop_entries(applications) != expected and time.monotonic() < deadline:
        time.sleep(0.1)
    expect(desktop_entries(applications) == expected,
           f"menu entries {desktop_entries(applications)}")
    merged = os.path.join(session.env["XDG_CONFIG_HOME"], "menus", "applications-merged")
    expect(os.listdir(merged) == ["ledgra-progman-ledgra.menu"], f"menus {os.listdir(merged)}")
    # GNOME's application grid: one app folder with the five entries.
    def gsettings(*args):
        return subprocess.run(["gsettings", "get", *args], env=session.env, capture_output=True,
                              text=True).stdout.strip()
    folder = "org.gnome.desktop.app-folders.folder:/org/gnome/desktop/app-folders/folders/ledgra-progman-ledgra/"
    ids = sorted(name for name in os.listdir(applications) if name.startswith("ledgra-progman-"))
    expect(gsettings("org.gnome.desktop.app-folders", "folder-children") == "['ledgra-progman-ledgra']",
           "app folders " + gsettings("org.gnome.desktop.app-folders", "folder-children"))
    # The folder takes in the group's category at once, and lists the entries once they are written.
    expect(gsettings(folder, "categories") == "['X-ledgra-progman-ledgra']",
           f"app folder takes in {gsettings(folder, 'categories')}")
    while gsettings(folder, "apps") != str(ids) and time.monotonic() < deadline:
        time.sleep(0.1)
    expect(gsettings(folder, "apps") == str(ids), f"app folder holds {gsettings(folder, 'apps')}")


def yes_to_program_group(dist, home):
    """YES after a full installation: the program group's five menu entries name the installed files,
    and the installer ends with exit code 0. Needs a session bus that activates the built service."""
    session = Session(dist, home, bus=os.environ["DBUS_SESSION_BUS_ADDRESS"])
    try:
        licence = session.wait_for("licence screen", *LICENCE)
        session.click(licence, LICENCE_YES)
        target = session.wait_for("target-directory screen", *TARGET)
        session.click(target, TARGET_INSTALL)
        group = session.wait_for("program-group question", *GROUP)
        session.click(group, GROUP_YES)
        session.answer_message()  # "Program installed succesfully!", the only message
        expect(session.exit_code() == 0, f"exit code {session.installer.returncode}")
        check_program_group(session, home)
    finally:
        session.close()
    check_installed(dist, os.path.join(home, "Ledgra"), FILES)


def keyboard_only_install(dist, home):
    """The whole installation with Tab and Return alone, no pointer and no window picked from
    outside: YES on the licence, Tab to INSTALL, YES to the program group, OK on the last message.
    Each window comes up with the keyboard focus on its own and is transient for the backdrop
    (WM_TRANSIENT_FOR), so a window manager keeps it above. Needs the session bus of
    yes_to_program_group."""
    session = Session(dist, home, bus=os.environ["DBUS_SESSION_BUS_ADDRESS"])
    try:
        backdrop = session.wait_for("backdrop", BACKDROP)

        def answer(what, window, *keys):
            expect(session.transient_for(window) == backdrop, f"{what} not transient for the backdrop")
            session.wait_for_focus(what, window)
            for key in keys:
                session.key(key)

        answer("licence screen", session.wait_for("licence screen", *LICENCE), "Return")
        answer("target-directory screen", session.wait_for("target-directory screen", *TARGET),
               "Tab", "Return")
        answer("program-group question", session.wait_for("program-group question", *GROUP), "Return")
        answer("message box", session.wait_for("message box", INFORMATION), "Return")
        expect(session.exit_code() == 0, f"exit code {session.installer.returncode}")
        check_program_group(session, home)
    finally:
        session.close()
    # The contents are full_install's business (msexpand takes long over the program).
    check_file_set(os.path.join(home, "Ledgra"))


CASES = {case.__name__: case for case in
         (full_install, started_from_the_folder_above, no_licence, quit_on_target_screen,
          quit_on_overwrite_question,
          yes_to_program_group, keyboard_only_install)}


def main():
    dist, case = sys.argv[1], sys.argv[2]
    home = tempfile.mkdtemp(prefix="home-")
    try:
        CASES[case](os.path.abspath(dist), home)
    except Failure as failure:
        print(f"{case}: FAILED: {failure}", file=sys.stderr)
        return 1
    finally:
        shutil.rmtree(home, ignore_errors=True)
    print(f"{case}: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
