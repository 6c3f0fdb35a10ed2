#!/usr/bin/env python3
"""Checks what a user downloads: the two Debian packages that dpkg-buildpackage makes from debian/
and the distribution archive that cpack makes. Nothing is installed on this machine: each package
is unpacked with `dpkg-deb -x` into a scratch root, and its programs run from there.

usage: check_packages.py CASE ARG...
  debian_build SOURCE_DIR OUT_DIR            a copy of the source tree in OUT_DIR, built there with
                                             `dpkg-buildpackage -us -uc` (source and binaries)
  validate DEB_DIR LICENCE                   the packages as Debian's tools and the ecosystem's
                                             validators judge them, and their layout
  printer DEB_DIR                            the packaged printer starts on a virtual X display
  service DEB_DIR BUS_CONFIG SERVICES        a private session bus activates the packaged service
  per_user BUILD_DIR                         `cmake --install --prefix ~/.local` as a desktop's session
                                             bus needs it
  archive ARCHIVE_DIR DIST_DIR END_TO_END BUS_CONFIG SERVICES DEB_DIR
      the archive unpacks to the distribution folder, hardened programs included, and its
      installer, with the packaged program-group service on a private session bus (BUS_CONFIG,
      whose only service folder is SERVICES), installs and makes the group
  progman_command_line PROGRAM               the service's options, answered without a bus

BUS_CONFIG's service folder SERVICES is emptied and filled by the case.
"""

import json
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
# A native package (the project is its own upstream): no Debian revision.
DEBIAN_VERSION = VERSION
APP_ID = "org.ledgra.Ledgra"
# The project's own address, the same in debian/control and the AppStream metadata.
HOMEPAGE = "https://ledgra.example/"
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
        "usr/share/doc/ledgra/changelog.gz",  # a native package's changelog
    ] + [f"usr/share/doc/ledgra/layouts/{layout}.png" for layout in ("piano", "choir", "guitar", "tab")],
    "ledgra-progman": [
        "usr/libexec/ledgra-progman",
        f"usr/share/dbus-1/services/{BUS_NAME}.service",
        "usr/share/man/man8/ledgra-progman.8.gz",
        "usr/share/doc/ledgra-progman/copyright",
        "usr/share/doc/ledgra-progman/changelog.gz",
    ],
}
# Where each package puts its program, and what its control fields must say beyond dpkg-shlibdeps:
# the printer opens libcups at run time, the service's entries run xdg-open.
PROGRAMS = {"ledgra": "usr/bin/ledgra", "ledgra-progman": "usr/libexec/ledgra-progman"}
CONTROL = {
    "ledgra": {"Section": "sound", "Recommends": "cups, cups-client", "Multi-Arch": "no",
               "extra_depends": ["libcups2 (>= 2.0.2)"]},
    "ledgra-progman": {"Section": "utils", "Recommends": "", "Multi-Arch": "foreign",
                       "extra_depends": ["dbus-session-bus", "xdg-utils"]},
}
# The only tests the package build compiles and runs: those that need neither a print scheduler, a
# display nor a session bus, by the folder of their sources.
PACKAGE_BUILD_TESTS = {"sheet_layout_test": "ledgra/layout/tests", "systems_layout_test": "ledgra/layout/tests",
                       "dosfs_tests": "platform/dosfs/tests",
                       "dosfs_tests_without_unnamed_files": "platform/dosfs/tests",
                       "lzexpand_tests": "platform/lzexpand/tests",
                       "ledgra_command_line_test": "ledgra/cli/tests"}
# What every compiler call of a product build must carry.
HARDENING_COMPILE_FLAGS = ["-fstack-protector-strong", "-D_FORTIFY_SOURCE=2", "-fcf-protection"]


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
    path = os.path.join(package_dir, f"{package}_{DEBIAN_VERSION}_amd64.deb")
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


