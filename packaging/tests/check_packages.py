#!/usr/bin/env python3
"""Checks what a user downloads: the two Debian packages and the distribution archive that cpack
made in PACKAGE_DIR. Nothing is installed on this machine: each package is unpacked with
`dpkg-deb -x` into a scratch root, and its programs run from there.

usage: check_packages.py CASE ARG...
  validate PACKAGE_DIR                       the validators of the ecosystem, and the packages' layout
  printer PACKAGE_DIR                        the packaged printer starts on a virtual X display
  per_user BUILD_DIR                         `cmake --install --prefix ~/.local` as a desktop's session
                                             bus needs it
  archive PACKAGE_DIR DIST_DIR END_TO_END BUS_CONFIG SERVICES
      the archive unpacks to the distribution folder, and its installer, with the packaged
      program-group service on a private session bus (BUS_CONFIG, whose only service folder is
      SERVICES), installs and makes the group
"""

import os
import re
import shutil
import struct
import subprocess
import sys
import tarfile
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../tests/support"))
from virtual_display import start_xvfb  # noqa: E402

VERSION = "4.0"
APP_ID = "org.ledgra.Ledgra"
BUS_NAME = "org.ledgra.dde.progman"
DIST_FILES = ["install", "Ledgra.exe", "License.txt", "File_id.diz", "Readme.txt", "Vendor.txt"]
TIMEOUT = 30.0

# What each package must hold (as paths below /), beside its directories.
PACKAGE_FILES = {
    "ledgra": [
        "usr/bin/ledgra",
        f"usr/share/applications/{APP_ID}.desktop",
        f"usr/share/icons/hicolor/scalable/apps/{APP_ID}.svg",
        f"usr/share/icons/hicolor/48x48/apps/{APP_ID}.png",
        f"usr/share/icons/hicolor/256x256/apps/{APP_ID}.png",
        f"usr/share/metainfo/{APP_ID}.metainfo.xml",
        "usr/share/man/man1/ledgra.1.gz",
        "usr/share/doc/ledgra/copyright",
        "usr/share/doc/ledgra/changelog.gz",
    ],
    "ledgra-progman": [
        "usr/libexec/ledgra-progman",
        f"usr/share/dbus-1/services/{BUS_NAME}.service",
        "usr/share/man/man8/ledgra-progman.8.gz",
        "usr/share/doc/ledgra-progman/copyright",
        "usr/share/doc/ledgra-progman/changelog.gz",
    ],
}


class Failure(Exception):
    pass


def expect(condition, message):
    if not condition:
        raise Failure(message)


def run(*command, echo_stdout=True, **kwargs):
    """Runs a command, echoing it and its output, and gives the finished process."""
    print("$", " ".join(command), flush=True)
    result = subprocess.run(command, capture_output=True, text=True, **kwargs)
    output = ((result.stdout if echo_stdout else "") + result.stderr).strip()
    if output:
        print(output, flush=True)
    return result


def deb_path(package_dir, package):
    path = os.path.join(package_dir, f"{package}_{VERSION}_amd64.deb")
    expect(os.path.isfile(path), f"no package {path}")
    return path


def unpack_deb(package_dir, package, root):
    subprocess.run(["dpkg-deb", "-x", deb_path(package_dir, package), root], check=True)


def png_size(path):
    with open(path, "rb") as file:
        header = file.read(24)
    expect(header[:8] == b"\x89PNG\r\n\x1a\n", f"{path} is not a PNG")
    return struct.unpack(">II", header[16:24])


def service_exec(path):
    with open(path, encoding="utf-8") as file:
        for line in file:
            if line.startswith("Exec="):
                return line[len("Exec="):].strip()
    raise Failure(f"no Exec line in {path}")


def control_field(deb, field):
    return subprocess.run(["dpkg-deb", "-f", deb, field], capture_output=True, text=True,
                          check=True).stdout.strip()


def needed_libraries(program):
    dynamic = subprocess.run(["readelf", "-d", "-W", program], capture_output=True, text=True,
                             check=True).stdout
    return re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", dynamic)


def library_package(soname):
    """The Debian package that ships a shared library on this machine."""
    owners = subprocess.run(["dpkg-query", "-S", f"*/{soname}"], capture_output=True, text=True,
                            check=True).stdout
    for line in owners.splitlines():
        package, path = line.split(": ", 1)
        if "/x86_64-linux-gnu/" in path:
            return package.split(":")[0]
    raise Failure(f"no package of this machine ships {soname}")


