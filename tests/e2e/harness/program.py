"""Starting the program: directly as a subprocess, or through WebKitWebDriver
as a WebDriver session."""

import http.client
import socket
import subprocess
from pathlib import Path

from selenium import webdriver
from selenium.common.exceptions import WebDriverException
from selenium.webdriver.remote.remote_connection import RemoteConnection
from selenium.webdriver.webkitgtk.options import Options

from harness import xwindows
from harness.processes import children_of, executable_of, group_members, is_running, stop_process_group
from harness.waiting import DEFAULT_TIMEOUT, wait_for, wait_for_exit, wait_until

WEBDRIVER = "/usr/bin/WebKitWebDriver"
# The name the program gives its automation sessions; WebKitWebDriver only
# accepts a session whose browser reports the requested browserName.
BROWSER_NAME = "veyra-webview"
# No WebDriver command may hang a test: every HTTP exchange with the driver
# fails after this many seconds.
WEBDRIVER_HTTP_TIMEOUT = 60


class ProgramProcess:
    """The program started directly. Its standard output and error go to files
    (never pipes: the web engine's helper processes inherit the descriptors
    and may hold a pipe open after the program itself has ended)."""

    def __init__(self, command, env, output_dir, cwd=None, stdin=subprocess.DEVNULL):
        self.env = env
        output_dir = Path(output_dir)
        output_dir.mkdir(parents=True, exist_ok=True)
        index = len(list(output_dir.glob("stdout-*")))
        self.stdout_path = output_dir / f"stdout-{index}"
        self.stderr_path = output_dir / f"stderr-{index}"
        with open(self.stdout_path, "wb") as stdout, open(self.stderr_path, "wb") as stderr:
            self.process = subprocess.Popen(command, env=env, cwd=cwd, stdin=stdin, stdout=stdout, stderr=stderr,
                                            start_new_session=True)
        self.pid = self.process.pid

    @property
    def stdout(self):
        return self.stdout_path.read_text(errors="replace")

    @property
    def stderr(self):
        return self.stderr_path.read_text(errors="replace")

    def window(self, timeout=DEFAULT_TIMEOUT):
        """The program's one top-level window, once it is visible."""
        return xwindows.wait_for_window(self.env, pid=self.pid, timeout=timeout, process=self.process)

    def request_close(self):
        xwindows.send_close_request(self.env, self.window())

    def wait(self, timeout=DEFAULT_TIMEOUT):
        """Waits for the program to end and returns its exit status."""
        return wait_for_exit(self.process, timeout, f"the program (pid {self.pid}) to exit")

    def is_running(self):
        return self.process.poll() is None

    def stop(self):
        stop_process_group(self.process)


def _free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def _webdriver_ready(port):
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=2)
    try:
        connection.request("GET", "/status")
        return connection.getresponse().status == 200
    except OSError:
        return False
    finally:
        connection.close()


class DriverSession:
    """WebKitWebDriver and, once `start` succeeds, a WebDriver session with the
    program that WebKitWebDriver launched."""

    def __init__(self, binary, env, log_path, wrapper=()):
        """`wrapper` is a command that WebKitWebDriver (and so the program)
        runs under: its arguments come before WebKitWebDriver's."""
        self.binary = str(binary)
        self.env = env
        self.driver = None
        self._log = open(log_path, "ab")
        self.webdriver_process = None
        # Another process may take the probed port before WebKitWebDriver
        # binds it; a second try with a new port settles that.
        for _ in range(3):
            port = _free_port()
            process = subprocess.Popen([*wrapper, WEBDRIVER, f"--port={port}"], env=env, stdin=subprocess.DEVNULL,
                                       stdout=self._log, stderr=self._log, start_new_session=True)
            self.webdriver_process = process
            try:
                wait_until(lambda: process.poll() is not None or _webdriver_ready(port), DEFAULT_TIMEOUT,
                           "WebKitWebDriver to answer /status")
            except AssertionError:
                stop_process_group(process)
                raise
            if process.poll() is None:
                self.port = port
                return
        raise AssertionError("WebKitWebDriver did not start on a free port")

    def start(self):
        """Creates the WebDriver session; WebKitWebDriver launches the
        program. Raises the WebDriver error when the session is refused."""
        options = Options()
        options.binary_location = self.binary
        options.set_capability("browserName", BROWSER_NAME)
        RemoteConnection.set_timeout(WEBDRIVER_HTTP_TIMEOUT)
        self.driver = webdriver.Remote(command_executor=f"http://127.0.0.1:{self.port}", options=options)
        self._wait_for_start_page()
        return self.driver

    def probe(self, script, *arguments):
        """Runs a script for a polling wait: while a document is being
        replaced, the engine drops scripts running in the old one, which
        counts as "not yet" (None) rather than as a failure."""
        try:
            return self.driver.execute_script(script, *arguments)
        except WebDriverException:
            return None

    def _wait_for_start_page(self):
        # The start address cannot load on a machine without network: the
        # program then replaces the failed load with its offline page (and
        # the engine, for other failures, with its own error page). A
        # navigation that a test starts before that happens can be swept away
        # by it, so every session first waits for the start page to settle.
        # The engine's blank placeholder document has an empty body; any
        # real page (the offline and error pages included) has something in
        # it.
        wait_until(lambda: self.probe(
            "return document.readyState === 'complete' && document.body !== null"
            " && (document.body.children.length > 0 || document.body.innerText !== '')"),
            DEFAULT_TIMEOUT, "the start page to finish loading")

    def open(self, url):
        """Navigates the web view to `url` and waits until its document is
        there and loaded."""
        self.driver.get(url)
        wait_until(lambda: self.probe(
            "return location.href === arguments[0] && document.readyState === 'complete'", url),
            DEFAULT_TIMEOUT, f"the web view to show {url}")

    def program_pids(self):
        """The running program processes that WebKitWebDriver launched."""
        binary = str(Path(self.binary).resolve())
        return [pid for pid in children_of(self.webdriver_process.pid)
                if executable_of(pid) == binary and is_running(pid)]

    def program_pid(self):
        pids = wait_until(lambda: self.program_pids(), DEFAULT_TIMEOUT, "the program launched by WebKitWebDriver")
        assert len(pids) == 1, f"WebKitWebDriver runs {len(pids)} instances of the program"
        return pids[0]

    def window(self):
        return xwindows.wait_for_window(self.env, pid=self.program_pid())

    def close_window(self):
        """Closes the program's window as the window manager would and waits
        until the program has ended. Its exit status is WebKitWebDriver's to
        collect, not ours."""
        pid = self.program_pid()
        xwindows.send_close_request(self.env, xwindows.wait_for_window(self.env, pid=pid))
        wait_until(lambda: not is_running(pid), DEFAULT_TIMEOUT, f"the program (pid {pid}) to exit after the close")
        # The web engine's helper processes (in WebKitWebDriver's process
        # group, like the program) write what they still hold, local storage
        # among it, when they see the program gone, and then end by
        # themselves. Stopping the group before that would lose the data.
        driver_pid = self.webdriver_process.pid
        wait_for(lambda: group_members(driver_pid), [driver_pid], DEFAULT_TIMEOUT,
                 "the members of WebKitWebDriver's process group once the program ended")

    def stop(self):
        if self.driver is not None:
            try:
                self.driver.quit()
            except Exception:
                # The program may already be gone (closed by the test), or
                # WebKitWebDriver itself (it ends with the session bus it
                # uses); the process group is stopped below either way.
                pass
            self.driver = None
        stop_process_group(self.webdriver_process)
        self._log.close()