def source_files(source_dir):
    """The files of the source tree: git's view where there is one (tracked and new files, not what
    .gitignore keeps out, such as build folders), else every file outside build folders."""
    listed = subprocess.run(["git", "-C", source_dir, "ls-files", "-z", "--cached", "--others",
                             "--exclude-standard"], capture_output=True)
    if listed.returncode == 0:
        return [name for name in listed.stdout.decode().split("\0")
                if name and os.path.lexists(os.path.join(source_dir, name))]
    names = []
    for folder, subfolders, files in os.walk(source_dir):
        if folder == source_dir:
            subfolders[:] = [d for d in subfolders if not d.startswith(("build", ".git"))]
        names += [os.path.relpath(os.path.join(folder, f), source_dir) for f in files]
    return names


def compile_commands(log_lines):
    return [line for line in log_lines
            if re.match(r"^\[\d+/\d+\] \S*/(c\+\+|g\+\+|gcc|cc)\s.*\s-c\s", line)]


def build_dependencies(control):
    """The packages that debian/control's Build-Depends name (the first of alternatives), with
    build-essential, which dpkg-checkbuilddeps requires of every build; debhelper-compat is
    debhelper's."""
    with open(control, encoding="utf-8") as file:
        field = re.search(r"^Build-Depends:((?:.*\n)(?:[ \t].*\n)*)", file.read(), re.M).group(1)
    names = {re.match(r"\s*([a-z0-9][a-z0-9+.-]*)", item).group(1)
             for item in field.replace("\n", " ").split(",") if item.strip()}
    return {"debhelper" if name == "debhelper-compat" else name for name in names} | {"build-essential"}


def debian_build(source_dir, out_dir):
    """`dpkg-buildpackage -us -uc` in a copy of the source tree below OUT_DIR, as in a clean
    clone, where it leaves the source package, the packages, the .changes and its log; the
    source tarball holds the tree but not a build folder left in it; every compiler call of it
    hardened, none for the installer, a benchmark or a test other than PACKAGE_BUILD_TESTS, which
    it runs and passes. First, that scripts/packages.txt lists every build dependency: this
    machine may have one installed by hand, a fresh one has only what that list names."""
    with open(os.path.join(source_dir, "scripts/packages.txt"), encoding="utf-8") as file:
        listed = {line.split("#")[0].strip() for line in file} - {""}
    unlisted = build_dependencies(os.path.join(source_dir, "debian/control")) - listed
    expect(not unlisted, f"scripts/packages.txt lacks the build dependencies {sorted(unlisted)}")
    shutil.rmtree(out_dir, ignore_errors=True)
    tree = os.path.join(out_dir, f"ledgra-{VERSION}")
    os.makedirs(tree)
    for name in source_files(source_dir):
        target = os.path.join(tree, name)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copy2(os.path.join(source_dir, name), target, follow_symlinks=False)
    # What scripts/setup leaves in a checkout, which the source package must not carry.
    os.makedirs(os.path.join(tree, "build"))
    with open(os.path.join(tree, "build", "CMakeCache.txt"), "w", encoding="utf-8") as file:
        file.write("a build folder of the checkout\n")
    log = os.path.join(out_dir, "dpkg-buildpackage.log")
    start = time.monotonic()
    print(f"$ dpkg-buildpackage -us -uc (in {tree})", flush=True)
    with open(log, "w", encoding="utf-8") as output:
        result = subprocess.run(["dpkg-buildpackage", "-us", "-uc"], cwd=tree, stdout=output,
                                stderr=subprocess.STDOUT,
                                env=dict(os.environ, DEB_BUILD_OPTIONS="parallel=2"))
    with open(log, encoding="utf-8", errors="replace") as output:
        lines = output.read().splitlines()
    print(f"dpkg-buildpackage exited {result.returncode} after {time.monotonic() - start:.0f} s; "
          f"log: {log}")
    if result.returncode != 0:
        print("\n".join(lines[-60:]))
    expect(result.returncode == 0, "dpkg-buildpackage failed")
    for package in PACKAGE_FILES:
        print(deb_path(out_dir, package))
    expect(os.path.isfile(changes_path(out_dir)), f"no {changes_path(out_dir)}")
    check_source_package(out_dir, source_files(source_dir))

    compiles = compile_commands(lines)
    check_hardened_commands(compiles, "the package build")
    # Objects are named relative to the build folder, after their source folders.
    objects = [re.search(r"\s-o\s(\S+)", line).group(1) for line in compiles]
    unshipped = [name for name in objects
                 if re.match(r"(install|bench|tests)/", name)
                 or ("/tests/" in name and not name.startswith(tuple(PACKAGE_BUILD_TESTS.values())))]
    expect(not unshipped, f"the package build compiles what the packages do not ship: {unshipped[:3]}")
    ran = dict(re.findall(r"Test\s+#\d+: (\S+) \.+\s*(\S+)", "\n".join(lines)))
    print(f"the package build's tests: {ran}")
    expect(ran == {name: "Passed" for name in PACKAGE_BUILD_TESTS},
           f"the package build ran {ran}, not {sorted(PACKAGE_BUILD_TESTS)} passing")