def validate(package_dir):
    """desktop-file-validate, appstreamcli, man and lintian on what the packages hold, and the
    packages' layout: every file in place, the icons at their sizes, the service file naming the
    packaged program, the binaries stripped and the libraries found by dpkg-shlibdeps."""
    root = tempfile.mkdtemp(prefix="packages-")
    try:
        for package, files in PACKAGE_FILES.items():
            unpack_deb(package_dir, package, root)
            for name in files:
                expect(os.path.isfile(os.path.join(root, name)), f"{package} lacks /{name}")
        share = os.path.join(root, "usr/share")
        # Each validator with the output lines that count as faults: desktop-file-validate's hints
        # and appstreamcli's pedantic notes are advice; man prints warnings yet succeeds.
        checks = [
            (["desktop-file-validate", f"{share}/applications/{APP_ID}.desktop"], r"(error|warning):"),
            (["appstreamcli", "validate", "--no-net", f"{share}/metainfo/{APP_ID}.metainfo.xml"],
             r"^[EW]: "),
        ]
        for page in ("man1/ledgra.1.gz", "man8/ledgra-progman.8.gz"):
            checks.append((["man", "--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z",
                            f"{share}/man/{page}"], r"\S"))
        failed = []
        for command, fault in checks:
            result = run(*command, echo_stdout=command[0] != "man",
                         env=dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="80"))
            faults = result.stderr if command[0] == "man" else result.stdout + result.stderr
            if result.returncode != 0 or re.search(fault, faults, re.M):
                failed.append(" ".join(command[:2]))
        for size in (48, 256):
            path = f"{share}/icons/hicolor/{size}x{size}/apps/{APP_ID}.png"
            expect(png_size(path) == (size, size), f"{path} is {png_size(path)}")
        exec_line = service_exec(f"{share}/dbus-1/services/{BUS_NAME}.service")
        expect(exec_line == "/usr/libexec/ledgra-progman", f"service file runs {exec_line!r}")
        for package, program, extra in (("ledgra", "usr/bin/ledgra", ["libcups2"]),
                                        ("ledgra-progman", "usr/libexec/ledgra-progman",
                                         ["dbus-session-bus"])):
            path = os.path.join(root, program)
            sections = subprocess.run(["readelf", "-S", "-W", path], capture_output=True, text=True,
                                      check=True).stdout
            for section in (".symtab", ".debug_info", ".comment"):
                expect(section not in sections, f"/{program} is not stripped: it has {section}")
            depends = control_field(deb_path(package_dir, package), "Depends")
            for needed in extra + [library_package(name) for name in needed_libraries(path)]:
                expect(re.search(rf"(^|[ ,|]){re.escape(needed)}([ ,]|$)", depends),
                       f"{package} does not depend on {needed}: {depends}")

        # Lintian fails on errors; its warnings and notes are shown for the log.
        result = run("lintian", "--tag-display-limit", "0", "--display-info",
                     *[deb_path(package_dir, package) for package in PACKAGE_FILES])
        if result.returncode != 0 or re.search(r"^E: ", result.stdout, re.M):
            failed.append("lintian")
        expect(not failed, f"failed: {', '.join(failed)}")
    finally:
        shutil.rmtree(root, ignore_errors=True)


def printer(package_dir):
    """The packaged printer opens its main window on an X display and keeps running."""
    root = tempfile.mkdtemp(prefix="ledgra-root-")
    display, name = None, ""
    program = None
    try:
        unpack_deb(package_dir, "ledgra", root)
        display, name = start_xvfb()
        expect(name, "Xvfb did not start")
        home = os.path.join(root, "home")
        os.mkdir(home, 0o700)
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": home, "DISPLAY": name,
               "QT_QPA_PLATFORM": "xcb", "XDG_RUNTIME_DIR": home}
        program = subprocess.Popen([os.path.join(root, "usr/bin/ledgra")], env=env)
        deadline = time.monotonic() + TIMEOUT
        windows = []
        while not windows and time.monotonic() < deadline:
            expect(program.poll() is None, f"ledgra ended with exit code {program.returncode}")
            windows = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Ledgra$"],
                                     env=env, capture_output=True, text=True).stdout.split()
            time.sleep(0.1)
        expect(windows, "no Ledgra window on the display")
        expect(program.poll() is None, f"ledgra ended with exit code {program.returncode}")
        print(f"ledgra from the package shows its window on {name}")
    finally:
        if program and program.poll() is None:
            program.terminate()
            program.wait()
        if display:
            display.kill()
            display.wait()
        shutil.rmtree(root, ignore_errors=True)


