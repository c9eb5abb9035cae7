"""Window commands that need a window manager, on an X server of their own
with openbox: maximize, minimize, full screen, focus, and the frame that
makes the outer size differ from the inner one, and the window states that
the window manager keeps (above, below, skip taskbar, every workspace)."""

import pytest
from Xlib import display as xdisplay

from harness.waiting import wait_for, wait_until

from harness.window_manager import ManagedXServer
from test_window_commands import Bridge


@pytest.fixture(scope="module")
def managed_x(tmp_path_factory):
    server = ManagedXServer(tmp_path_factory.mktemp("window-manager"))
    yield server
    server.stop()


@pytest.fixture
def bridge(launch_test_host, app_env, managed_x, pages):
    return Bridge(launch_test_host(pages.url("/plain?name=managed"), env=managed_x.program_env(app_env)))


def test_maximize_minimize_and_full_screen(bridge):
    main = {"label": "main"}
    bridge.eventually("window", "is_visible", main, True)
    for command, query, expected in [
        ("maximize", "is_maximized", True),
        ("unmaximize", "is_maximized", False),
        ("toggle_maximize", "is_maximized", True),
        ("toggle_maximize", "is_maximized", False),
        ("internal_toggle_maximize", "is_maximized", True),
        ("internal_toggle_maximize", "is_maximized", False),
        ("minimize", "is_minimized", True),
        ("unminimize", "is_minimized", False),
    ]:
        assert bridge.window(command, main) == {"ok": None}, command
        bridge.eventually("window", query, main, expected)

    bridge.ok("window", "set_fullscreen", dict(main, value=True))
    bridge.eventually("window", "is_fullscreen", main, True)
    bridge.eventually("window", "outer_size", main, {"width": 1920, "height": 1080})
    bridge.ok("window", "set_fullscreen", dict(main, value=False))
    bridge.eventually("window", "is_fullscreen", main, False)
    # The simple full screen of other desktops is the same one here.
    bridge.ok("window", "set_simple_fullscreen", dict(main, value=True))
    bridge.eventually("window", "is_fullscreen", main, True)
    bridge.ok("window", "set_simple_fullscreen", dict(main, value=False))
    bridge.eventually("window", "is_fullscreen", main, False)

    # A window that may not be maximized ignores the drag region's toggle.
    bridge.ok("window", "set_maximizable", dict(main, value=False))
    bridge.ok("window", "internal_toggle_maximize", main)
    assert bridge.ok("window", "is_maximized", main) is False


def test_the_frame_and_the_focus(bridge, pages):
    main = {"label": "main"}
    inner = bridge.ok("window", "inner_size", main)
    outer = bridge.ok("window", "outer_size", main)
    # The window manager's frame is around the inner size.
    assert outer["width"] >= inner["width"] and outer["height"] > inner["height"]
    inner_position = bridge.ok("window", "inner_position", main)
    outer_position = bridge.ok("window", "outer_position", main)
    assert inner_position["y"] > outer_position["y"]

    bridge.ok("window", "set_decorations", dict(main, value=False))
    bridge.eventually("window", "outer_size", main, bridge.ok("window", "inner_size", main))
    bridge.ok("window", "set_decorations", dict(main, value=True))

    bridge.ok("window", "set_focus", main)
    bridge.eventually("window", "is_focused", main, True)
    bridge.ok("window", "create", {"options": {"label": "second", "url": pages.url("/plain")}})
    bridge.ok("window", "set_focus", {"label": "second"})
    bridge.eventually("window", "is_focused", {"label": "second"}, True)
    bridge.eventually("window", "is_focused", main, False)
    bridge.ok("window", "set_focus", main)
    bridge.eventually("window", "is_focused", main, True)


def test_window_states_reach_the_window_manager(bridge):
    connection = xdisplay.Display(bridge.session.env["DISPLAY"])
    window = connection.create_resource_object("window", int(bridge.session.window()))
    state_atom = connection.intern_atom("_NET_WM_STATE")
    desktop_atom = connection.intern_atom("_NET_WM_DESKTOP")

    def states():
        connection.sync()
        value = window.get_full_property(state_atom, 0)
        return {connection.get_atom_name(atom) for atom in (value.value if value else [])}

    def desktop():
        value = window.get_full_property(desktop_atom, 0)
        return value.value[0] if value else None

    main = {"label": "main"}
    for setter, state in [("set_always_on_top", "_NET_WM_STATE_ABOVE"),
                          ("set_always_on_bottom", "_NET_WM_STATE_BELOW"),
                          ("set_skip_taskbar", "_NET_WM_STATE_SKIP_TASKBAR")]:
        bridge.ok("window", setter, dict(main, value=True))
        wait_until(lambda: state in states(), what=f"{state} after {setter}")
        bridge.ok("window", setter, dict(main, value=False))
        wait_until(lambda: state not in states(), what=f"{state} to go after {setter}")
    bridge.ok("window", "set_visible_on_all_workspaces", dict(main, value=True))
    wait_for(lambda: desktop(), 0xFFFFFFFF, what="the window on every workspace")
    bridge.ok("window", "set_visible_on_all_workspaces", dict(main, value=False))
    wait_until(lambda: desktop() != 0xFFFFFFFF, what="the window on one workspace")
    connection.close()