def check_source_package(out_dir, files):
    """The source package beside the packages: its .dsc, and a tarball holding every file of the
    source tree, and nothing else (no build folder)."""
    dsc = os.path.join(out_dir, f"ledgra_{DEBIAN_VERSION}.dsc")
    tarball = os.path.join(out_dir, f"ledgra_{DEBIAN_VERSION}.tar.xz")
    for path in (dsc, tarball):
        expect(os.path.isfile(path), f"no {path}")
    print(dsc)
    with tarfile.open(tarball) as tar:
        names = [member.name for member in tar.getmembers() if not member.isdir()]
    prefix = f"ledgra-{DEBIAN_VERSION}/"
    expect(all(name.startswith(prefix) for name in names), f"{tarball} holds files outside {prefix}")
    held = sorted(name.removeprefix(prefix) for name in names)
    # Less version control's own files, which dpkg-source leaves out.
    want = sorted(name for name in files if not os.path.basename(name).startswith(".git"))
    expect(held == want, f"{tarball} holds {sorted(set(held) ^ set(want))[:5]} against the tree")
    # Where the repository and the bug tracker are, on the project's own address.
    with tarfile.open(tarball) as tar:
        member = tar.extractfile(f"{prefix}debian/upstream/metadata")
        metadata = dict(re.findall(r"^([A-Za-z-]+): *(.+)$", member.read().decode(), re.M))
    for field in ("Repository", "Bug-Database"):
        expect(metadata.get(field, "").startswith(HOMEPAGE),
               f"debian/upstream/metadata's {field} is {metadata.get(field)!r}, not below {HOMEPAGE}")


def changes_path(deb_dir):
    return os.path.join(deb_dir, f"ledgra_{DEBIAN_VERSION}_amd64.changes")


def main_address(program):
    """Where main begins: the C library's start-up code (_start, at the entry point) hands its
    address to __libc_start_main in %rdi; found this way in stripped programs too."""
    header = subprocess.run(["readelf", "-h", program], capture_output=True, text=True,
                            check=True).stdout
    entry = int(re.search(r"Entry point address:\s+0x([0-9a-f]+)", header).group(1), 16)
    start = subprocess.run(["objdump", "-d", "--no-show-raw-insn", f"--start-address={entry}",
                            f"--stop-address={entry + 64}", program],
                           capture_output=True, text=True, check=True).stdout
    found = re.search(r"\blea\s+\S+\(%rip\),%rdi\s+# ([0-9a-f]+)", start)
    expect(found, f"{program}: no address of main in its start-up code:\n{start}")
    return int(found.group(1), 16)


