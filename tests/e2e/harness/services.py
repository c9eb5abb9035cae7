"""The services every end-to-end test runs against: a virtual X server and a
private session bus. Both are started once per test session (the theme tests
start extra buses of their own) and stopped at its end."""

import os
import select
import subprocess
import time
from pathlib import Path

from harness.processes import stop_process_group

E2E_DIR = Path(__file__).resolve().parent.parent
BUS_CONFIG = E2E_DIR / "session-bus.conf"
STARTUP_TIMEOUT = 20


def read_line(descriptor, timeout, what):
    """Reads one line from a raw descriptor, failing after `timeout` seconds."""
    deadline = time.monotonic() + timeout
    data = b""
    while not data.endswith(b"\n"):
        remaining = deadline - time.monotonic()
        if remaining <= 0:
            raise AssertionError(f"timed out after {timeout} s waiting for {what}")
        ready, _, _ = select.select([descriptor], [], [], remaining)
        if not ready:
            continue
        chunk = os.read(descriptor, 256)
        if not chunk:
            raise AssertionError(f"{what}: the process closed its output before answering")
        data += chunk
    return data.decode().strip()


class XServer:
    """Xvfb on a display number of its own choosing (-displayfd), so that
    parallel runs on one machine never collide."""

    def __init__(self, log_path):
        read_end, write_end = os.pipe()
        self._log = open(log_path, "wb")
        try:
            self.process = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp", "-noreset",
                 "-screen", "0", "1920x1080x24"],
                pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=self._log, stderr=self._log,
                start_new_session=True)
        finally:
            os.close(write_end)
        try:
            number = read_line(read_end, STARTUP_TIMEOUT, "Xvfb to report its display number")
        except AssertionError:
            self.stop()
            raise
        finally:
            os.close(read_end)
        self.display = f":{number}"

    def stop(self):
        stop_process_group(self.process)
        self._log.close()


class SessionBus:
    """A dbus-daemon with the tests' own configuration (no service
    directories, so nothing is activated behind a test's back)."""

    def __init__(self, log_path):
        self._log = open(log_path, "wb")
        self.process = subprocess.Popen(
            ["dbus-daemon", "--nofork", f"--config-file={BUS_CONFIG}", "--print-address=1"],
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=self._log, start_new_session=True)
        try:
            self.address = read_line(self.process.stdout.fileno(), STARTUP_TIMEOUT,
                                      "dbus-daemon to print its address")
        except AssertionError:
            self.stop()
            raise

    def stop(self):
        stop_process_group(self.process)
        self.process.stdout.close()
        self._log.close()
