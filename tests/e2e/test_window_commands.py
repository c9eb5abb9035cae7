"""The window and web-view command families end to end, through the test
host, which grants every built-in command to http://127.0.0.1 pages.

Every command is called from page script with `invoke`; answers are what the
page sees. The X server of these tests has no window manager, so only what a
window does by itself is checked here: titles, sizes and positions in
physical pixels, flags and size bounds round-trip. What needs a window
manager (maximize, minimize, full screen, focus) is in
test_window_manager.py."""

import json
import re
import struct
import subprocess
import zlib
from urllib.parse import quote

import pytest
from Xlib import display as xdisplay
from Xlib import Xutil
from Xlib.ext import shape

from harness.catalog import catalog_command_texts, family_commands, unhandled_command_texts
from harness.waiting import wait_for, wait_until

INVOKE = """
const [command, args] = arguments;
const done = arguments[arguments.length - 1];
window.__VEYRA_INTERNALS__.invoke(command, args).then(
  (value) => done({ ok: value === undefined ? null : value }),
  (error) => done({ error: error }));
"""

class Bridge:
    """Calls of built-in commands from a page of the test host."""

    def __init__(self, session):
        self.session = session
        self.driver = session.driver

    def call(self, command, args=None):
        return self.driver.execute_async_script(INVOKE, command, args if args is not None else {})

    def window(self, command, args=None):
        return self.call(f"plugin:window|{command}", args)

    def webview(self, command, args=None):
        return self.call(f"plugin:webview|{command}", args)

    def ok(self, family, command, args=None):
        answer = self.call(f"plugin:{family}|{command}", args)
        assert "ok" in answer, f"{family}|{command} {args} failed: {answer}"
        return answer["ok"]

    def eventually(self, family, command, args, expected):
        wait_for(lambda: self.ok(family, command, args), expected,
                 what=f"{family}|{command} {args}")


@pytest.fixture
def bridge(launch_test_host, pages):
    return Bridge(launch_test_host(pages.url("/plain?name=main")))


def invoke_url(pages, command, args=None):
    """A page that calls `command` with `args` when it loads."""
    return pages.url(f"/invoke?command={quote(command)}&args={quote(json.dumps(args or {}))}")


def x_window(bridge):
    """The main window as python-xlib sees it."""
    connection = xdisplay.Display(bridge.session.env["DISPLAY"])
    return connection, connection.create_resource_object("window", int(bridge.session.window()))


# (setter, value, getter, expected answer of the getter); each row is set on
# "main" and read back. None of them needs a window manager.
ROUND_TRIPS = [
    ("set_title", "Renamed", "title", "Renamed"),
    ("set_title", "Zeichen ✓ «»", "title", "Zeichen ✓ «»"),
    ("set_size", {"Logical": {"width": 640, "height": 480}}, "inner_size", {"width": 640, "height": 480}),
    ("set_size", {"Physical": {"width": 700, "height": 500}}, "outer_size", {"width": 700, "height": 500}),
    ("set_size", {"width": 720, "height": 540}, "inner_size", {"width": 720, "height": 540}),
    ("set_position", {"x": 120, "y": 80}, "outer_position", {"x": 120, "y": 80}),
    ("set_position", {"Physical": {"x": 40, "y": 30}}, "inner_position", {"x": 40, "y": 30}),
    ("set_resizable", False, "is_resizable", False),
    ("set_resizable", True, "is_resizable", True),
    ("set_decorations", False, "is_decorated", False),
    ("set_decorations", True, "is_decorated", True),
    ("set_closable", False, "is_closable", False),
    ("set_maximizable", False, "is_maximizable", False),
    ("set_minimizable", False, "is_minimizable", False),
    ("set_always_on_top", True, "is_always_on_top", True),
    ("set_always_on_top", False, "is_always_on_top", False),
    ("set_enabled", False, "is_enabled", False),
    ("set_enabled", True, "is_enabled", True),
    ("set_theme", "dark", "theme", "dark"),
    ("set_theme", None, "theme", "light"),
]


