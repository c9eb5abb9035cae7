"""Drags from another X client onto the web view: a URI list (files from a
file manager) is taken by the shell and reported as enter, over, drop or
leave with paths and positions, and never dropped into the page; plain text
goes to the page as in a browser, and so does a drag that starts in the
page itself, a link for instance.

The drag source is harness/xdnd.py; the reports are read from the log that
the test host writes when QUENDAL_TEST_EVENT_LOG names a file."""

import itertools
import json

import pytest

from harness import xwindows
from harness.waiting import assert_holds, wait_for, wait_until
from harness.xdnd import DragSource

URI_LIST = b"file:///tmp/a%20b.txt\r\nfile:///tmp/c.txt\r\n"
PATHS = ["/tmp/a b.txt", "/tmp/c.txt"]
# Points in the window, and so in the web view, which fills it unzoomed.
ENTER_POINT = (300, 200)
OVER_POINTS = [(320, 210), (340, 220)]

# The page's side: every dragenter and drop that reaches the document, with
# the text that a drop carried. Accepting dragover is what lets a page take
# a drop at all.
RECORD_PAGE_DRAGS = """
window.pageDrags = [];
for (const type of ["dragenter", "drop"])
  document.addEventListener(type, (event) => {
    event.preventDefault();
    window.pageDrags.push({type, text: type === "drop" ? event.dataTransfer.getData("text/plain") : null});
  });
document.addEventListener("dragover", (event) => event.preventDefault());
"""


@pytest.fixture
def drag_target(tmp_path, app_env, launch_test_host, pages):
    """The test host on a plain page that records its drag events; gives
    (session, window id, window origin on the root, log path)."""
    log_path = tmp_path / "drag-events.jsonl"
    app_env["QUENDAL_TEST_EVENT_LOG"] = str(log_path)
    session = launch_test_host(pages.url("/plain"))
    session.driver.execute_script(RECORD_PAGE_DRAGS)
    window = session.window()
    x, y, _, _ = xwindows.window_geometry(session.env, window)
    return session, window, (x, y), log_path


def reports(log_path):
    if not log_path.exists():
        return []
    return [json.loads(line) for line in log_path.read_text().splitlines()]


def reports_of(log_path, kind):
    return [report for report in reports(log_path) if report["kind"] == kind]


def page_drags(session):
    return session.probe("return window.pageDrags") or []


def at(origin, point):
    return origin[0] + point[0], origin[1] + point[1]


def enter_with_uri_list(source, window, origin, log_path):
    """Enters, waits for the enter report, then moves over the other points;
    every position is answered with an accepted copy."""
    source.enter(window)
    assert source.move(*at(origin, ENTER_POINT)) == {"accepted": True, "action": "XdndActionCopy"}
    wait_until(lambda: reports_of(log_path, "enter"), what="the enter report")
    for point in OVER_POINTS:
        assert source.move(*at(origin, point)) == {"accepted": True, "action": "XdndActionCopy"}
    wait_for(lambda: len(reports_of(log_path, "over")), len(OVER_POINTS), what="an over report per move")


def test_dropped_files_are_reported_with_paths_and_not_given_to_the_page(drag_target):
    session, window, origin, log_path = drag_target
    with DragSource(session.env, {"text/uri-list": URI_LIST}) as source:
        enter_with_uri_list(source, window, origin, log_path)
        assert source.drop() == {"accepted": True, "action": "XdndActionCopy"}
        assert "text/uri-list" in source.requested_types

    drop_point = OVER_POINTS[-1]
    wait_until(lambda: reports_of(log_path, "drop"), what="the drop report")
    assert reports(log_path) == [
        {"kind": "enter", "paths": PATHS, "x": ENTER_POINT[0], "y": ENTER_POINT[1]},
        *({"kind": "over", "paths": [], "x": x, "y": y} for x, y in OVER_POINTS),
        {"kind": "drop", "paths": PATHS, "x": drop_point[0], "y": drop_point[1]},
    ]
    # The shell finished the drop itself: nothing of it reaches the page,
    # and the drag does not end with a leave report either.
    assert_holds(lambda: not any(drag["type"] == "drop" for drag in page_drags(session)), 1.0,
                 "the page receiving no drop event")
    assert [report["kind"] for report in reports(log_path)].count("leave") == 0


