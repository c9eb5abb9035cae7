"""Starting and ending the program: exit statuses, standard descriptors,
independent launches."""

import os

from harness import xwindows
from harness.waiting import assert_holds


def test_closing_the_window_ends_the_program_with_status_0_and_no_output(launch_app):
    program = launch_app()
    program.window()
    program.request_close()
    assert program.wait() == 0
    assert program.stdout == ""


def test_without_a_display_the_program_fails_with_status_101(launch_app, app_env):
    env = {name: value for name, value in app_env.items() if name not in ("DISPLAY", "WAYLAND_DISPLAY")}
    program = launch_app(env=env)
    assert program.wait() == 101
    assert "Failed to initialize gtk backend!" in program.stderr
    assert "Failed to initialize GTK" in program.stderr
    assert program.stdout == ""


def test_program_starts_with_its_standard_descriptors_closed(launch_app, app_binary):
    # The shell closes descriptors 0, 1 and 2 and then becomes the program.
    program = launch_app(command=["/bin/sh", "-c", 'exec "$0" <&- >&- 2>&-', str(app_binary)])
    program.window()
    # They were reopened on /dev/null, so nothing the program or its
    # libraries open later can land on them by accident.
    for descriptor in (0, 1, 2):
        assert os.readlink(f"/proc/{program.pid}/fd/{descriptor}") == "/dev/null"
    program.request_close()
    assert program.wait() == 0


def test_two_launches_are_independent_processes_with_a_window_each(launch_app):
    first = launch_app()
    second = launch_app()
    first_window = first.window()
    second_window = second.window()
    assert first_window != second_window
    assert sorted(xwindows.windows_named(first.env)) == sorted([first_window, second_window])

    first.request_close()
    assert first.wait() == 0
    # Closing one leaves the other one running with its window.
    assert_holds(lambda: second.is_running() and xwindows.windows_named(second.env) == [second_window], 1.0,
                 "the second program running with its window")

    second.request_close()
    assert second.wait() == 0