def test_setters_round_trip_through_their_getters(bridge):
    for setter, value, getter, expected in ROUND_TRIPS:
        assert bridge.window(setter, {"label": "main", "value": value}) == {"ok": None}, setter
        bridge.eventually("window", getter, {"label": "main"}, expected)


def test_hide_and_show_change_the_visibility(bridge):
    assert bridge.ok("window", "is_visible", {"label": "main"}) is True
    bridge.ok("window", "hide", {"label": "main"})
    assert bridge.ok("window", "is_visible", {"label": "main"}) is False
    bridge.ok("window", "show", {"label": "main"})
    assert bridge.ok("window", "is_visible", {"label": "main"}) is True
    # The page kept running while its window was hidden.
    assert bridge.ok("window", "title", {"label": "main"}) == "Quendal"


def test_size_bounds_hold_against_later_sizes(bridge):
    def resize_to(width, height):
        bridge.ok("window", "set_size", {"label": "main", "value": {"width": width, "height": height}})

    bridge.ok("window", "set_min_size", {"label": "main", "value": {"width": 500, "height": 400}})
    resize_to(300, 200)
    bridge.eventually("window", "inner_size", {"label": "main"}, {"width": 500, "height": 400})

    bridge.ok("window", "set_min_size", {"label": "main", "value": None})
    bridge.ok("window", "set_max_size", {"label": "main", "value": {"width": 700, "height": 500}})
    resize_to(900, 900)
    bridge.eventually("window", "inner_size", {"label": "main"}, {"width": 700, "height": 500})

    bridge.ok("window", "set_max_size", {"label": "main", "value": None})
    bridge.ok("window", "set_size_constraints",
              {"label": "main", "value": {"maxWidth": 600, "maxHeight": 450, "minWidth": None}})
    resize_to(900, 900)
    bridge.eventually("window", "inner_size", {"label": "main"}, {"width": 600, "height": 450})
    bridge.ok("window", "set_size_constraints", {"label": "main", "value": {}})
    resize_to(900, 800)
    bridge.eventually("window", "inner_size", {"label": "main"}, {"width": 900, "height": 800})


def test_center_places_the_window_in_the_middle_of_its_monitor(bridge):
    bridge.ok("window", "set_size", {"label": "main", "value": {"width": 800, "height": 600}})
    bridge.eventually("window", "outer_size", {"label": "main"}, {"width": 800, "height": 600})
    bridge.ok("window", "center", {"label": "main"})
    # The virtual screen is 1920 × 1080.
    bridge.eventually("window", "outer_position", {"label": "main"}, {"x": 560, "y": 240})


def test_monitors_describe_the_screen(bridge):
    monitors = bridge.ok("window", "available_monitors", {"label": "main"})
    assert len(monitors) == 1
    monitor = monitors[0]
    assert set(monitor) == {"name", "size", "position", "workArea", "scaleFactor"}
    assert monitor["size"] == {"width": 1920, "height": 1080}
    assert monitor["position"] == {"x": 0, "y": 0}
    assert monitor["workArea"] == {"position": {"x": 0, "y": 0}, "size": {"width": 1920, "height": 1080}}
    assert monitor["scaleFactor"] == 1
    assert bridge.ok("window", "current_monitor", {"label": "main"}) == monitor
    assert bridge.ok("window", "primary_monitor", {"label": "main"}) == monitor
    assert bridge.ok("window", "monitor_from_point", {"label": "main", "x": 1919, "y": 10}) == monitor
    assert bridge.ok("window", "monitor_from_point", {"label": "main", "x": 1920, "y": 10}) is None
    assert bridge.ok("window", "scale_factor", {"label": "main"}) == 1


