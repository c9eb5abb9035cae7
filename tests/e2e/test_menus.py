"""Menus through the test host, which grants the "menu" family to
http://127.0.0.1 pages: menu objects built and read back by resource id, the
refusals of wrong kinds, ids and positions, a menu bar at the top of the
window, items activated by their accelerators and from a context menu, and
the menu objects closed again.

Activated items are read from the log that the test host writes when
QUENDAL_TEST_EVENT_LOG names a file."""

import json

import pytest

from harness import xwindows
from harness.waiting import assert_holds, wait_for, wait_until

RUN = "const done = arguments[arguments.length - 1]; "
CALL = RUN + """
window.__VEYRA_INTERNALS__.invoke(arguments[0], arguments[1]).then(
  (value) => done({ok: value === undefined ? null : value}),
  (error) => done({error: String(error)}));
"""


class MenuPage:
    def __init__(self, session):
        self.session = session
        self.driver = session.driver
        self.driver.set_script_timeout(30)

    def call(self, command, args=None, family="menu"):
        return self.driver.execute_async_script(CALL, f"plugin:{family}|{command}", args or {})

    def ok(self, command, args=None, family="menu"):
        answer = self.call(command, args, family)
        assert "ok" in answer, f"{command} {args}: {answer}"
        return answer["ok"]

    def error(self, command, args=None):
        answer = self.call(command, args)
        assert "error" in answer, f"{command} {args}: {answer}"
        return answer["error"]

    def new(self, kind, **options):
        return self.ok("new", {"kind": kind, "options": options})

    def inner_height(self):
        return self.session.probe("return window.innerHeight")


@pytest.fixture
def menu_page(tmp_path, app_env, launch_test_host, pages):
    """(page, log path) for the test host on a plain page."""
    log_path = tmp_path / "events.jsonl"
    app_env["QUENDAL_TEST_EVENT_LOG"] = str(log_path)
    session = launch_test_host(pages.url("/plain"))
    return MenuPage(session), log_path


def activations(log_path):
    if not log_path.exists():
        return []
    lines = [json.loads(line) for line in log_path.read_text().splitlines()]
    return [(line["id"], line["window"]) for line in lines if line["kind"] == "menu"]


def build_menu(page):
    """A menu bar with a submenu "View" (a check item and an inline item) and
    an item with an accelerator; gives the resource ids by name."""
    rids = {}
    rids["wrap"] = page.new("Check", id="wrap", text="Word Wrap", checked=True, accelerator="Ctrl+Shift+L")
    rids["greet"] = page.new("MenuItem", id="greet", text="Greet", accelerator="CmdOrCtrl+Shift+K")
    rids["view"] = page.new("Submenu", id="view", text="View",
                            items=[[rids["wrap"], "Check"], {"id": "inline", "text": "Inline"}])
    rids["bar"] = page.new("Menu", id="bar", items=[[rids["view"], "Submenu"], [rids["greet"], "MenuItem"]])
    return rids


def test_menu_objects_are_built_read_back_and_changed_by_id(menu_page):
    page, _ = menu_page
    rids = build_menu(page)
    assert len(set(rids.values())) == 4

    assert page.ok("items", {"rid": rids["bar"], "kind": "Menu"}) == [
        {"rid": rids["view"], "kind": "Submenu", "id": "view"},
        {"rid": rids["greet"], "kind": "MenuItem", "id": "greet"},
    ]
    inline = page.ok("get", {"rid": rids["bar"], "kind": "Menu", "id": "inline"})
    assert inline["kind"] == "MenuItem" and inline["rid"] not in rids.values()
    assert page.ok("get", {"rid": rids["bar"], "kind": "Menu", "id": "wrap"}) == \
        {"rid": rids["wrap"], "kind": "Check", "id": "wrap"}
    assert page.ok("get", {"rid": rids["bar"], "kind": "Menu", "id": "nothing"}) is None
    assert page.ok("text", {"rid": rids["view"], "kind": "Submenu"}) == "View"
    assert page.ok("is_checked", {"rid": rids["wrap"], "kind": "Check"}) is True
    assert page.ok("is_enabled", {"rid": inline["rid"], "kind": "MenuItem"}) is True

    page.ok("set_text", {"rid": rids["greet"], "kind": "MenuItem", "text": "Say Hello"})
    page.ok("set_checked", {"rid": rids["wrap"], "kind": "Check", "checked": False})
    page.ok("set_enabled", {"rid": inline["rid"], "kind": "MenuItem", "enabled": False})
    page.ok("set_accelerator", {"rid": rids["greet"], "kind": "MenuItem", "accelerator": None})
    assert page.ok("text", {"rid": rids["greet"], "kind": "MenuItem"}) == "Say Hello"
    assert page.ok("is_checked", {"rid": rids["wrap"], "kind": "Check"}) is False
    assert page.ok("is_enabled", {"rid": inline["rid"], "kind": "MenuItem"}) is False

    # Positions: a separator between the two items, then taken out again.
    page.ok("insert", {"rid": rids["bar"], "kind": "Menu", "items": {"item": "Separator"}, "position": 1})
    assert [item["kind"] for item in page.ok("items", {"rid": rids["bar"], "kind": "Menu"})] == \
        ["Submenu", "Predefined", "MenuItem"]
    removed = page.ok("remove_at", {"rid": rids["bar"], "kind": "Menu", "position": 1})
    assert removed["kind"] == "Predefined"
    assert page.ok("remove_at", {"rid": rids["bar"], "kind": "Menu", "position": 2}) is None
    page.ok("remove", {"rid": rids["view"], "kind": "Submenu", "item": [inline["rid"], "MenuItem"]})
    page.ok("prepend", {"rid": rids["view"], "kind": "Submenu", "items": [[inline["rid"], "MenuItem"]]})
    assert [item["id"] for item in page.ok("items", {"rid": rids["view"], "kind": "Submenu"})] == \
        ["inline", "wrap"]

    # The commands of another desktop's global menu bar do nothing here.
    assert page.ok("set_as_windows_menu_for_nsapp", {"rid": rids["bar"]}) is None
    assert page.ok("set_as_help_menu_for_nsapp", {"rid": rids["bar"]}) is None