def check_hardened(program):
    """hardening-check on a program. It must find PIE, the stack protector, read-only relocations
    and immediate binding. Two of its checks cannot judge this project's programs on Debian 12:
    - "Control flow integrity" looks for the IBT and SHSTK marks, which the linker sets only when
      every object carries them, and Debian 12's C library ships its start-up objects (Scrt1.o,
      crti.o, crtn.o) without them. The protection is seen in the code instead: main, like every
      function compiled with -fcf-protection, begins with an ENDBR64 landing pad.
    - "Fortify Source functions" fails a program whose every call to a fortifiable function has a
      size unknown at compile time, which its manual calls a false alarm. That every compiler call
      had _FORTIFY_SOURCE is checked on the build's commands (check_hardened_commands)."""
    report = run("hardening-check", program).stdout
    verdicts = dict(line.strip().split(": ", 1) for line in report.splitlines()[1:] if ": " in line)
    for name in ("Position Independent Executable", "Stack protected", "Read-only relocations",
                 "Immediate binding"):
        expect(verdicts.get(name, "").startswith("yes"), f"{program}: {name}: {verdicts.get(name)}")
    address = main_address(program)
    first = subprocess.run(["objdump", "-d", "--no-show-raw-insn", f"--start-address={address}",
                            f"--stop-address={address + 4}", program],
                           capture_output=True, text=True, check=True).stdout
    expect(re.search(rf"^\s*{address:x}:\s+endbr64\b", first, re.M),
           f"{program}: main does not begin with endbr64, so no -fcf-protection:\n{first}")
    print(f"{program}: main at {address:#x} begins with endbr64")


def check_hardened_commands(commands, what):
    expect(commands, f"no compiler call in {what}")
    for flag in HARDENING_COMPILE_FLAGS:
        unhardened = [command for command in commands if flag not in command.split()]
        expect(not unhardened,
               f"{len(unhardened)} compiler calls in {what} without {flag}, as {unhardened[:1]}")
    print(f"{len(commands)} compiler calls in {what}, each with {' '.join(HARDENING_COMPILE_FLAGS)}")


def licence_of(copyright_path):
    """The text of the product's licence (License: Ledgra) in a machine-readable copyright file."""
    with open(copyright_path, encoding="utf-8") as file:
        text = file.read()
    body = re.search(r"^License: Ledgra\n((?: .*\n?)+)", text, re.M)
    expect(body, f"no licence text in {copyright_path}")
    return [" " if line == " ." else line[1:] for line in body.group(1).splitlines()]


