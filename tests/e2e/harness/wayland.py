"""A Wayland compositor for the end-to-end tests: weston with its headless
backend (no screen, no GPU, no input devices), in a runtime directory of its
own, so that parallel runs on one machine never share a socket.

The compositor runs weston's desktop shell, which places, moves, resizes,
maximizes and fullscreens windows as a desktop would; its panel and on-screen
keyboard are switched off. A program joins it through `program_env`: the
absolute socket path as WAYLAND_DISPLAY and GDK_BACKEND=wayland, with DISPLAY
removed so that nothing can fall back to an X server.

The headless backend offers no seat: the toolkit says so on standard error
("gdk_seat_get_keyboard: assertion 'GDK_IS_SEAT (seat)' failed"), and input
reaches pages only through WebDriver, which synthesizes it inside the web
engine. Windows are found through the program's own Wayland protocol log
(WAYLAND_DEBUG=client, see `toplevels_in_protocol_log`), since the compositor
has no interface that lists them.
"""

import os
import re
import subprocess
import tempfile
from pathlib import Path

from harness.processes import stop_process_group
from harness.waiting import wait_until

WESTON = "weston"
STARTUP_TIMEOUT = 20
SOCKET_NAME = "wayland-quendal"
WESTON_INI = """\
[core]
idle-time=0
require-input=false

[shell]
panel-position=none
background-color=0xff303030
animation=none
close-animation=none
startup-animation=none
focus-animation=none

[input-method]
path=
"""


class WestonHeadless:
    """weston --backend=headless-backend.so, stopped with its process group
    (the shell's helper clients included)."""

    def __init__(self, log_path, width=1920, height=1080):
        self.runtime_dir = Path(tempfile.mkdtemp(prefix="weston-runtime-"))
        self.runtime_dir.chmod(0o700)
        config = self.runtime_dir / "weston.ini"
        config.write_text(WESTON_INI)
        self.socket = self.runtime_dir / SOCKET_NAME
        self.log_path = Path(log_path)
        env = {
            "PATH": os.environ.get("PATH", "/usr/local/bin:/usr/bin:/bin"),
            "XDG_RUNTIME_DIR": str(self.runtime_dir),
            "HOME": str(self.runtime_dir),
        }
        self._output = open(self.log_path.with_suffix(".out"), "wb")
        self.process = subprocess.Popen(
            [WESTON, "--backend=headless-backend.so", f"--socket={SOCKET_NAME}", f"--width={width}",
             f"--height={height}", f"--config={config}", f"--log={self.log_path}"],
            env=env, stdin=subprocess.DEVNULL, stdout=self._output, stderr=self._output,
            start_new_session=True)
        try:
            wait_until(self._ready, STARTUP_TIMEOUT, "weston to listen on its socket")
        except AssertionError:
            self.stop()
            raise

    def _ready(self):
        if self.process.poll() is not None:
            raise AssertionError(f"weston ended with status {self.process.returncode}: {self.log()[-2000:]}")
        # The socket exists once weston listens; a client that connects
        # before the shell has loaded waits for the compositor's first
        # dispatch, by which time the shell is there.
        return self.socket.is_socket()

    def log(self):
        try:
            return self.log_path.read_text(errors="replace")
        except FileNotFoundError:
            return ""

    def program_env(self, env):
        """`env` changed to put a program on this compositor."""
        changed = {key: value for key, value in env.items() if key != "DISPLAY"}
        changed["WAYLAND_DISPLAY"] = str(self.socket)
        changed["GDK_BACKEND"] = "wayland"
        return changed

    def stop(self):
        stop_process_group(self.process)
        self._output.close()
        for entry in self.runtime_dir.iterdir():
            entry.unlink()
        self.runtime_dir.rmdir()


# Lines of the Wayland client protocol log (WAYLAND_DEBUG=client) that tell
# what a toplevel window announced: `xdg_toplevel@12.set_title("Quendal")`.
_TOPLEVEL_REQUEST = re.compile(r'-> xdg_toplevel@(\d+)\.(set_title|set_app_id)\("((?:[^"\\]|\\.)*)"\)')


def toplevels_in_protocol_log(text):
    """The toplevels a client created, from its WAYLAND_DEBUG=client log:
    {object id: {"set_title": title, "set_app_id": app id}} (last values)."""
    toplevels = {}
    for match in _TOPLEVEL_REQUEST.finditer(text):
        toplevels.setdefault(match.group(1), {})[match.group(2)] = match.group(3)
    return toplevels
