"""Fixtures of the end-to-end tests.

The tests bring everything they need: a virtual X server, a private session
bus without any activatable service, and a local page server, all shared by
the whole run; each test gets its own home and data directories, and every
program, WebKitWebDriver and helper service it starts is stopped with its
whole process group when the test ends.

The binaries come from the build directory named by QUENDAL_BUILD_DIR
(default: build/ at the top of the repository).
"""

import os
import subprocess
from pathlib import Path

import pytest

from harness.pages import PageServer
from harness.processes import stop_process_group
from harness.program import DriverSession, ProgramProcess
from harness.services import SessionBus, XServer, read_line
from harness.waiting import DEFAULT_TIMEOUT, wait_until
from harness.wayland import WestonHeadless

REPOSITORY = Path(__file__).resolve().parents[2]
PORTAL_SCRIPT = Path(__file__).resolve().parent / "harness" / "fake_portal.py"


def pytest_configure(config):
    # Selenium's own WebKitGTK capabilities still carry the pre-W3C
    # "platform" key; the warning about it is Selenium's, not ours.
    config.addinivalue_line("filterwarnings", "ignore:platform is not a w3c capability:DeprecationWarning")


@pytest.fixture(scope="session")
def build_dir():
    directory = Path(os.environ.get("QUENDAL_BUILD_DIR", REPOSITORY / "build")).resolve()
    for name in ("quendal-app", "quendal-test-host"):
        if not os.access(directory / name, os.X_OK):
            pytest.fail(f"{directory / name} is missing: build first, or set QUENDAL_BUILD_DIR", pytrace=False)
    return directory


@pytest.fixture(scope="session")
def app_binary(build_dir):
    return build_dir / "quendal-app"


@pytest.fixture(scope="session")
def logs_dir(tmp_path_factory):
    return tmp_path_factory.mktemp("service-logs")


@pytest.fixture(scope="session")
def x_server(logs_dir):
    server = XServer(logs_dir / "xvfb.log")
    yield server
    server.stop()


@pytest.fixture(scope="session")
def wayland_compositor(logs_dir):
    """weston's headless backend with its desktop shell, for the tests that
    run the program under Wayland (see wayland_env)."""
    compositor = WestonHeadless(logs_dir / "weston.log")
    yield compositor
    compositor.stop()


@pytest.fixture(scope="session")
def session_bus(logs_dir):
    bus = SessionBus(logs_dir / "session-bus.log")
    yield bus
    bus.stop()


@pytest.fixture(scope="session")
def pages():
    server = PageServer()
    yield server
    server.stop()


@pytest.fixture
def home(tmp_path):
    directory = tmp_path / "home"
    directory.mkdir()
    return directory


@pytest.fixture
def app_env(tmp_path, home, x_server, session_bus):
    """The environment of a program started by this test: built from scratch,
    so that nothing of the machine running the tests (its display, its bus,
    its home) leaks in. Tests change it as they need."""
    runtime = tmp_path / "runtime"
    runtime.mkdir(mode=0o700)
    return {
        "PATH": "/usr/local/bin:/usr/bin:/bin",
        "LANG": "C.UTF-8",
        "HOME": str(home),
        "XDG_DATA_HOME": str(tmp_path / "data-home"),
        "XDG_RUNTIME_DIR": str(runtime),
        "DISPLAY": x_server.display,
        "DBUS_SESSION_BUS_ADDRESS": session_bus.address,
        # The toolkit's accessibility bridge would look for a bus that this
        # private session bus does not offer and say so on standard error.
        "NO_AT_BRIDGE": "1",
    }


@pytest.fixture
def wayland_env(app_env, wayland_compositor):
    """This test's environment, put on the Wayland compositor instead of the
    X server (no DISPLAY, GDK_BACKEND=wayland). Pass it as `env` to
    launch_app, launch_driver or launch_test_host."""
    return wayland_compositor.program_env(app_env)