def test_a_file_drag_that_leaves_is_reported_as_leave_without_drop(drag_target):
    session, window, origin, log_path = drag_target
    with DragSource(session.env, {"text/uri-list": URI_LIST}) as source:
        enter_with_uri_list(source, window, origin, log_path)
        source.leave()

    wait_until(lambda: reports_of(log_path, "leave"), what="the leave report")
    assert [report["kind"] for report in reports(log_path)] == ["enter", "over", "over", "leave"]
    assert_holds(lambda: not reports_of(log_path, "drop") and len(reports_of(log_path, "leave")) == 1, 1.0,
                 "no drop report and a single leave")
    assert not any(drag["type"] == "drop" for drag in page_drags(session))


def test_plain_text_goes_to_the_page_and_is_not_reported(drag_target):
    session, window, origin, log_path = drag_target
    text = "dragged words"
    with DragSource(session.env, {"text/plain": text.encode()}) as source:
        source.enter(window)
        # The engine asks the page before it accepts: keep moving until the
        # page's dragover has said yes.
        points = itertools.cycle([(300, 200), (310, 205), (320, 210)])
        wait_until(lambda: source.move(*at(origin, next(points)))["accepted"],
                   what="the engine to accept the text for the page")
        finished = source.drop()

    assert finished["accepted"], finished
    drops = wait_until(lambda: [drag for drag in page_drags(session) if drag["type"] == "drop"],
                       what="the page's drop event")
    assert drops == [{"type": "drop", "text": text}]
    assert reports(log_path) == []


# A link of the page and what the page sees of dragging it: its dragstart,
# and the URI list of each drop that reaches the document.
PAGE_WITH_A_LINK = """
const link = document.createElement("a");
link.id = "link";
link.href = "/plain?name=dragged";
link.textContent = "a link to drag";
link.style = "position: fixed; left: 40px; top: 40px; font-size: 40px";
document.body.append(link);
window.linkDrags = [];
for (const type of ["dragstart", "dragover", "drop"])
  document.addEventListener(type, (event) => window.linkDrags.push(
    {type, uris: type === "drop" ? event.dataTransfer.getData("text/uri-list") : null}));
const box = link.getBoundingClientRect();
return [Math.round(box.left + 20), Math.round(box.top + box.height / 2)];
"""


def test_a_link_dragged_inside_the_page_is_dropped_into_the_page_and_not_reported(drag_target, pages):
    session, window, origin, log_path = drag_target
    start_x, start_y = session.driver.execute_script(PAGE_WITH_A_LINK)

    def seen(type):
        return [drag for drag in session.probe("return window.linkDrags") or [] if drag["type"] == type]

    def move_until(points, type, what):
        # The engine answers a move only after the page has handled the one
        # before: keep moving until the page has seen the event.
        points = itertools.cycle(points)
        wait_until(lambda: xwindows.pointer(session.env, window, *next(points)) or seen(type), what=what)

    xwindows.pointer(session.env, window, start_x, start_y, "down")
    try:
        move_until([(start_x + 30, start_y + 10), (start_x + 40, start_y + 20)], "dragstart",
                   "the page's dragstart")
        move_until([(400, 300), (410, 310)], "dragover", "the page's dragover")
    finally:
        xwindows.pointer(session.env, window, 410, 310, "up")

    drops = wait_until(lambda: seen("drop"), what="the page's drop event")
    assert drops == [{"type": "drop", "uris": pages.url("/plain?name=dragged")}]
    # The shell leaves the page's own drag alone: no drag report at all.
    assert reports(log_path) == []
