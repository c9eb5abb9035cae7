"""The desktop's light or dark preference, read from the settings portal on
the session bus, reaches the page as prefers-color-scheme.

The program sets the toolkit setting gtk-application-prefer-dark-theme from
the portal's color-scheme; WebKitGTK derives the page's prefers-color-scheme
from that setting, so the media query shows what the program decided."""

import pytest

from harness.waiting import wait_until

PREFERS_DARK = "return matchMedia('(prefers-color-scheme: dark)').matches"


def test_without_a_session_bus_the_program_runs_light(launch_driver, app_env, tmp_path, pages):
    env = dict(app_env, VEYRA_WEBVIEW_AUTOMATION="true",
               DBUS_SESSION_BUS_ADDRESS=f"unix:path={tmp_path / 'no-bus-here'}")
    session = launch_driver(env=env)
    session.open(pages.url("/plain?name=theme"))
    assert session.driver.execute_script(PREFERS_DARK) is False

    session.close_window()


@pytest.mark.parametrize(
    "initial, wrapping, changed",
    [(1, 1, 0), (1, 2, 0), (0, 1, 1)],
    ids=["dark-then-light", "dark-in-two-variants-then-light", "light-then-dark"])
def test_page_follows_the_portal_color_scheme(private_bus, start_portal, launch_driver, app_env, pages, initial,
                                               wrapping, changed):
    # The bus and the portal are set up first so that they are stopped last,
    # after the program and WebKitWebDriver.
    portal = start_portal(initial, wrapping)
    session = launch_driver(env=dict(app_env, VEYRA_WEBVIEW_AUTOMATION="true",
                                     DBUS_SESSION_BUS_ADDRESS=private_bus.address))
    session.open(pages.url("/plain?name=theme"))
    assert session.driver.execute_script(PREFERS_DARK) is (initial == 1)

    portal.change_color_scheme(changed)
    wait_until(lambda: session.probe(PREFERS_DARK) is (changed == 1),
               what=f"the page to see {'dark' if changed == 1 else 'light'} after SettingChanged")
