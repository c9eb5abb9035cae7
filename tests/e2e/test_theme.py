"""The desktop's light or dark preference, read from the settings portal on
the session bus, reaches the page as prefers-color-scheme.

The program sets the toolkit setting gtk-application-prefer-dark-theme from
the portal's color-scheme; WebKitGTK derives the page's prefers-color-scheme
from that setting, so the media query shows what the program decided."""

import pytest

from harness.waiting import assert_holds, wait_for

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
    wait_for(lambda: session.probe(PREFERS_DARK), changed == 1,
             what="the page's prefers-color-scheme: dark after SettingChanged")


THEME_PAGE = """
const done = arguments[arguments.length - 1];
const internals = window.__VEYRA_INTERNALS__;
window.themes = [];
window.call = (command, args) => internals.invoke(command, args).then(
  (value) => ({ok: value === undefined ? null : value}), (error) => ({error: String(error)}));
call('plugin:event|listen', {
  event: 'veyra://theme-changed', target: {kind: 'Window', label: 'main'},
  handler: internals.transformCallback((data) => window.themes.push(data.payload)),
}).then(done);
"""
CALL = "const done = arguments[arguments.length - 1]; call(arguments[0], arguments[1]).then(done);"


def test_the_application_theme_outlasts_desktop_changes_until_it_is_unset(private_bus, start_portal, app_env,
                                                                         launch_test_host, pages):
    # The bus and the portal first, so that they are stopped last.
    portal = start_portal(0)
    app_env["DBUS_SESSION_BUS_ADDRESS"] = private_bus.address
    session = launch_test_host(pages.url("/plain?name=app-theme"))
    driver = session.driver
    driver.set_script_timeout(30)
    assert "ok" in driver.execute_async_script(THEME_PAGE)

    def call(command, args):
        return driver.execute_async_script(CALL, command, args)

    def state():
        return {"theme": call("plugin:window|theme", {"label": "main"}), "dark": session.probe(PREFERS_DARK),
                "told": session.probe("return window.themes")}

    assert call("plugin:app|set_app_theme", {"theme": "dark"}) == {"ok": None}
    dark = {"theme": {"ok": "dark"}, "dark": True, "told": ["dark"]}
    wait_for(state, dark, what="the application theme")
    # The desktop turning dark changes nothing and tells nothing; turning
    # light leaves the application's choice in place.
    portal.change_color_scheme(1)
    portal.change_color_scheme(0)
    assert_holds(lambda: state() == dark, 1.0, what="the application theme after desktop changes")
    # Unset, the desktop's preference applies again, told once.
    assert call("plugin:app|set_app_theme", {"theme": None}) == {"ok": None}
    wait_for(state, {"theme": {"ok": "light"}, "dark": False, "told": ["dark", "light"]},
             what="the desktop theme after unsetting the application's")
