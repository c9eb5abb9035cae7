"""An X server with a window manager, for what only a window manager does:
maximizing, minimizing, full screen, focus and frames. The shared X server of
the tests has none (windows there are exactly where and as large as the
program asks), so these tests get an Xvfb of their own with openbox on it."""

import os
import subprocess

from Xlib import display as xdisplay

from harness.processes import stop_process_group
from harness.services import XServer
from harness.waiting import wait_until

STARTUP_TIMEOUT = 20


class ManagedXServer:
    """Xvfb and openbox on it, stopped together."""

    def __init__(self, log_dir):
        self.x_server = XServer(log_dir / "managed-xvfb.log")
        self.display = self.x_server.display
        self._log = open(log_dir / "openbox.log", "wb")
        env = dict(os.environ, DISPLAY=self.display)
        env.pop("WAYLAND_DISPLAY", None)
        self.process = subprocess.Popen(["openbox", "--sm-disable"], env=env, stdin=subprocess.DEVNULL,
                                        stdout=self._log, stderr=self._log, start_new_session=True)
        try:
            wait_until(self._managing, STARTUP_TIMEOUT, "openbox to manage the screen")
        except AssertionError:
            self.stop()
            raise

    def _managing(self):
        if self.process.poll() is not None:
            raise AssertionError(f"openbox ended with status {self.process.returncode}")
        # A window manager that follows the desktop conventions announces
        # itself on the root window.
        connection = xdisplay.Display(self.display)
        try:
            root = connection.screen().root
            check = root.get_full_property(connection.intern_atom("_NET_SUPPORTING_WM_CHECK"), 0)
            return check is not None
        finally:
            connection.close()

    def program_env(self, env):
        return dict(env, DISPLAY=self.display)

    def stop(self):
        stop_process_group(self.process)
        self._log.close()
        self.x_server.stop()
