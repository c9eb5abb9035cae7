"""The web engine's sandbox: the page process of the main web view runs in a
mount namespace of its own, without the user's home directory, while pages
on 127.0.0.1 load and the bridge answers, under X11 and under Wayland. Where
the sandbox cannot start, the program says why on standard error and shows
its pages unconfined."""

import json
import os
from urllib.parse import urlencode

import pytest

from harness.processes import web_processes
from harness.waiting import wait_until

ECHO = {"said": "from a confined page"}


def mount_namespace(pid):
    return os.readlink(f"/proc/{pid}/ns/mnt")


def echo_answer(session, pages):
    """Opens a page that calls the test host's echo command and returns its
    answer as the page shows it."""
    session.open(pages.url("/invoke?" + urlencode({"command": "plugin:test|echo", "args": json.dumps(ECHO)})))
    text = wait_until(lambda: session.probe("return document.getElementById('answer').textContent"),
                      what="the page's echo answer")
    return json.loads(text)


@pytest.mark.parametrize("display", ["x11", "wayland"])
def test_the_page_process_runs_without_the_home_directory(display, request, app_env, home, pages,
                                                          launch_test_host):
    env = request.getfixturevalue("wayland_env") if display == "wayland" else app_env
    (home / "marker").write_text("the user's own")
    session = launch_test_host(pages.url("/plain?name=confined"), env=env)
    assert session.driver.find_element("id", "name").text == "confined"
    assert echo_answer(session, pages) == {"ok": ECHO}

    program = session.program_pid()
    [page_process] = wait_until(lambda: web_processes(program), what="the page process")
    assert mount_namespace(page_process) != mount_namespace(program)
    # The same path, seen from each process's own root.
    assert os.path.exists(f"/proc/{program}/root{home}/marker")
    # The sandbox's /tmp is its own: what the page process writes there
    # (GLib's settings folder under HOME) stays in the sandbox.
    assert not os.path.exists(f"/proc/{page_process}/root{home}/marker")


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