def archive(package_dir, dist_dir, end_to_end, bus_config, services):
    """The archive holds exactly the distribution folder; unpacked elsewhere, its installer runs a
    full installation and makes the program group through the service of the ledgra-progman
    package, activated by a private session bus from the packaged service file."""
    scratch = tempfile.mkdtemp(prefix="archive-")
    try:
        path = os.path.join(package_dir, f"Ledgra-{VERSION}-dist.tar.gz")
        folder = f"Ledgra-{VERSION}-dist"
        with tarfile.open(path) as tar:
            members = tar.getmembers()
            names = sorted(m.name.removeprefix("./") for m in members if not m.isdir())
            expect(names == sorted(f"{folder}/{name}" for name in DIST_FILES),
                   f"archive holds {names}")
            tar.extractall(scratch)
        unpacked = os.path.join(scratch, folder)
        for name in DIST_FILES:
            with open(os.path.join(unpacked, name), "rb") as got, \
                    open(os.path.join(dist_dir, name), "rb") as want:
                expect(got.read() == want.read(), f"{name} differs from the build's distribution")
            mode = os.stat(os.path.join(unpacked, name)).st_mode & 0o777
            want_mode = os.stat(os.path.join(dist_dir, name)).st_mode & 0o777
            expect(mode == want_mode, f"{name} has mode {mode:o}, not {want_mode:o}")

        # The service file as the package ships it, with its Exec moved into the scratch root.
        root = os.path.join(scratch, "root")
        unpack_deb(package_dir, "ledgra-progman", root)
        shipped = os.path.join(root, f"usr/share/dbus-1/services/{BUS_NAME}.service")
        shutil.rmtree(services, ignore_errors=True)
        os.makedirs(services)
        with open(shipped, encoding="utf-8") as file:
            text = file.read()
        program = service_exec(shipped)
        expect(program.startswith("/"), f"service Exec {program!r} is not absolute")
        with open(os.path.join(services, f"{BUS_NAME}.service"), "w", encoding="utf-8") as file:
            file.write(text.replace(f"Exec={program}", f"Exec={root}{program}"))
        result = subprocess.run(["dbus-run-session", f"--config-file={bus_config}", "--",
                                 sys.executable, end_to_end, unpacked, "yes_to_program_group"])
        expect(result.returncode == 0, "the archive's installer with the packaged service failed")
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def bus_call(method, *args):
    return subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                           "/org/freedesktop/DBus", f"org.freedesktop.DBus.{method}", *args],
                          capture_output=True, text=True)


def per_user(build_dir):
    """`cmake --install --prefix ~/.local` puts the service where a desktop's session bus (the
    system's own session.conf, with only HOME to go by) activates it: the program that takes the
    bus name is the one installed below ~/.local."""
    home = tempfile.mkdtemp(prefix="home-")
    try:
        prefix = os.path.join(home, ".local")
        result = run("cmake", "--install", build_dir, "--prefix", prefix)
        expect(result.returncode == 0, "cmake --install failed")
        for name in PACKAGE_FILES["ledgra"] + PACKAGE_FILES["ledgra-progman"]:
            if "/doc/" not in name:
                path = os.path.join(prefix, name.removeprefix("usr/"))
                expect(os.path.isfile(path), f"{path} not installed")
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": home,
               "XDG_DATA_HOME": os.path.join(prefix, "share")}
        result = subprocess.run(["dbus-run-session", "--config-file=/usr/share/dbus-1/session.conf",
                                 "--", sys.executable, os.path.abspath(__file__), "bus_program", BUS_NAME],
                                env=env, capture_output=True, text=True)
        print(result.stdout + result.stderr)
        program = result.stdout.splitlines()[0] if result.stdout else ""
        want = os.path.join(prefix, "libexec/ledgra-progman")
        expect(result.returncode == 0 and program == want, f"the bus ran {program!r}, not {want}")
    finally:
        shutil.rmtree(home, ignore_errors=True)


def bus_program(name):
    """Inside a session bus: activates NAME and prints the program that owns it."""
    started = bus_call("StartServiceByName", f"string:{name}", "uint32:0")
    expect(started.returncode == 0, f"cannot start {name}: {started.stderr.strip()}")
    owner = bus_call("GetConnectionUnixProcessID", f"string:{name}")
    expect(owner.returncode == 0, f"no owner of {name}: {owner.stderr.strip()}")
    pid = owner.stdout.split()[-1]
    print(os.readlink(f"/proc/{pid}/exe"))


CASES = {"validate": validate, "printer": printer, "archive": archive, "per_user": per_user,
         "bus_program": bus_program}


def main():
    case = sys.argv[1]
    try:
        CASES[case](*[os.path.abspath(arg) if os.path.exists(arg) else arg for arg in sys.argv[2:]])
    except Failure as failure:
        print(f"{case}: FAILED: {failure}", file=sys.stderr)
        return 1
    print(f"{case}: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
