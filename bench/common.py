"""What the benchmarks share: the Release build of the test host, a local
page server and the environment of a test host under its own X server and
session bus (from the end-to-end harness, whose page handlers they use)."""

import contextlib
import subprocess
import sys
import tempfile
from pathlib import Path

REPOSITORY = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(REPOSITORY / "tests" / "e2e"))

from harness.pages import start_server, stop_server  # noqa: E402
from harness.services import SessionBus, XServer  # noqa: E402


def build(build_dir):
    """Builds the test host in `build_dir` as a Release build; returns it."""
    cache = build_dir / "CMakeCache.txt"
    if not cache.exists() or "CMAKE_BUILD_TYPE:STRING=Release\n" not in cache.read_text():
        subprocess.run(["cmake", "-S", str(REPOSITORY), "-B", str(build_dir), "-G", "Ninja",
                        "-DCMAKE_BUILD_TYPE=Release"], check=True, stdout=sys.stderr)
    subprocess.run(["cmake", "--build", str(build_dir), "--target", "quendal-test-host"], check=True,
                   stdout=sys.stderr)
    return build_dir / "quendal-test-host"


class BenchPlace:
    """A scratch folder, an X server and a session bus of their own, and a
    page server with `handler` on 127.0.0.1; `environment` gives a test
    host the environment to show `path` of that server."""

    def __init__(self, scratch, handler):
        self.scratch = scratch
        self.x_server = XServer(scratch / "xvfb.log")
        self.bus = SessionBus(scratch / "session-bus.log")
        self.server = start_server(handler)

    def url(self, path):
        return f"http://127.0.0.1:{self.server.server_address[1]}{path}"

    def environment(self, path, data_home="data-home", automation=True):
        runtime = self.scratch / "runtime"
        runtime.mkdir(mode=0o700, exist_ok=True)
        (self.scratch / "home").mkdir(exist_ok=True)
        env = {
            "PATH": "/usr/local/bin:/usr/bin:/bin",
            "LANG": "C.UTF-8",
            "HOME": str(self.scratch / "home"),
            "XDG_DATA_HOME": str(self.scratch / data_home),
            "XDG_RUNTIME_DIR": str(runtime),
            "DISPLAY": self.x_server.display,
            "DBUS_SESSION_BUS_ADDRESS": self.bus.address,
            "NO_AT_BRIDGE": "1",
            "QUENDAL_TEST_START_URL": self.url(path),
        }
        if automation:
            env["VEYRA_WEBVIEW_AUTOMATION"] = "true"
        return env

    def stop(self):
        stop_server(self.server)
        self.bus.stop()
        self.x_server.stop()


@contextlib.contextmanager
def bench_place(prefix, handler):
    """A BenchPlace in a temporary folder, for the length of a with-block."""
    with tempfile.TemporaryDirectory(prefix=prefix) as scratch:
        place = BenchPlace(Path(scratch), handler)
        try:
            yield place
        finally:
            place.stop()
