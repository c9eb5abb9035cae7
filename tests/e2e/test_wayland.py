"""The program under Wayland: weston's headless backend, GDK_BACKEND=wayland
and no X server in reach. The window opens, pages load, the bridge answers,
and WebDriver automation works as under X11.

What the program's window tells the compositor (title, application id, size)
is read from the Wayland client protocol log (WAYLAND_DEBUG=client), which
the program writes to standard error; under WebKitWebDriver that ends up in
the driver's log.
"""

import re

from harness.desktop_files import APP_ID, desktop_entry
from harness.wayland import toplevels_in_protocol_log
from harness.waiting import wait_for, wait_until

START_ADDRESS = "https://lumo.quendal.de/"

SETTLE = """
const [command, payload, done] = arguments;
window.__VEYRA_INTERNALS__.invoke(command, payload).then(
  (value) => done({ok: value}), (error) => done({error: error}));
"""


def window_geometry_widths(log):
    # GTK draws its own decorations under weston, so the window geometry it
    # announces is the frame: the content's width, and the content's height
    # plus the title bar.
    return [int(width) for width in re.findall(r"-> xdg_surface@\d+\.set_window_geometry\(-?\d+, -?\d+, (\d+), \d+\)", log)]


def test_main_window_opens_under_wayland_with_its_title_and_desktop_identity(launch_driver, wayland_env,
                                                                              build_dir, tmp_path):
    session = launch_driver(env=dict(wayland_env, VEYRA_WEBVIEW_AUTOMATION="true", WAYLAND_DEBUG="client"))
    driver = session.driver
    assert driver.current_url == START_ADDRESS
    rect = driver.get_window_rect()
    assert (rect["width"], rect["height"]) == (1200, 800)
    assert driver.execute_script("return [window.innerWidth, window.innerHeight]") == [1200, 800]

    log_path = tmp_path / "webdriver.log"
    toplevels = wait_until(lambda: toplevels_in_protocol_log(log_path.read_text(errors="replace")),
                           what="the program's toplevel in the protocol log")
    assert list(toplevels.values()) == [{"set_title": "Quendal", "set_app_id": "quendal-app"}]
    assert 1200 in window_geometry_widths(log_path.read_text(errors="replace"))

    # Docks match the window to the desktop entry by its application id.
    entry = desktop_entry(build_dir / "packaging" / f"{APP_ID}.desktop")
    assert entry["StartupWMClass"] == "quendal-app"

    # The local page loads, and the bridge in it answers: the empty
    # permission set refuses the built-in command with its text.
    driver.get("veyra://localhost/")
    wait_until(lambda: session.probe("return document.readyState === 'complete' && document.title"),
               what="the local page")
    assert driver.title == "Quendal Desktop"
    answer = driver.execute_async_script(SETTLE, "plugin:app|version", {})
    assert answer == {"error": "Command plugin:app|version not allowed by ACL"}


def test_automation_pages_and_bridge_answers_under_wayland(launch_test_host, wayland_env, pages):
    url = pages.url("/plain?name=wayland")
    session = launch_test_host(url, env=wayland_env)
    driver = session.driver
    assert driver.find_element("id", "name").text == "wayland"

    payload = {"text": "über Wayland", "numbers": [1, 2, 3]}
    assert driver.execute_async_script(SETTLE, "plugin:test|echo", payload) == {"ok": payload}

    # Navigation, element lookup and pointer input go through the automation
    # session as under X11: a click on a link follows it.
    session.open(pages.url("/link?to=/plain%3Fname%3Dclicked"))
    driver.find_element("id", "link").click()
    wait_for(lambda: session.probe("return document.getElementById('name')?.textContent"), "clicked",
             what="the clicked link's page")
    assert driver.execute_script("return history.length") == 3


LISTEN_FOR_RESIZE = """
const done = arguments[arguments.length - 1];
const internals = window.__VEYRA_INTERNALS__;
window.resizes = [];
internals.invoke('plugin:event|listen', {
  event: 'veyra://resize', target: {kind: 'Window', label: 'main'},
  handler: internals.transformCallback((data) => window.resizes.push(data.payload)),
}).then(() => done(true), (error) => done(String(error)));
"""


def test_resize_events_carry_the_inner_size_without_the_drawn_decorations(launch_test_host, wayland_env, pages):
    # GTK draws the title bar and shadow itself under weston: the toolkit
    # window is larger than the client area that inner_size measures.
    session = launch_test_host(pages.url("/plain?name=resize"), env=wayland_env)
    driver = session.driver
    assert driver.execute_async_script(LISTEN_FOR_RESIZE) is True
    main = {"label": "main"}
    answer = driver.execute_async_script(SETTLE, "plugin:window|set_size",
                                         dict(main, value={"width": 1000, "height": 700}))
    assert answer == {"ok": None}
    size = {"width": 1000, "height": 700}
    wait_for(lambda: driver.execute_async_script(SETTLE, "plugin:window|inner_size", main), {"ok": size},
             what="the new inner size")
    wait_for(lambda: (session.probe("return window.resizes") or [None])[-1], size,
             what="the last resize event to carry the inner size")