def test_the_cursor_moves_to_a_point_of_the_window(bridge):
    origin = bridge.ok("window", "inner_position", {"label": "main"})
    bridge.ok("window", "set_cursor_position", {"label": "main", "value": {"x": 30, "y": 40}})
    bridge.eventually("window", "cursor_position", {"label": "main"},
                      {"x": origin["x"] + 30, "y": origin["y"] + 40})
    for icon in ["default", "hand", "notAllowed", "ewResize"]:
        assert bridge.window("set_cursor_icon", {"label": "main", "value": icon}) == {"ok": None}
    assert bridge.window("set_cursor_visible", {"label": "main", "value": False}) == {"ok": None}
    assert bridge.window("set_cursor_visible", {"label": "main", "value": True}) == {"ok": None}
    assert bridge.window("set_cursor_grab", {"label": "main", "value": True}) == {"ok": None}
    assert bridge.window("set_cursor_grab", {"label": "main", "value": False}) == {"ok": None}
    # A hidden window cannot hold the pointer.
    bridge.ok("window", "hide", {"label": "main"})
    assert bridge.window("set_cursor_grab", {"label": "main", "value": True}) == {
        "error": "the cursor cannot be grabbed"}
    bridge.ok("window", "show", {"label": "main"})


def test_window_hints_reach_the_x_server(bridge):
    connection, window = x_window(bridge)

    def urgent():
        hints = window.get_wm_hints()
        return bool(hints and hints.flags & Xutil.UrgencyHint)

    bridge.ok("window", "request_user_attention", {"label": "main", "value": {"type": "Critical"}})
    wait_until(urgent, what="the urgency hint")
    bridge.ok("window", "request_user_attention", {"label": "main", "value": None})
    wait_until(lambda: not urgent(), what="the urgency hint to go")

    # Ignoring the cursor leaves the window an empty input shape.
    def input_rectangles():
        return len(window.shape_get_rectangles(shape.SK.Input).rectangles)

    assert input_rectangles() > 0
    bridge.ok("window", "set_ignore_cursor_events", {"label": "main", "value": True})
    wait_for(lambda: input_rectangles(), 0, what="an empty input shape")
    bridge.ok("window", "set_ignore_cursor_events", {"label": "main", "value": False})
    wait_until(lambda: input_rectangles() > 0, what="the input shape to come back")

    # A new icon from the bytes of a PNG file.
    bridge.ok("window", "set_icon", {"label": "main", "value": list(png_bytes(3, 2))})
    icon_atom = connection.intern_atom("_NET_WM_ICON")

    def icon_size():
        icon = window.get_full_property(icon_atom, 0)
        return tuple(icon.value[:2]) if icon else None

    wait_for(lambda: icon_size(), (3, 2), what="the 3 × 2 icon")
    # An image of the resource table, made by the image family.
    rid = bridge.ok("image", "new", {"rgba": [0, 0, 255, 255] * 10, "width": 5, "height": 2})
    bridge.ok("window", "set_icon", {"label": "main", "value": rid})
    wait_for(lambda: icon_size(), (5, 2), what="the 5 × 2 icon")
    assert bridge.window("set_icon", {"label": "main", "value": 9999}) == {
        "error": "The resource id 9999 is invalid."}
    connection.close()


