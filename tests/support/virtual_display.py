"""A private X server for end-to-end tests: Xvfb on a display number it picks itself (-displayfd),
so parallel tests never collide."""

import os
import subprocess

import process_group


def start_xvfb(width=640, height=480):
    """Starts Xvfb and gives (process, display name such as ":5"); the name is empty if it failed.
    Stop it with process_group.stop().

    -noreset: by default the server resets when its last client leaves, and refuses connections
    meanwhile; a short-lived query ending just as the program under test connects would then leave
    that program without a display."""
    read_end, write_end = os.pipe()
    process = process_group.start(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24", "-nolisten",
         "tcp", "-noreset"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as pipe:
        number = pipe.readline().strip()
    return process, ":" + number if number else ""
