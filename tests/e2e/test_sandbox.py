"""The web engine's sandbox: the page process of the main web view runs in a
mount namespace of its own, without the user's home directory or cache
directory and with a cache directory of the program's own, while pages on
127.0.0.1 load and the bridge answers, under X11 and under Wayland. Where the
sandbox cannot start, the program says why on standard error and shows its
pages unconfined."""

import json
import os
from pathlib import Path
from urllib.parse import urlencode

import pytest

from harness.processes import web_processes
from harness.waiting import wait_until

ECHO = {"said": "from a confined page"}
IDENTIFIER = "de.quendal.lumo"


def mount_namespace(pid):
    return os.readlink(f"/proc/{pid}/ns/mnt")


def echo_answer(session, pages):
    """Opens a page that calls the test host's echo command and returns its
    answer as the page shows it."""
    session.open(pages.url("/invoke?" + urlencode({"command": "plugin:test|echo", "args": json.dumps(ECHO)})))
    text = wait_until(lambda: session.probe("return document.getElementById('answer').textContent"),
                      what="the page's echo answer")
    return json.loads(text)


def mount_options(pid, path):
    """The options of the mount at `path` in the process's mount namespace
    (the last one there, which is what the process sees)."""
    options = [line.split()[5] for line in Path(f"/proc/{pid}/mountinfo").read_text().splitlines()
               if line.split()[4] == str(path)]
    return options[-1].split(",") if options else None


def environment_of(pid):
    entries = Path(f"/proc/{pid}/environ").read_bytes().decode().split("\0")
    return dict(entry.split("=", 1) for entry in entries if "=" in entry)


# The user's cache directory where it is by default, and where XDG_CACHE_HOME
# puts it (outside the home directory); one under each display.
@pytest.mark.parametrize("display, cache_home_variable", [("x11", False), ("wayland", True)],
                         ids=["x11-default-cache", "wayland-xdg-cache-home"])
def test_the_page_process_runs_without_the_users_files(display, cache_home_variable, request, app_env, home,
                                                       tmp_path, pages, launch_test_host):
    env = request.getfixturevalue("wayland_env") if display == "wayland" else app_env
    user_cache = tmp_path / "user-cache" if cache_home_variable else home / ".cache"
    if cache_home_variable:
        env = dict(env, XDG_CACHE_HOME=str(user_cache))
    # Present before the start, as the caches of other programs are.
    for folder in ("fontconfig", "gstreamer-1.0"):
        (user_cache / folder).mkdir(parents=True)
    markers = [home / "marker", user_cache / "marker", user_cache / "fontconfig" / "marker"]
    for marker in markers:
        marker.write_text("the user's own")
    session = launch_test_host(pages.url("/plain?name=confined"), env=env)
    assert session.driver.find_element("id", "name").text == "confined"
    assert echo_answer(session, pages) == {"ok": ECHO}

    program = session.program_pid()
    [page_process] = wait_until(lambda: web_processes(program), what="the page process")
    assert mount_namespace(page_process) != mount_namespace(program)
    for marker in markers:
        # The same path, seen from each process's own root.
        assert os.path.exists(f"/proc/{program}/root{marker}")
        # The sandbox's /tmp is its own: what the page process writes there
        # (GLib's settings folder under HOME) stays in the sandbox.
        assert not os.path.exists(f"/proc/{page_process}/root{marker}"), marker
    # The page process caches fonts, shaders and media plugins in the
    # program's own cache directory, which it may write.
    program_cache = Path(env["XDG_DATA_HOME"]) / IDENTIFIER / "cache"
    assert environment_of(page_process)["XDG_CACHE_HOME"] == str(program_cache)
    assert "rw" in (mount_options(page_process, program_cache) or [])


@pytest.mark.skipif(os.geteuid() != 0, reason="replacing the sandbox launcher needs a private mount namespace")
def test_without_a_working_sandbox_the_program_says_why_and_shows_its_pages(tmp_path, pages, launch_test_host):
    # The engine starts its launcher from this fixed path; this stand-in
    # refuses as the real one does where user namespaces are not allowed.
    stand_in = tmp_path / "bwrap"
    stand_in.write_text("#!/bin/sh\necho 'bwrap: No permissions to creating new namespace' >&2\nexit 1\n")
    stand_in.chmod(0o755)
    private_launcher = ["unshare", "--mount", "--propagation", "private", "sh", "-c",
                        'mount --bind "$0" /usr/bin/bwrap && exec "$@"', str(stand_in)]
    session = launch_test_host(pages.url("/plain?name=unconfined"), wrapper=private_launcher)
    assert echo_answer(session, pages) == {"ok": ECHO}

    program = session.program_pid()
    [page_process] = wait_until(lambda: web_processes(program), what="the page process")
    assert mount_namespace(page_process) == mount_namespace(program)
    lines = (tmp_path / "webdriver-host.log").read_text(errors="replace").splitlines()
    assert lines.count("the web process sandbox cannot start, so web pages run without it: /usr/bin/bwrap "
                       "cannot make the sandbox's namespaces: bwrap: No permissions to creating new namespace") == 1
