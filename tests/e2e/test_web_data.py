"""The web-data directory, and what survives a restart in it."""

import os
import stat
from pathlib import Path

import pytest

from harness.waiting import wait_until

DATA_DIRECTORY_NAME = "de.quendal.lumo"


def mode_of(path):
    return stat.S_IMODE(os.stat(path).st_mode)


def test_absolute_xdg_data_home_holds_the_web_data_directory(launch_app, app_env, tmp_path, home):
    # An existing directory with its own mode, below it two that are missing.
    existing = tmp_path / "existing"
    existing.mkdir()
    existing.chmod(0o755)
    data_home = existing / "missing" / "share"
    program = launch_app(env=dict(app_env, XDG_DATA_HOME=str(data_home)))
    program.window()

    directory = data_home / DATA_DIRECTORY_NAME
    assert directory.is_dir()
    # Directories the program creates are private to the user; the one that
    # existed before is left as it was.
    assert [mode_of(path) for path in (existing, existing / "missing", data_home, directory)] == [
        0o755, 0o700, 0o700, 0o700]
    assert not (home / ".local").exists()

    program.request_close()
    assert program.wait() == 0


@pytest.mark.parametrize("xdg_data_home", ["relative/share", "", None], ids=["relative", "empty", "unset"])
def test_without_an_absolute_xdg_data_home_the_directory_is_below_home(launch_app, app_env, tmp_path, home,
                                                                       xdg_data_home):
    env = {name: value for name, value in app_env.items() if name != "XDG_DATA_HOME"}
    if xdg_data_home is not None:
        env["XDG_DATA_HOME"] = xdg_data_home
    working_directory = tmp_path / "cwd"
    working_directory.mkdir()
    program = launch_app(env=env, cwd=working_directory)
    program.window()

    directory = home / ".local" / "share" / DATA_DIRECTORY_NAME
    assert directory.is_dir()
    assert [mode_of(path) for path in (home / ".local", home / ".local" / "share", directory)] == [0o700] * 3
    # A relative XDG_DATA_HOME is ignored, not taken relative to the working
    # directory.
    assert list(working_directory.iterdir()) == []

    program.request_close()
    assert program.wait() == 0


def test_cookies_and_local_storage_survive_a_restart(launch_driver, app_env, pages):
    directory = os.path.join(app_env["XDG_DATA_HOME"], DATA_DIRECTORY_NAME)
    first = launch_driver()
    first.open(pages.url("/cookies/set"))
    wait_until(lambda: "script_cookie=from-script" in first.driver.execute_script("return document.cookie"),
               what="the page's script to set its cookie")
    assert "header_cookie=from-header" in first.driver.execute_script("return document.cookie")
    first.driver.execute_script("localStorage.setItem('remembered', 'across restarts')")
    # The user closes the window; the program ends on its own.
    first.close_window()
    first.stop()

    cookie_file = os.path.join(directory, "cookies")
    assert os.path.isfile(cookie_file)
    with open(cookie_file) as cookies:
        stored = cookies.read()
    assert "header_cookie" in stored and "script_cookie" in stored

    second = launch_driver()
    second.open(pages.url("/cookies/echo"))
    # The server received both cookies with the request.
    received = second.driver.find_element("id", "received").text
    assert sorted(received.split("; ")) == ["header_cookie=from-header", "script_cookie=from-script"]
    assert second.driver.execute_script("return localStorage.getItem('remembered')") == "across restarts"


@pytest.mark.parametrize("blocked, reason", [
    ("", "failed to create directory {}: Not a directory (os error 20)"),
    ("mediakeys", "the web process sandbox cannot reach {}/mediakeys/v1: Not a directory (os error 20)"),
], ids=["data-directory", "sandboxed-path-below-it"])
def test_a_file_in_place_of_a_web_data_directory_ends_the_start_with_one_line(launch_app, app_env, blocked,
                                                                              reason):
    directory = Path(app_env["XDG_DATA_HOME"]) / DATA_DIRECTORY_NAME
    directory.parent.mkdir(parents=True, exist_ok=True)
    if blocked:
        directory.mkdir()
    # A file where a directory belongs ("" names the data directory itself).
    (directory / blocked).write_text("not a directory")
    program = launch_app()
    # The program ends by itself, before any web process is started.
    assert program.wait() == 101
    lines = program.stderr.splitlines()
    assert len(lines) == 1, lines
    assert "Failed to setup app: " in lines[0]
    assert lines[0].endswith(": " + reason.format(directory)), lines[0]
    assert program.stdout == ""