def validate(deb_dir, licence):
    """The packages as Debian's tools and the ecosystem's validators judge them: lintian on the
    .changes, the source package with both packages (pedantic; errors and warnings fail),
    hardening-check, desktop-file-validate, appstreamcli (pedantic notes are advice) and
    appstream-util, man. And their layout: every file in place, the control fields, the
    homepage, the icons at their sizes, the service file naming the packaged program, the
    binaries stripped, the libraries found by dpkg-shlibdeps, the licence as the
    distribution's."""
    root = tempfile.mkdtemp(prefix="packages-")
    try:
        for package, files in PACKAGE_FILES.items():
            deb = deb_path(deb_dir, package)
            unpack_deb(deb_dir, package, root)
            for name in files:
                expect(os.path.isfile(os.path.join(root, name)), f"{package} lacks /{name}")
            for field, want in (("Version", DEBIAN_VERSION), ("Homepage", HOMEPAGE),
                                ("Section", CONTROL[package]["Section"]),
                                ("Recommends", CONTROL[package]["Recommends"]),
                                ("Multi-Arch", CONTROL[package]["Multi-Arch"])):
                got = control_field(deb, field)
                expect(got == want, f"{package}: {field} is {got!r}, not {want!r}")
        share = os.path.join(root, "usr/share")
        with open(f"{share}/metainfo/{APP_ID}.metainfo.xml", encoding="utf-8") as file:
            urls = re.findall(r'<url type="homepage">([^<]*)</url>', file.read())
        expect(urls == [HOMEPAGE], f"the AppStream metadata's homepage is {urls}, not {HOMEPAGE}")
        with open(licence, encoding="utf-8") as file:
            want_licence = [line.rstrip() or " " for line in file.read().rstrip("\n").splitlines()]
        for package in PACKAGE_FILES:
            got = licence_of(os.path.join(share, f"doc/{package}/copyright"))
            expect(got == want_licence, f"{package}'s copyright does not carry {licence} as it stands")

        # Each validator with the output lines that count as faults: desktop-file-validate's hints
        # and appstreamcli's pedantic notes are advice; man prints warnings yet succeeds.
        checks = [
            (["desktop-file-validate", f"{share}/applications/{APP_ID}.desktop"], r"(error|warning):"),
            (["appstreamcli", "validate", "--pedantic", "--no-net",
              f"{share}/metainfo/{APP_ID}.metainfo.xml"], r"^[EWI]: "),
            # The other validator that software centres and Flathub run; it wants the <url>.
            (["appstream-util", "validate", "--nonet", f"{share}/metainfo/{APP_ID}.metainfo.xml"],
             r"FAILED"),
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
        for package, program in PROGRAMS.items():
            path = os.path.join(root, program)
            sections = subprocess.run(["readelf", "-S", "-W", path], capture_output=True, text=True,
                                      check=True).stdout
            for section in (".symtab", ".debug_info", ".comment"):
                expect(section not in sections, f"/{program} is not stripped: it has {section}")
            depends = control_field(deb_path(deb_dir, package), "Depends")
            for needed in (CONTROL[package]["extra_depends"]
                           + [library_package(name) for name in needed_libraries(path)]):
                expect(re.search(rf"(^|[ ,|]){re.escape(needed)}([ ,]|$)", depends),
                       f"{package} does not depend on {needed}: {depends}")
            check_hardened(path)

        # Errors and warnings fail; info and pedantic tags are shown for the log.
        result = run("lintian", "--pedantic", "--display-info", "--tag-display-limit", "0",
                     changes_path(deb_dir))
        if result.returncode != 0 or re.search(r"^[EW]: ", result.stdout, re.M):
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


def stage_packaged_service(deb_dir, root, services):
    """Unpacks ledgra-progman into ROOT and puts its service file into the bus's service folder
    SERVICES as the package ships it, with its Exec moved into ROOT; gives that program."""
    unpack_deb(deb_dir, "ledgra-progman", root)
    shipped = os.path.join(root, f"usr/share/dbus-1/services/{BUS_NAME}.service")
    shutil.rmtree(services, ignore_errors=True)
    os.makedirs(services)
    with open(shipped, encoding="utf-8") as file:
        text = file.read()
    program = service_exec(shipped)
    expect(program.startswith("/"), f"service Exec {program!r} is not absolute")
    with open(os.path.join(services, f"{BUS_NAME}.service"), "w", encoding="utf-8") as file:
        file.write(text.replace(f"Exec={program}", f"Exec={root}{program}"))
    return root + program


def activated_program(bus_config, home, env=None):
    """The program that a fresh session bus (BUS_CONFIG) runs for the service's name."""
    env = env or {}
    env.update({"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": home})
    result = subprocess.run(["dbus-run-session", f"--config-file={bus_config}", "--",
                             sys.executable, os.path.abspath(__file__), "bus_program", BUS_NAME],
                            env=env, capture_output=True, text=True, timeout=TIMEOUT)
    print(result.stdout + result.stderr)
    expect(result.returncode == 0, "the bus did not start the service")
    return result.stdout.splitlines()[0]


def service(deb_dir, bus_config, services):
    """A private session bus whose only service file is the packaged one starts the packaged
    program."""
    scratch = tempfile.mkdtemp(prefix="service-")
    try:
        program = stage_packaged_service(deb_dir, os.path.join(scratch, "root"), services)
        home = os.path.join(scratch, "home")
        os.mkdir(home)
        got = activated_program(bus_config, home)
        expect(got == program, f"the bus ran {got!r}, not {program}")
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def archive(archive_dir, dist_dir, end_to_end, bus_config, services, deb_dir):
    """The archive holds exactly the distribution folder; unpacked elsewhere, its installer runs a
    full installation and makes the program group through the service of the ledgra-progman
    package, activated by a private session bus from the packaged service file."""
    scratch = tempfile.mkdtemp(prefix="archive-")
    try:
        path = os.path.join(archive_dir, f"Ledgra-{VERSION}-dist.tar.gz")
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

        stage_packaged_service(deb_dir, os.path.join(scratch, "root"), services)
        result = subprocess.run(["dbus-run-session", f"--config-file={bus_config}", "--",
                                 sys.executable, end_to_end, unpacked, "yes_to_program_group"])
        expect(result.returncode == 0, "the archive's installer with the packaged service failed")
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def hardened_build(build_dir, dist_dir):
    """The build of the tests and the archive is hardened: every compiler call it makes, and the
    distribution's two programs (Ledgra.exe expanded as the installer writes it)."""
    with open(os.path.join(build_dir, "compile_commands.json"), encoding="utf-8") as file:
        commands = [entry["command"] for entry in json.load(file)]
    check_hardened_commands(commands, build_dir)
    scratch = tempfile.mkdtemp(prefix="dist-")
    try:
        printer_program = os.path.join(scratch, "Ledgra.exe")
        with open(os.path.join(dist_dir, "Ledgra.exe"), "rb") as compressed, \
                open(printer_program, "wb") as expanded:
            subprocess.run(["msexpand"], stdin=compressed, stdout=expanded, check=True)
        for program in (os.path.join(dist_dir, "install"), printer_program):
            check_hardened(program)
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
        program = activated_program("/usr/share/dbus-1/session.conf", home,
                                    {"XDG_DATA_HOME": os.path.join(prefix, "share")})
        want = os.path.join(prefix, "libexec/ledgra-progman")
        expect(program == want, f"the bus ran {program!r}, not {want}")
    finally:
        shutil.rmtree(home, ignore_errors=True)


# The service's command line: (arguments, exit code, the stream that must hold the text, text).
# Without arguments it needs the bus, which is not there: that it says so shows that the options
# above were answered before the bus was asked for.
COMMAND_LINE_CASES = [
    (["--help"], 0, "stdout", "Usage: "),
    (["-h"], 0, "stdout", "Usage: "),
    (["--version"], 0, "stdout", f"ledgra-progman {VERSION}\n"),
    (["-v"], 0, "stdout", f"ledgra-progman {VERSION}\n"),
    (["--frobnicate"], 2, "stderr", "Unknown option 'frobnicate'"),
    (["--help", "--frobnicate"], 2, "stderr", "Usage: "),
    (["extra"], 2, "stderr", "Unexpected argument 'extra'"),
    ([], 1, "stderr", "no session bus"),
]


def progman_command_line(program):
    """Each row of COMMAND_LINE_CASES, with no session bus to be had."""
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"),
           "DBUS_SESSION_BUS_ADDRESS": "unix:path=/nonexistent/bus"}
    failures = []
    for args, code, stream, text in COMMAND_LINE_CASES:
        result = subprocess.run([program, *args], env=env, capture_output=True, text=True,
                                timeout=TIMEOUT)
        output = {"stdout": result.stdout, "stderr": result.stderr}
        print(f"$ ledgra-progman {' '.join(args)}  -> {result.returncode}")
        if result.returncode != code or text not in output[stream]:
            failures.append(f"{args}: exit {result.returncode} (want {code}), {output}")
        if code == 2 and "Usage: " not in result.stderr:
            failures.append(f"{args}: no usage on the standard error")
    expect(not failures, "\n".join(failures))


def bus_program(name):
    """Inside a session bus: activates NAME and prints the program that owns it."""
    started = bus_call("StartServiceByName", f"string:{name}", "uint32:0")
    expect(started.returncode == 0, f"cannot start {name}: {started.stderr.strip()}")
    owner = bus_call("GetConnectionUnixProcessID", f"string:{name}")
    expect(owner.returncode == 0, f"no owner of {name}: {owner.stderr.strip()}")
    pid = owner.stdout.split()[-1]
    print(os.readlink(f"/proc/{pid}/exe"))


CASES = {"debian_build": debian_build, "validate": validate, "printer": printer, "service": service,
         "archive": archive, "hardened_build": hardened_build, "per_user": per_user,
         "progman_command_line": progman_command_line, "bus_program": bus_program}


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