def test_wrong_kinds_ids_and_positions_are_error_answers(menu_page):
    page, _ = menu_page
    rids = build_menu(page)
    bar = {"rid": rids["bar"], "kind": "Menu"}
    assert page.error("text", {"rid": rids["greet"], "kind": "Check"}) == \
        f"The resource id {rids['greet']} is invalid."
    assert page.error("items", {"rid": 424242, "kind": "Menu"}) == "The resource id 424242 is invalid."
    assert page.error("append", dict(bar, items=[[rids["greet"], "MenuItem"]])) == \
        'the menu item "greet" is already in this menu'
    assert page.error("append", {"rid": rids["view"], "kind": "Submenu", "items": [[rids["view"], "Submenu"]]}) == \
        'the submenu "view" cannot be put inside itself'
    assert page.error("insert", dict(bar, items={"text": "late"}, position=3)) == \
        "the position 3 is out of range for a menu of 2 items"
    assert page.error("set_accelerator", {"rid": rids["greet"], "kind": "MenuItem", "accelerator": "Ctrl+Nope"}) == \
        'invalid accelerator "Ctrl+Nope": unknown key "Nope"'
    assert page.error("is_checked", {"rid": rids["greet"], "kind": "MenuItem"}) == \
        "a menu object of kind MenuItem has no checked state"
    assert page.error("new", {"kind": "Menubar"}).startswith(
        'invalid args `kind` for command `new`: unknown menu kind "Menubar"')
    assert page.error("set_text", {"rid": rids["greet"], "kind": "MenuItem"}).startswith(
        "invalid args `text` for command `set_text`")
    # Nothing of the refused commands stayed.
    assert [item["id"] for item in page.ok("items", bar)] == ["view", "greet"]


def test_window_menu_bar_accelerators_and_closing(menu_page):
    page, log_path = menu_page
    session = page.session
    rids = build_menu(page)
    height_without_bar = page.inner_height()
    assert height_without_bar == 800

    page.ok("set_as_window_menu", {"rid": rids["bar"]})
    wait_until(lambda: page.inner_height() < height_without_bar, what="the menu bar to take its room")
    bar_height = height_without_bar - page.inner_height()
    assert 10 < bar_height < 80
    window = session.window()
    assert xwindows.window_geometry(session.env, window)[3] == height_without_bar

    xwindows.press_keys(session.env, window, "ctrl+shift+k")
    wait_until(lambda: ("greet", "main") in activations(log_path), what="the accelerator's activation")
    xwindows.press_keys(session.env, window, "ctrl+shift+l")
    wait_until(lambda: ("wrap", "main") in activations(log_path), what="the check item's activation")
    assert page.ok("is_checked", {"rid": rids["wrap"], "kind": "Check"}) is False
    # A changed accelerator replaces the old one.
    page.ok("set_accelerator", {"rid": rids["greet"], "kind": "MenuItem", "accelerator": "Alt+F7"})
    xwindows.press_keys(session.env, window, "alt+F7")
    wait_for(lambda: activations(log_path).count(("greet", "main")), 2, what="the new accelerator")
    xwindows.press_keys(session.env, window, "ctrl+shift+k")
    assert_holds(lambda: activations(log_path).count(("greet", "main")) == 2, 1.0, "the old accelerator is gone")

    # The window holds the menu it shows: closing its resource leaves the bar.
    for name in ("bar", "view", "wrap", "greet"):
        assert page.ok("close", {"rid": rids[name]}, family="resources") is None
    assert page.error("items", {"rid": rids["bar"], "kind": "Menu"}) == f"The resource id {rids['bar']} is invalid."
    assert_holds(lambda: page.inner_height() == height_without_bar - bar_height, 0.5, "the bar stays")
    xwindows.press_keys(session.env, window, "ctrl+shift+l")
    wait_for(lambda: activations(log_path).count(("wrap", "main")), 2, what="the closed item still works")


def test_context_menu_at_a_position_activates_its_item(menu_page):
    page, log_path = menu_page
    session = page.session
    first = page.new("MenuItem", id="first", text="First")
    menu = page.new("Menu", items=[[first, "MenuItem"], {"id": "second", "text": "Second"}])
    assert page.ok("popup", {"rid": menu, "kind": "Menu", "at": {"x": 100, "y": 120}}) is None
    # The context menu has the keyboard: the first item, then the second.
    xwindows.press_keys(session.env, None, "Down", "Down", "Return")
    wait_until(lambda: ("second", "main") in activations(log_path), what="the context menu's item")
    assert page.error("popup", {"rid": menu, "kind": "Menu", "window": "elsewhere"}) == "window not found"