def png_bytes(width, height):
    """A red RGBA PNG image."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    rows = b"".join(b"\x00" + b"\xff\x00\x00\xff" * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def test_progress_and_badge_go_out_as_the_launcher_entry_signal(bridge, tmp_path):
    log_path = tmp_path / "launcher-entry.log"
    with open(log_path, "wb") as log:
        monitor = subprocess.Popen(
            ["dbus-monitor", "--address", bridge.session.env["DBUS_SESSION_BUS_ADDRESS"],
             "type='signal',interface='com.canonical.Unity.LauncherEntry'"],
            stdout=log, stderr=subprocess.DEVNULL)
    try:
        # The monitor says that it lost its own name once it is listening.
        wait_until(lambda: "member=NameLost" in log_path.read_text(), what="dbus-monitor to listen")
        bridge.ok("window", "set_progress_bar", {"label": "main", "value": {"status": "normal", "progress": 42}})
        bridge.ok("window", "set_badge_count", {"label": "main", "value": 7})
        bridge.ok("window", "set_progress_bar", {"label": "main", "value": {"status": "none"}})
        wait_for(lambda: log_path.read_text().count("member=Update"), 3, what="three launcher updates")
    finally:
        monitor.terminate()
        monitor.wait(timeout=10)
    updates = [text for text in log_path.read_text().split("signal ") if "member=Update" in text]
    assert all('string "application://de.quendal.lumo.desktop"' in text for text in updates)
    progress, badge, hidden = updates
    assert re.search(r'"progress-visible"\s+variant\s+boolean true', progress), progress
    assert re.search(r'"progress"\s+variant\s+double 0\.42', progress), progress
    assert re.search(r'"count"\s+variant\s+int64 7', badge), badge
    assert re.search(r'"count-visible"\s+variant\s+boolean true', badge), badge
    assert re.search(r'"progress-visible"\s+variant\s+boolean false', hidden), hidden
    for wrong in [{"status": "sideways"}, {"progress": 101}, "full"]:
        assert bridge.window("set_progress_bar", {"label": "main", "value": wrong})["error"].startswith(
            "invalid args `value` for command `set_progress_bar`: ")


def test_commands_without_a_label_act_on_the_sender(bridge):
    assert bridge.ok("window", "title") == "Quendal"
    assert bridge.ok("window", "get_all_windows") == ["main"]
    assert bridge.ok("webview", "get_all_webviews") == [{"label": "main", "windowLabel": "main"}]
    width = bridge.driver.execute_script("return window.innerWidth")
    bridge.ok("webview", "set_webview_zoom", {"value": 2})
    wait_for(lambda: bridge.driver.execute_script("return window.innerWidth"), width // 2,
             what="the page to be laid out at twice the size")


ERRORS = [
    # Unknown targets.
    ("window", "is_visible", {"label": "ghost"}, "window not found"),
    ("window", "set_title", {"label": "ghost", "value": "x"}, "window not found"),
    ("webview", "webview_size", {"label": "ghost"}, "webview not found"),
    ("webview", "reparent", {"label": "main", "window": "ghost"}, "window not found"),
    ("webview", "create_webview", {"windowLabel": "ghost", "options": {"label": "w"}}, "window not found"),
    # Arguments are read before the target is looked up.
    ("window", "set_title", {"label": "ghost"}, "invalid args `value` for command `set_title`: "),
    ("window", "title", {"label": 5}, "invalid args `label` for command `title`: "),
    ("window", "set_resizable", {"label": "main", "value": "yes"}, "invalid args `value` for command `set_resizable`: "),
    ("window", "set_size", {"label": "main", "value": "big"}, "invalid args `value` for command `set_size`: "),
    ("window", "set_size", {"label": "main", "value": {"width": -1, "height": 5}}, "invalid args `value` for command `set_size`: "),
    ("window", "set_cursor_icon", {"label": "main", "value": "banana"}, "invalid args `value` for command `set_cursor_icon`: "),
    ("window", "start_resize_dragging", {"label": "main", "value": "Up"}, "invalid args `value` for command `start_resize_dragging`: "),
    ("window", "request_user_attention", {"label": "main", "value": {"type": "Loud"}}, "invalid args `value` for command `request_user_attention`: "),
    ("window", "set_theme", {"label": "main", "value": "blue"}, "invalid args `value` for command `set_theme`: "),
    ("window", "set_background_color", {"label": "main", "value": [1, 2]}, "invalid args `value` for command `set_background_color`: "),
    ("window", "set_icon", {"label": "main", "value": [1, 2, 3]}, "invalid args `value` for command `set_icon`: the image cannot be read"),
    ("window", "monitor_from_point", {"label": "main", "x": 1}, "invalid args `y` for command `monitor_from_point`: "),
    ("window", "create", {}, "invalid args `options` for command `create`: "),
    ("window", "create", {"options": {"title": "no label"}}, "invalid args `options` for command `create`: "),
    ("webview", "set_webview_zoom", {"label": "main", "value": 0}, "invalid args `value` for command `set_webview_zoom`: "),
    ("webview", "reparent", {"label": "main"}, "invalid args `window` for command `reparent`: "),
    # Labels of new windows follow the label rule and stay unique.
    ("window", "create", {"options": {"label": "main"}}, "a window with label `main` already exists"),
    ("window", "create", {"options": {"label": "bad label"}},
     "Window labels must only include alphanumeric characters, `-`, `/`, `:` and `_`."),
    ("webview", "create_webview", {"windowLabel": "main", "options": {"label": "main"}},
     "a webview with label `main` already exists"),
]


def test_unknown_targets_and_bad_arguments_are_answered_with_their_texts(bridge):
    for family, command, args, expected in ERRORS:
        answer = bridge.call(f"plugin:{family}|{command}", args)
        assert "error" in answer and answer["error"].startswith(expected), (command, args, answer)
    # Nothing of that changed the window.
    assert bridge.ok("window", "get_all_windows") == ["main"]


def test_every_catalog_command_is_handled_or_not_found(bridge, build_dir):
    # The catalog's commands of both families; the few the platform does not
    # handle are answered "not found" by the request entry.
    catalog = catalog_command_texts(build_dir)
    unhandled = set(unhandled_command_texts(build_dir))
    for family in ("window", "webview"):
        commands = family_commands(catalog, family)
        # An empty listing would make the sweep prove nothing.
        assert commands, family
        for command in commands:
            answer = bridge.call(f"plugin:{family}|{command}", {"label": "ghost"})
            if f"plugin:{family}|{command}" in unhandled:
                assert answer == {"error": f"Command {command} not found"}, command
            else:
                assert answer.get("error") != f"Command {command} not found", command


def test_a_created_window_has_the_bridge_and_closing_it_keeps_the_program(bridge, pages):
    url = invoke_url(pages, "plugin:window|set_title", {"value": "set by its own page"})
    assert bridge.window("create", {"options": {"label": "second", "url": url, "title": "Second",
                                                "width": 400, "height": 300}}) == {"ok": None}
    assert sorted(bridge.ok("window", "get_all_windows")) == ["main", "second"]
    assert {"label": "second", "windowLabel": "second"} in bridge.ok("webview", "get_all_webviews")
    bridge.eventually("window", "inner_size", {"label": "second"}, {"width": 400, "height": 300})
    # The new page called the bridge, without a label: its own window's title.
    bridge.eventually("window", "title", {"label": "second"}, "set by its own page")

    bridge.ok("window", "close", {"label": "second"})
    bridge.eventually("window", "get_all_windows", {}, ["main"])
    assert bridge.ok("webview", "get_all_webviews") == [{"label": "main", "windowLabel": "main"}]
    assert bridge.ok("window", "title", {"label": "main"}) == "Quendal"

    bridge.ok("webview", "create_webview_window", {"options": {"label": "third", "url": pages.url("/plain")}})
    assert sorted(bridge.ok("window", "get_all_windows")) == ["main", "third"]
    bridge.ok("window", "destroy", {"label": "third"})
    bridge.eventually("window", "get_all_windows", {}, ["main"])
    assert bridge.session.program_pids()


def test_webview_commands_on_a_further_web_view(bridge, pages):
    # Its page calls the bridge as soon as it runs, naming no label: the
    # command acts on the web view that sent it.
    url = invoke_url(pages, "plugin:webview|set_webview_size", {"value": {"width": 310, "height": 210}})
    assert bridge.webview("create_webview", {"windowLabel": "main", "options": {
        "label": "side", "url": url, "x": 10, "y": 20, "width": 300, "height": 200}}) == {"ok": None}
    assert {"label": "side", "windowLabel": "main"} in bridge.ok("webview", "get_all_webviews")
    bridge.eventually("webview", "webview_position", {"label": "side"}, {"x": 10, "y": 20})
    bridge.eventually("webview", "webview_size", {"label": "side"}, {"width": 310, "height": 210})

    bridge.ok("webview", "set_webview_position", {"label": "side", "value": {"x": 50, "y": 60}})
    bridge.ok("webview", "set_webview_size", {"label": "side", "value": {"Physical": {"width": 320, "height": 240}}})
    bridge.eventually("webview", "webview_position", {"label": "side"}, {"x": 50, "y": 60})
    bridge.eventually("webview", "webview_size", {"label": "side"}, {"width": 320, "height": 240})
    for command, args in [("webview_hide", {}), ("webview_show", {}), ("set_webview_focus", {}),
                          ("set_webview_background_color", {"value": [10, 20, 30]}),
                          ("set_webview_background_color", {"value": None}),
                          ("set_webview_auto_resize", {"value": False})]:
        assert bridge.webview(command, dict(args, label="side")) == {"ok": None}, command

    # The main web view still fills its window and still answers.
    main_size = bridge.ok("webview", "webview_size", {"label": "main"})
    assert main_size == bridge.ok("window", "inner_size", {"label": "main"})
    assert bridge.ok("webview", "webview_position", {"label": "main"}) == {"x": 0, "y": 0}

    # Into a window of its own.
    bridge.ok("window", "create", {"options": {"label": "holder", "url": pages.url("/plain")}})
    bridge.ok("webview", "reparent", {"label": "side", "window": "holder"})
    assert {"label": "side", "windowLabel": "holder"} in bridge.ok("webview", "get_all_webviews")
    # Above the holder's own web view, where it was in "main".
    bridge.eventually("webview", "webview_position", {"label": "side"}, {"x": 50, "y": 60})
    bridge.eventually("webview", "webview_size", {"label": "side"}, {"width": 320, "height": 240})

    bridge.ok("webview", "webview_close", {"label": "side"})
    bridge.eventually("webview", "get_all_webviews", {},
                      [{"label": "holder", "windowLabel": "holder"}, {"label": "main", "windowLabel": "main"}])
    assert bridge.webview("webview_size", {"label": "side"}) == {"error": "webview not found"}


def test_clearing_browsing_data_removes_the_cookies(bridge):
    bridge.driver.execute_script("document.cookie = 'kept=1; max-age=3600; path=/'")
    assert "kept=1" in bridge.driver.execute_script("return document.cookie")
    assert bridge.webview("clear_all_browsing_data", {"label": "main"}) == {"ok": None}
    bridge.driver.refresh()
    wait_until(lambda: bridge.session.probe("return document.readyState === 'complete'"), what="the reload")
    assert "kept=1" not in bridge.driver.execute_script("return document.cookie")


def test_print_answers_and_leaves_the_page_working(bridge):
    assert bridge.webview("print", {"label": "main"}) == {"ok": None}
    assert bridge.ok("window", "title", {"label": "main"}) == "Quendal"


def test_window_commands_under_wayland(launch_test_host, wayland_env, pages):
    bridge = Bridge(launch_test_host(pages.url("/plain?name=wayland"), env=wayland_env))
    assert bridge.ok("window", "title", {"label": "main"}) == "Quendal"
    bridge.ok("window", "set_title", {"label": "main", "value": "Wayland"})
    assert bridge.ok("window", "title", {"label": "main"}) == "Wayland"
    bridge.eventually("window", "inner_size", {"label": "main"}, {"width": 1200, "height": 800})
    bridge.ok("window", "set_size", {"label": "main", "value": {"width": 900, "height": 600}})
    bridge.eventually("window", "inner_size", {"label": "main"}, {"width": 900, "height": 600})
    assert bridge.ok("window", "is_visible", {"label": "main"}) is True
    monitors = bridge.ok("window", "available_monitors", {"label": "main"})
    assert monitors and set(monitors[0]) == {"name", "size", "position", "workArea", "scaleFactor"}
    assert monitors[0]["size"] == {"width": 1920, "height": 1080}
    # The compositor's shell maximizes.
    bridge.ok("window", "maximize", {"label": "main"})
    bridge.eventually("window", "is_maximized", {"label": "main"}, True)
    bridge.ok("window", "unmaximize", {"label": "main"})
    bridge.eventually("window", "is_maximized", {"label": "main"}, False)

    url = invoke_url(pages, "plugin:window|set_title", {"value": "second on Wayland"})
    bridge.ok("window", "create", {"options": {"label": "second", "url": url}})
    bridge.eventually("window", "title", {"label": "second"}, "second on Wayland")
    bridge.ok("window", "close", {"label": "second"})
    bridge.eventually("window", "get_all_windows", {}, ["main"])


def test_sizes_and_positions_are_physical_pixels_on_a_scaled_screen(launch_test_host, app_env, pages):
    bridge = Bridge(launch_test_host(pages.url("/plain?name=scaled"), env=dict(app_env, GDK_SCALE="2")))
    main = {"label": "main"}
    assert bridge.ok("window", "scale_factor", main) == 2
    bridge.eventually("window", "inner_size", main, {"width": 2400, "height": 1600})
    monitor = bridge.ok("window", "current_monitor", main)
    assert monitor["scaleFactor"] == 2 and monitor["size"] == {"width": 1920, "height": 1080}
    for value, expected in [({"Logical": {"width": 400, "height": 300}}, {"width": 800, "height": 600}),
                            ({"Physical": {"width": 1000, "height": 700}}, {"width": 1000, "height": 700})]:
        bridge.ok("window", "set_size", dict(main, value=value))
        bridge.eventually("window", "inner_size", main, expected)
    bridge.ok("window", "set_position", dict(main, value={"Physical": {"x": 100, "y": 60}}))
    bridge.eventually("window", "outer_position", main, {"x": 100, "y": 60})
    bridge.ok("window", "set_position", dict(main, value={"x": 100, "y": 60}))
    bridge.eventually("window", "outer_position", main, {"x": 200, "y": 120})
    assert bridge.ok("webview", "webview_size", main) == {"width": 1000, "height": 700}


LISTEN_FOR_CREATED = """
const done = arguments[arguments.length - 1];
const internals = window.__VEYRA_INTERNALS__;
window.created = [];
const listen = (event) => internals.invoke('plugin:event|listen', {
  event, target: { kind: 'Any' },
  handler: internals.transformCallback((data) => window.created.push([data.event, data.payload])),
});
Promise.all([listen('veyra://window-created'), listen('veyra://webview-created')]).then(
  () => done(true), (error) => done(String(error)));