@pytest.fixture
def launch_app(tmp_path, app_env, app_binary):
    """Starts the program directly: launch_app(env=None, command=None, cwd=None).
    `command` replaces the plain binary (for a wrapper around it)."""
    started = []

    def launch(env=None, command=None, cwd=None):
        program = ProgramProcess(command or [str(app_binary)], env if env is not None else app_env,
                                 tmp_path / "program-output", cwd=cwd)
        started.append(program)
        return program

    yield launch
    for program in started:
        program.stop()


@pytest.fixture
def launch_driver(tmp_path, app_env, app_binary):
    """Starts the program through WebKitWebDriver and returns the session:
    launch_driver(env=None, start=True). Without `env` the program gets this
    test's environment with VEYRA_WEBVIEW_AUTOMATION=true; a given `env` is
    used as it is, so calling again with the same one restarts the program on
    the same data. start=False gives the session unstarted, for a test that
    expects the start to fail."""
    sessions = []

    def launch(env=None, start=True):
        if env is None:
            env = dict(app_env, VEYRA_WEBVIEW_AUTOMATION="true")
        session = DriverSession(app_binary, env, tmp_path / "webdriver.log")
        sessions.append(session)
        if start:
            session.start()
        return session

    yield launch
    for session in sessions:
        session.stop()


@pytest.fixture
def launch_test_host(tmp_path, app_env, build_dir):
    """The test host through WebKitWebDriver, started at the given address
    (launch_test_host(url, env=None, wrapper=()); `env` replaces this test's
    environment, as wayland_env does; `wrapper` is a command that
    WebKitWebDriver and the host run under): its main web view's window origin is that
    address's origin, it grants the "test" command family to local content
    and to http://127.0.0.1 pages, and its window has keyboard zoom on."""
    sessions = []

    def launch(url, env=None, wrapper=()):
        env = dict(env if env is not None else app_env, VEYRA_WEBVIEW_AUTOMATION="true",
                   QUENDAL_TEST_START_URL=url)
        session = DriverSession(build_dir / "quendal-test-host", env, tmp_path / "webdriver-host.log",
                                wrapper)
        sessions.append(session)
        session.start()
        wait_until(lambda: session.probe("return location.href === arguments[0]", url),
                   what=f"the test host to show {url}")
        return session

    yield launch
    for session in sessions:
        session.stop()


@pytest.fixture
def private_bus(tmp_path):
    """A session bus of this test's own, for a service that only this test
    may see."""
    bus = SessionBus(tmp_path / "private-bus.log")
    yield bus
    bus.stop()


class FakePortal:
    """The fake settings portal (harness/fake_portal.py) on a given bus."""

    def __init__(self, bus_address, color_scheme, wrapping, log_path):
        env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=bus_address)
        self._log = open(log_path, "wb")
        self.process = subprocess.Popen(
            ["/usr/bin/python3", str(PORTAL_SCRIPT), str(color_scheme), str(wrapping)], env=env,
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=self._log, text=True, start_new_session=True)
        self._expect("ready")

    def _expect(self, line):
        answer = read_line(self.process.stdout.fileno(), DEFAULT_TIMEOUT, f"the fake portal to say {line!r}")
        assert answer == line, f"the fake portal said {answer!r} instead of {line!r}"

    def change_color_scheme(self, value):
        """Stores the value and emits SettingChanged with it."""
        self.process.stdin.write(f"set {value}\n")
        self.process.stdin.flush()
        self._expect(f"sent {value}")

    def stop(self):
        stop_process_group(self.process)
        self.process.stdin.close()
        self.process.stdout.close()
        self._log.close()


@pytest.fixture
def start_portal(tmp_path, private_bus):
    """start_portal(color_scheme, wrapping=1): the fake settings portal on
    this test's private bus, answering Read with `color_scheme` inside
    `wrapping` variants."""
    portals = []

    def start(color_scheme, wrapping=1):
        portal = FakePortal(private_bus.address, color_scheme, wrapping, tmp_path / f"portal-{len(portals)}.log")
        portals.append(portal)
        return portal

    yield start
    for portal in portals:
        portal.stop()
