"""Getting back on its feet: the page comes back after the web engine's page
process ends, a crash loop ends on a small error page instead, and a start
without network shows a calm offline page instead of the engine's error
text."""

import os
import queue
import signal
import subprocess

import pytest

from harness.pages import reporting_page_handler, serving
from harness.processes import is_running, web_processes
from harness.program import DriverSession
from harness.waiting import assert_holds, wait_for, wait_until

CRASH_LINE = "the web process of web view `main` ended: crashed; "

# The page of the crash test reports each of its loads to the server: what
# local storage held when it loaded, and what a bridge call answered. The
# web engine's WebDriver ends its session when the page process ends, so the
# test watches the page through these reports instead.
REPORTING_PAGE = b"""<!doctype html><html><head><meta charset="utf-8"><title>reporting</title></head>
<body><p>reporting</p><script>
const kept = localStorage.getItem('kept');
localStorage.setItem('kept', 'stored before the end');
const report = (state) => fetch('/report', { method: 'POST', body: JSON.stringify(state) });
window.__VEYRA_INTERNALS__.invoke('plugin:test|echo', { said: 'hello' })
  .then((value) => report({ kept, echo: value }), (error) => report({ kept, error: String(error) }));
</script></body></html>"""


@pytest.fixture
def reporting_page():
    with serving(reporting_page_handler(REPORTING_PAGE)) as server:
        yield server


def next_report(server, what):
    try:
        return server.reports.get(timeout=30)
    except queue.Empty:
        raise AssertionError(f"no report from the page: {what}") from None


def end_web_processes(program_pid, sig):
    pids = wait_until(lambda: web_processes(program_pid), what="a web process")
    for pid in pids:
        os.kill(pid, sig)
    wait_until(lambda: not any(is_running(pid) for pid in pids), what="the web processes to end")


def crash_lines(program):
    return [line for line in program.stderr.splitlines() if line.startswith(CRASH_LINE)]


def test_the_page_comes_back_after_its_process_ends_and_a_loop_ends_on_an_error_page(
        launch_app, app_env, build_dir, reporting_page):
    start = f"http://127.0.0.1:{reporting_page.server_address[1]}/reporting"
    program = launch_app(env=dict(app_env, QUENDAL_TEST_START_URL=start),
                         command=[str(build_dir / "quendal-test-host")])
    hello = {"said": "hello"}
    assert next_report(reporting_page, "first load") == {"kept": None, "echo": hello}

    # The script engine swallows a segmentation fault sent from outside;
    # an abort and a kill end the process. The page comes back with its
    # stored data, and its bridge answers again (new scripts, same key).
    end_web_processes(program.pid, signal.SIGABRT)
    assert next_report(reporting_page, "after the first end") == {"kept": "stored before the end", "echo": hello}
    assert crash_lines(program) == [CRASH_LINE + "reloading " + start]

    # Two more ends within thirty seconds make a loop: the error page stands
    # in for the page at its address, and nothing reloads it.
    end_web_processes(program.pid, signal.SIGKILL)
    assert next_report(reporting_page, "after the second end")["echo"] == hello
    end_web_processes(program.pid, signal.SIGKILL)
    wait_for(lambda: len(crash_lines(program)), 3, what="the third line about an end")
    assert crash_lines(program)[2] == (CRASH_LINE + "it ended 3 times within 30 s, showing the error page for "
                                       + start)
    assert_holds(lambda: reporting_page.reports.empty(), 2.0, "no reload of the page")

    # The error page's button has the focus: Return presses it, and it
    # loads the address again.
    window = program.window()
    subprocess.run(["xdotool", "windowfocus", "--sync", str(window)], env=program.env, check=True, timeout=10)
    wait_until(lambda: subprocess.run(["xdotool", "key", "Return"], env=program.env, timeout=10).returncode == 0
               and not reporting_page.reports.empty(), what="the error page's button to reload the page")
    assert next_report(reporting_page, "after the button") == {"kept": "stored before the end", "echo": hello}
    assert len(crash_lines(program)) == 3


def test_a_start_without_network_shows_the_offline_page(tmp_path, app_env, app_binary):
    # This machine has no network: the maker's address cannot be resolved.
    log_path = tmp_path / "product.log"
    session = DriverSession(app_binary, dict(app_env, VEYRA_WEBVIEW_AUTOMATION="true"), log_path)
    try:
        driver = session.start()
        state = session.probe(
            "return {href: location.href, heading: document.querySelector('h1').textContent,"
            " name: document.querySelector('.app').textContent,"
            " button: document.getElementById('retry').textContent,"
            " icon: document.querySelector('img').naturalWidth,"
            " text: document.body.innerText}")
        assert state["heading"] == "You are offline"
        assert state["name"] == "Quendal"
        assert state["button"] == "Try again"
        assert state["icon"] > 0
        assert "Error resolving" not in state["text"]
        start = state["href"]
        assert start.startswith("https://")

        # "Try again" loads the start address again; still offline, the same
        # page comes back in a new document.
        driver.execute_script("window.markedBeforeTheEnd = true; document.getElementById('retry').click()")
        wait_until(lambda: session.probe(
            "return location.href === arguments[0] && document.readyState === 'complete'"
            " && window.markedBeforeTheEnd !== true && document.getElementById('retry') !== null", start),
            what="the offline page after trying again")
    finally:
        session.stop()