"""


def test_created_windows_and_web_views_are_announced(bridge, pages):
    assert bridge.driver.execute_async_script(LISTEN_FOR_CREATED) is True
    bridge.ok("window", "create", {"options": {"label": "second", "url": pages.url("/plain")}})
    bridge.ok("webview", "create_webview", {"windowLabel": "second", "options": {"label": "inner",
                                                                                  "url": pages.url("/plain")}})
    expected = [["veyra://window-created", {"label": "second"}], ["veyra://webview-created", {"label": "second"}],
                ["veyra://webview-created", {"label": "inner"}]]
    wait_for(lambda: bridge.driver.execute_script("return window.created"), expected,
             what="the created events")


def test_close_goes_through_the_veto_and_destroy_does_not(bridge, pages):
    url = pages.url("/close-listener?label=second")
    bridge.ok("window", "create", {"options": {"label": "second", "url": url}})
    bridge.eventually("window", "title", {"label": "second"}, "listening")
    assert bridge.window("close", {"label": "second"}) == {"ok": None}
    # The page's listener saw the request, and its veto kept the window.
    bridge.eventually("window", "title", {"label": "second"}, "close requested")
    assert sorted(bridge.ok("window", "get_all_windows")) == ["main", "second"]
    bridge.ok("window", "destroy", {"label": "second"})
    bridge.eventually("window", "get_all_windows", {}, ["main"])
